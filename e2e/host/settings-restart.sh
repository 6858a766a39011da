#!/usr/bin/env bash
# Settings survive a restart of the real game window: on a fresh data folder, start the game under
# Xvfb, switch the display language to English and the sound off with real clicks, close the
# window as a window manager would, start it again on the same folder and see both restored: the
# sound button looks as it did after the click, the scene card's button no longer reads as it did
# on the first start, and WebKit's local-storage file holds the two values.
#   e2e/host/settings-restart.sh [build-dir]
# Prints "N passed, M failed" as its last line; exits non-zero on any failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac

# Under a private X server of our own.
if [ -z "${MH_UNDER_XVFB:-}" ]; then
  exec env MH_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$build"
fi

game="$build/moodhurl"
closer="$build/host/x-close-window"
work=$(mktemp -d "${TMPDIR:-/tmp}/moodhurl-restart-XXXXXX")
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok - $1"; }
fail() { failed=$((failed + 1)); echo "not ok - $1"; }
finish() {
  [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
  if [ "$failed" -gt 0 ]; then echo "screens and logs kept in $work"; else rm -rf "$work"; fi
  echo "$passed passed, $failed failed"
  trap - EXIT
  [ "$failed" -eq 0 ] && exit 0
  exit 1
}
trap finish EXIT

for f in "$game" "$closer"; do
  if [ ! -x "$f" ]; then fail "$f is missing: run make build"; exit; fi
done

# The game listens on its usual loopback port, and local storage belongs to the origin with that
# port. A private network namespace (where we may make one) keeps another running copy from
# pushing us onto a fallback port between the two starts.
run_game=("$game")
if unshare -n sh -c 'ip link set lo up' 2>/dev/null; then
  run_game=(unshare -n sh -c 'ip link set lo up && exec "$0"' "$game")
fi

# Positions in the 1280 x 800 client area (CSS pixels at scale 1).
CARD_BTN=(640 463)        # the scene card's button
SET_BTN=(783 727)         # "Settings ▾" in the tool bar
LANG_BTN=(669 664)        # "Bhasha: Desi"
MUTE_EN=(858 647 102 35)  # "Sound: ..." once the language reads English (x y w h)
CARD_BOX=(583 446 115 35) # where the card's button sits
AWAY=(640 300)            # a place on the play field, to keep hover looks off the buttons

# Shots are of the game window alone, so positions are client-area coordinates.
shot() { import -window "${win:-root}" "$work/$1.png"; }
region() { # name, source shot, x y w h
  convert "$work/$2.png" -crop "$5x$6+$3+$4" +repage "$work/$1.png"
}
differ() { # number of differing pixels between two crops
  compare -metric AE -fuzz 8% "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1
}
click() {
  xdotool mousemove --window "$win" --sync "$1" "$2" click 1
  sleep 0.6
}
park() {
  xdotool mousemove --window "$win" --sync "${AWAY[@]}"
  sleep 0.6
}

# The game's top-level window: visible, named Moodhurl, 1280 wide.
find_window() {
  local w
  for _ in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --name '^Moodhurl$' 2>/dev/null); do
      if xwininfo -id "$w" 2>/dev/null | grep -q 'Width: 1280'; then echo "$w"; return 0; fi
    done
    sleep 0.2
  done
  return 1
}

# The page is up once the card's gold button is drawn.
wait_page() {
  local px
  for _ in $(seq 1 100); do
    shot probe
    px=$(convert "$work/probe.png" -crop "1x1+${CARD_BTN[0]}+$((CARD_BTN[1] - 8))" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
    read -r r g b <<<"$px"
    if [ "$r" -gt 200 ] && [ "$g" -gt 150 ] && [ "$b" -lt 140 ]; then return 0; fi
    sleep 0.2
  done
  return 1
}

start_game() { # run number
  "${run_game[@]}" >"$work/game$1.log" 2>&1 &
  game_pid=$!
  win=
  win=$(find_window) || { fail "run $1: the game window did not appear"; exit; }
  wait_page || { fail "run $1: the page was not drawn"; shot "run$1-timeout"; exit; }
  pass "run $1: the window shows the scene card"
}

stop_game() { # run number
  "$closer" "$win"
  for _ in $(seq 1 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    fail "run $1: the game did not end after its window was closed"
    kill "$game_pid" 2>/dev/null
  else
    pass "run $1: closing the window ends the game"
  fi
  wait "$game_pid" 2>/dev/null
  game_pid=
}

# WebKit's local storage of the game's origin: one SQLite file per origin, values in UTF-16LE
# (read as hex; the values here are ASCII, so every second byte is 0).
stored() { # key
  local f hex out=''
  f=$(find "$XDG_CONFIG_HOME/Moodhurl" -path '*localstorage/http_127.0.0.1_47613.localstorage' 2>/dev/null | head -1)
  [ -n "$f" ] || { echo "(no storage file)"; return; }
  hex=$(sqlite3 "file:$f?mode=ro" "SELECT hex(value) FROM ItemTable WHERE key = '$1'" 2>/dev/null)
  while [ ${#hex} -ge 4 ]; do
    out+=$(printf "\\x${hex:0:2}")
    hex=${hex:4}
  done
  printf '%b' "$out"
}

# --- First start: default settings; switch the language and the sound with the mouse.
start_game 1
shot run1-card
region card-default run1-card "${CARD_BOX[@]}"
click "${CARD_BTN[@]}"   # start a round: the card leaves and the tool bar can be reached
click "${SET_BTN[@]}"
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

v_mute=$(stored zt_mute)
v_lang=$(stored mh_lang)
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
if [ "${off:-999}" -le 10 ] && [ "${on:-0}" -gt 30 ]; then
  pass "run 2: the sound button reads Off again"
else
  fail "run 2: the sound button is not restored (differs from Off by $off px, from On by $on px)"
fi
stop_game 2

v_mute=$(stored zt_mute)
if [ "$v_mute" = 1 ]; then pass "the second start kept zt_mute=1"; else fail "after the second start zt_mute='$v_mute'"; fi
