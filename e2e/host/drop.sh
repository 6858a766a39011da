#!/usr/bin/env bash
# The real window stays on the game: under Xvfb, start the game and a round (Archery Range), then
# drag files onto the window from a small drag source (e2e/host/drag_source.py, a GTK window,
# moved by xdotool like a hand on the mouse): a text file changes nothing; a picture becomes the
# target's face. Then the page itself tries to leave (through WebKit's remote inspector,
# e2e/host/page_eval.py): an outside address, a file address, a link, a new window. The host
# refuses them all; the page stays, the round goes on, no window opens.
#   e2e/host/drop.sh [build-dir]
# Prints "N passed, M failed" as its last line; exits non-zero on any failure. The captures and the
# game's log stay in <build-dir>/host-test-drop/.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"
# A network namespace of its own where one can be made, for the game and the inspector together
# (the game then has its usual port 47613, whatever else runs here).
if [ -z "${MH_DROP_NETNS:-}" ]; then
  userns=()
  [ "$(id -u)" -ne 0 ] && userns=(-r)
  if unshare "${userns[@]}" -n sh -c 'ip link set lo up' 2>/dev/null; then
    # shellcheck disable=SC2016 # $0 and $1 are for the inner sh
    exec env MH_DROP_NETNS=1 unshare "${userns[@]}" -n sh -c 'ip link set lo up && exec "$0" "$1"' "$0" "$build"
  fi
fi
under_xvfb
start_work drop
fresh_out host-test-drop
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cleanup() { stop_pids src_pid game_pid; wait 2>/dev/null; }
check() { if eval "$2"; then pass "$1"; else fail "$1${3:+: $3}"; fi; }
need_built "$game" "$closer"
for t in xdotool convert /usr/bin/python3; do
  command -v "$t" >/dev/null || { fail "$t is missing (scripts/install-deps.sh test)"; exit; }
done
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null ||
  { fail "python3-gi with GTK 3 is missing (scripts/install-deps.sh test)"; exit; }

# Client-area positions at 1280 x 800: the archery boss's centre (it bobs by up to 5 px) and the
# scene card's button; the drag source sits over the window's bottom-right corner.
CX=922
CY=360
CARD_BTN=(640 463)
AWAY=(300 300)
SRC=(1160 680)

# The remote inspector on a free loopback port is how the test makes the page run script.
inspector=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
page() { /usr/bin/python3 "$here/page_eval.py" "$inspector" "$@"; }

# A picture of one colour (green), and a text file.
convert -size 64x64 xc:'#00c800' "$work/face.png"
printf 'not a picture\n' > "$work/notes.txt"

# "R G B" of client pixel (x, y), from a fresh capture.
px() {
  shot probe
  convert "$shots/probe.png" -crop "1x1+$1+$2" -format '%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info:
}
green_face() {
  local r g b
  read -r r g b <<<"$(px $CX $CY)"
  [ "$g" -gt $((r + 60)) ] && [ "$g" -gt $((b + 60)) ]
}
game_windows() { xdotool search --onlyvisible --name '^Moodhurl$' 2>/dev/null | wc -l; }

# drag FILE: shows the drag source offering the file, drags it onto the boss with the mouse and
# waits for the drag to end; sets drag_log to the source's report.
drag() {
  local log="$work/drag-$(basename "$1").log" ox oy
  /usr/bin/python3 "$here/drag_source.py" "${SRC[0]}" "${SRC[1]}" "file://$1" >"$log" 2>&1 &
  src_pid=$!
  wait_for 10 grep -q '^ready' "$log"
  ox=$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print $4}')
  oy=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/{print $4}')
  local x0=$((ox + SRC[0] + 50)) y0=$((oy + SRC[1] + 50)) x1=$((ox + CX)) y1=$((oy + CY))
  xdotool mousemove --sync "$x0" "$y0"
  sleep 0.2
  xdotool mousedown 1
  for i in $(seq 1 20); do
    xdotool mousemove --sync $((x0 + (x1 - x0) * i / 20)) $((y0 + (y1 - y0) * i / 20))
    sleep 0.05
  done
  sleep 0.5
  xdotool mouseup 1
  wait_for 10 grep -q '^ended' "$log"
  drag_log=$(grep -v '^ready' "$log" | paste -sd' ')
  stop_pids src_pid
  wait "$src_pid" 2>/dev/null
  src_pid=
  xdotool mousemove --window "$win" --sync "${AWAY[@]}"
}

run_game=(env WEBKIT_INSPECTOR_HTTP_SERVER="127.0.0.1:$inspector" "$game")
launch_game "$out/game.log"
win=$(find_window) || { fail "the game window did not appear"; exit; }
check "the page is drawn" wait_page
click "${CARD_BTN[@]}"
xdotool mousemove --window "$win" --sync "${AWAY[@]}"
at=$(page 'location.href')
check "the page answers the inspector" '[[ "$at" == \"http://127.0.0.1:* ]]' "$at"
time0=$(page 'document.getElementById("time").textContent')
check "no photo yet" '! green_face' "$(px $CX $CY)"

drag "$work/notes.txt"
check "a text file dropped: the window took the drop" '[ "$drag_log" = ended ]' "$drag_log"
sleep 1 # what a drop would have started
check "a text file dropped: no photo" '! green_face' "$(px $CX $CY)"
check "a text file dropped: the page stays" '[ "$(page location.href)" = "$at" ]'

drag "$work/face.png"
check "a picture dropped: the window took the drop" '[ "$drag_log" = ended ]' "$drag_log"
wait_for 5 green_face
have=$?
check "a picture dropped: it is the target's face" '[ $have = 0 ]' "$(px $CX $CY)"
shot photo
check "a picture dropped: the page stays" '[ "$(page location.href)" = "$at" ]'

# The page tries to leave. Each attempt is refused by the host; the page goes on as it was.
windows0=$(game_windows)
while IFS='|' read -r label script; do
  got=$(page "$script")
  left=0
  for _ in $(seq 1 10); do
    sleep 0.2
    [ "$(page location.href)" = "$at" ] || { left=1; break; }
  done
  check "the page stays when it tries $label" '[ $left = 0 ]' "now at $(page location.href) ($got)"
done <<EOF
an outside address|location.href = "http://example.com/"; 1
a file address|location.href = "file://$work/notes.txt"; 1
the dropped file's address|location.assign("file://$work/face.png"); 1
a link|const a = document.createElement("a"); a.href = "http://example.com/"; document.body.append(a); a.click(); a.remove(); 1
a new window|String(window.open("http://example.com/"))
a link to a new window|const a = document.createElement("a"); a.href = "http://example.com/"; a.target = "_blank"; document.body.append(a); a.click(); a.remove(); 1
EOF
check "no window opened" '[ "$(game_windows)" = "$windows0" ]' "$(game_windows) windows, $windows0 before"
time1=$(page 'document.getElementById("time").textContent')
check "the round goes on (time $time0 -> $time1)" '[ "${time1//\"/}" -lt "${time0//\"/}" ]'
check "the photo is still the target's face" green_face "$(px $CX $CY)"
shot after

close_game || kill "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=
