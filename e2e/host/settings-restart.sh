#!/usr/bin/env bash
# Settings survive a restart of the real game window: on a fresh data folder, start the game under
# Xvfb, switch the display language to English and the sound off with real clicks, close the
# window as a window manager would, start it again on the same folder and see both restored: the
# sound button looks as it did after the click, the scene card's button no longer reads as it did
# on the first start, and WebKit's local-storage file holds the two values.
#   e2e/host/settings-restart.sh [build-dir]
# Prints "N passed, M failed" as its last line; exits non-zero on any failure.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"
under_xvfb
start_work restart
keep_work="screens and logs"
need_built "$game" "$closer"

# The game listens on its usual loopback port, and local storage belongs to the origin with that
# port. A private network namespace (where we may make one) keeps another running copy from
# pushing us onto a fallback port between the two starts.
set_run_game

# Positions in the 1280 x 800 client area (CSS pixels at scale 1).
CARD_BTN=(640 463)        # the scene card's button
SET_BTN=(783 727)         # "Settings ▾" in the tool bar
LANG_BTN=(669 664)        # "Bhasha: Desi"
GL3D_BTN=(1022 664)       # "3D backdrop: On", before the language changes
MUTE_EN=(858 647 102 35)  # "Sound: ..." once the language reads English (x y w h)
CARD_BOX=(583 446 115 35) # where the card's button sits
AWAY=(640 300)            # a place on the play field, to keep hover looks off the buttons

region() { # name, source shot, x y w h
  convert "$work/$2.png" -crop "$5x$6+$3+$4" +repage "$work/$1.png"
}
differ() { # number of differing pixels between two crops
  compare -metric AE -fuzz 8% "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1
}
park() {
  xdotool mousemove --window "$win" --sync "${AWAY[@]}"
  sleep 0.6
}

start_game() { # run number
  launch_game "$work/game$1.log"
  win=
  win=$(find_window) || { fail "run $1: the game window did not appear"; exit; }
  wait_page || { fail "run $1: the page was not drawn"; shot "run$1-timeout"; exit; }
  pass "run $1: the window shows the scene card"
}

stop_game() { # run number
  if close_game; then
    pass "run $1: closing the window ends the game"
  else
    fail "run $1: the game did not end after its window was closed"
    kill "$game_pid" 2>/dev/null
  fi
  wait "$game_pid" 2>/dev/null
  game_pid=
}

# --- First start: default settings; switch the language and the sound with the mouse.
start_game 1
shot run1-card
region card-default run1-card "${CARD_BOX[@]}"
click "${CARD_BTN[@]}"   # start a round: the card leaves and the tool bar can be reached
click "${SET_BTN[@]}"
# The 3D backdrop off first, so that both starts draw the same backdrop behind the translucent
# buttons compared below (under Xvfb the light mode may switch 3D off by itself, and save that,
# at a moment of its own).
click "${GL3D_BTN[@]}"
click "${LANG_BTN[@]}"
park
shot run1-sound-on
region sound-on run1-sound-on "${MUTE_EN[@]}"
click $((MUTE_EN[0] + MUTE_EN[2] / 2)) $((MUTE_EN[1] + MUTE_EN[3] / 2))
park
shot run1-sound-off
region sound-off run1-sound-off "${MUTE_EN[@]}"
n=$(differ sound-on sound-off)
if [ "${n:-0}" -gt 30 ]; then pass "run 1: the sound button changed its label ($n px)"; else fail "run 1: the sound button did not change ($n px)"; fi
stop_game 1

v_mute=$(stored zt_mute 47613)
v_lang=$(stored mh_lang 47613)
if [ "$v_mute" = 1 ] && [ "$v_lang" = en ]; then
  pass "local storage holds zt_mute=1 and mh_lang=en"
else
  fail "local storage holds zt_mute='$v_mute' mh_lang='$v_lang'"
fi

# --- Second start on the same data folder: both settings come back.
start_game 2
shot run2-card
region card-restored run2-card "${CARD_BOX[@]}"
n=$(differ card-default card-restored)
if [ "${n:-0}" -gt 30 ]; then pass "run 2: the scene card's button is relabelled in English ($n px)"; else fail "run 2: the scene card's button still reads as on the first start"; fi
click "${CARD_BTN[@]}"
click "${SET_BTN[@]}"
park
shot run2-settings
region sound-restored run2-settings "${MUTE_EN[@]}"
off=$(differ sound-off sound-restored)
on=$(differ sound-on sound-restored)
# Nearer the Off shot than the On one by a wide margin (the two labels differ by some 300 px):
# the backdrop's drifting lights show through the translucent button now and then, in either shot.
if [ $(( ${on:-0} - ${off:-999} )) -gt 100 ]; then
  pass "run 2: the sound button reads Off again"
else
  fail "run 2: the sound button is not restored (differs from Off by $off px, from On by $on px)"
fi
stop_game 2

v_mute=$(stored zt_mute 47613)
if [ "$v_mute" = 1 ]; then pass "the second start kept zt_mute=1"; else fail "after the second start zt_mute='$v_mute'"; fi
