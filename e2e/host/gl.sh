#!/usr/bin/env bash
# The 3D backdrop in the real game window: WebKitGTK under Xvfb draws WebGL through Mesa's software
# renderer. On a fresh data folder the first scene card shows its 3D backdrop; the sky band above
# the card must be a painted gradient, and switching the 3D backdrop off with real clicks (saved as
# "0" in WebKit's local storage) must change that band, so what was there came from the 3D canvas.
#   e2e/host/gl.sh [build-dir]
# Keeps the two window shots in <build>/host-test-gl/. Prints "N passed, M failed" last; exits
# non-zero on any failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac

if [ -z "${MH_UNDER_XVFB:-}" ]; then
  exec env MH_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$build"
fi

game="$build/moodhurl"
closer="$build/host/x-close-window"
out="$build/host-test-gl"
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/moodhurl-gl-XXXXXX")
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok - $1"; }
fail() { failed=$((failed + 1)); echo "not ok - $1"; }
finish() {
  if [ -n "${game_pid:-}" ]; then
    [ -n "${win:-}" ] && "$closer" "$win" 2>/dev/null
    sleep 1
    kill "$game_pid" 2>/dev/null
  fi
  rm -rf "$work"
  echo "$passed passed, $failed failed"
  trap - EXIT
  [ "$failed" -eq 0 ] && exit 0
  exit 1
}
trap finish EXIT

for f in "$game" "$closer"; do
  if [ ! -x "$f" ]; then fail "$f is missing: run make build"; exit; fi
done

# Its own network namespace where possible, so the game gets its usual port and storage origin.
run_game=("$game")
if unshare -n sh -c 'ip link set lo up' 2>/dev/null; then
  run_game=(unshare -n sh -c 'ip link set lo up && exec "$0"' "$game")
fi

# Client-area positions at 1280 x 800.
CARD_BTN=(640 463)    # the scene card's button
SET_BTN=(783 727)     # "Settings ▾"
GL3D_BTN=(1022 664)   # "3D backdrop: On" in the opened settings panel
AWAY=(640 200)
BAND=(0 110 1280 170) # x y w h: the sky above the scene card, below the header and HUD

shot() { import -window "$win" "$out/$1.png"; }
band() { convert "$out/$1.png" -crop "${BAND[2]}x${BAND[3]}+${BAND[0]}+${BAND[1]}" +repage "$work/$1-band.png"; }
colours() { convert "$work/$1-band.png" -format '%k' info:; }
click() {
  xdotool mousemove --window "$win" --sync "$1" "$2" click 1
  sleep 0.6
}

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

wait_page() {
  local px r g b
  for _ in $(seq 1 100); do
    shot probe
    px=$(convert "$out/probe.png" -crop "1x1+${CARD_BTN[0]}+$((CARD_BTN[1] - 8))" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
    read -r r g b <<<"$px"
    if [ "$r" -gt 200 ] && [ "$g" -gt 150 ] && [ "$b" -lt 140 ]; then return 0; fi
    sleep 0.2
  done
  return 1
}

# WebKit's local storage of the game's origin (see settings-restart.sh): values in UTF-16LE.
stored() {
  local f hex out=''
  f=$(find "$XDG_CONFIG_HOME/Moodhurl" -path '*localstorage/http_127.0.0.1_*.localstorage' 2>/dev/null | head -1)
  [ -n "$f" ] || { echo "(no storage file)"; return; }
  hex=$(sqlite3 "file:$f?mode=ro" "SELECT hex(value) FROM ItemTable WHERE key = '$1'" 2>/dev/null)
  while [ ${#hex} -ge 4 ]; do
    out+=$(printf "\\x${hex:0:2}")
    hex=${hex:4}
  done
  printf '%b' "$out"
}

"${run_game[@]}" >"$work/game.log" 2>&1 &
game_pid=$!
win=$(find_window) || { fail "the game window did not appear"; exit; }
wait_page || { fail "the page was not drawn"; exit; }
xdotool mousemove --window "$win" --sync "${AWAY[@]}"
sleep 3 # the scene builds and the camera settles
shot window-3d
band window-3d
n3d=$(colours window-3d)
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
saved=
for _ in $(seq 1 20); do
  saved=$(stored zt_3d)
  [ "$saved" = 0 ] && break
  sleep 0.3
done
if [ "$saved" = 0 ]; then pass "the 3D switch was pressed: zt_3d is \"0\""; else fail "zt_3d is \"$saved\" after pressing the 3D switch"; fi
shot window-2d
band window-2d
changed=$(compare -metric AE -fuzz 10% "$work/window-3d-band.png" "$work/window-2d-band.png" null: 2>&1 | cut -d' ' -f1)
changed=${changed%%.*}
total=$((BAND[2] * BAND[3]))
if [ "${changed:-0}" -gt $((total / 4)) ]; then
  pass "with 3D off the sky band changed ($changed of $total pixels): the 3D canvas drew it"
else
  fail "with 3D off only ${changed:-0} of $total sky pixels changed: the 3D backdrop was not showing"
fi
