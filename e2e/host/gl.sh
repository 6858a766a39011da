#!/usr/bin/env bash
# The 3D backdrop in the real game window: WebKitGTK under Xvfb draws WebGL through Mesa's software
# renderer. On a fresh data folder the first scene card shows the 2D backdrop, then its 3D one: the
# sky band above the card must become a painted gradient unlike the first frame's, and switching the
# 3D backdrop off with real clicks (saved as "0" in WebKit's local storage) must change that band, so
# what was there came from the 3D canvas.
#   e2e/host/gl.sh [build-dir]
# Keeps the two window shots in <build>/host-test-gl/. Prints "N passed, M failed" last; exits
# non-zero on any failure.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"
under_xvfb
start_work gl
fresh_out host-test-gl
# The window is closed first, and the game given a second to go, before it is killed.
cleanup() {
  if [ -n "${game_pid:-}" ]; then
    [ -n "${win:-}" ] && "$closer" "$win" 2>/dev/null
    sleep 1
    kill "$game_pid" 2>/dev/null
  fi
}
need_built "$game" "$closer"

# Its own network namespace where possible, so the game gets its usual port and storage origin.
set_run_game

# Client-area positions at 1280 x 800.
CARD_BTN=(640 463)    # the scene card's button
SET_BTN=(783 727)     # "Settings ▾"
GL3D_BTN=(1022 664)   # "3D backdrop: On" in the opened settings panel
AWAY=(640 200)
BAND=(0 110 1280 170) # x y w h: the sky above the scene card, below the header and HUD

band() { convert "$out/$1.png" -crop "${BAND[2]}x${BAND[3]}+${BAND[0]}+${BAND[1]}" +repage "$work/$1-band.png"; }
colours() { convert "$work/$1-band.png" -format '%k' info:; }

launch_game "$work/game.log"
win=$(find_window) || { fail "the game window did not appear"; exit; }
wait_page || { fail "the page was not drawn"; exit; }
xdotool mousemove --window "$win" --sync "${AWAY[@]}"
total=$((BAND[2] * BAND[3]))
# Pixels of the sky band that differ between two shots.
band_diff() {
  local d
  d=$(compare -metric AE -fuzz 10% "$work/$1-band.png" "$work/$2-band.png" null: 2>&1 | cut -d' ' -f1)
  echo "${d%%.*}"
}
# The first frame shows the 2D backdrop; the 3D one takes over once its scene is built, so the
# band is painted and no longer the 2D one.
shot window-first
band window-first
sky_3d() {
  shot window-3d
  band window-3d
  n3d=$(colours window-3d)
  [ "${n3d:-0}" -gt 40 ] && [ "$(band_diff window-first window-3d)" -gt $((total / 4)) ]
}
wait_for 10 sky_3d
if [ "${n3d:-0}" -gt 40 ]; then
  pass "the sky above the card is painted ($n3d colours), see $out/window-3d.png"
else
  fail "the sky above the card has $n3d colour(s), see $out/window-3d.png"
fi

click "${SET_BTN[@]}"
click "${GL3D_BTN[@]}"
click "${SET_BTN[@]}"
xdotool mousemove --window "$win" --sync "${AWAY[@]}"
sleep 1.5
saved_off() { saved=$(stored zt_3d); [ "$saved" = 0 ]; }
wait_for 6 saved_off
if [ "$saved" = 0 ]; then pass "the 3D switch was pressed: zt_3d is \"0\""; else fail "zt_3d is \"$saved\" after pressing the 3D switch"; fi
sky_2d() {
  shot window-2d
  band window-2d
  changed=$(band_diff window-3d window-2d)
  [ "${changed:-0}" -gt $((total / 4)) ]
}
wait_for 10 sky_2d
if [ "${changed:-0}" -gt $((total / 4)) ]; then
  pass "with 3D off the sky band changed ($changed of $total pixels): the 3D canvas drew it"
else
  fail "with 3D off only ${changed:-0} of $total sky pixels changed: the 3D backdrop was not showing"
fi
