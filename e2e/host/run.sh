#!/usr/bin/env bash
# The host's real window under Xvfb: size, title, the page served on 47613 (and on another port
# for a second copy), a page that is not blank, the web view's data kept in the data folder, a
# clean exit on close, and the start-up error dialog when no port can be bound.
#   e2e/host/run.sh BUILD_DIR
# Prints "N passed, M failed" last and exits non-zero on any failure.
set -uo pipefail

BUILD=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
SELF=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
STAGE=${2:-outer}

# --- Stage 1: a network namespace of our own, so port 47613 is ours to take ---------------------
if [ "$STAGE" = outer ]; then
  for f in moodhurl asset-serve host/x-close-window web/index.html; do
    [ -e "$BUILD/$f" ] || { echo "missing $BUILD/$f (run make build)"; echo "0 passed, 1 failed"; exit 1; }
  done
  userns=()
  [ "$(id -u)" -ne 0 ] && userns=(-r)
  if unshare "${userns[@]}" -n true 2>/dev/null; then
    exec unshare "${userns[@]}" -n "$SELF" "$BUILD" netns
  fi
  echo "note: no network namespace available; port 47613 may be taken by others"
  exec "$SELF" "$BUILD" shared
fi
if [ "$STAGE" = netns ]; then
  ip link set lo up
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$SELF" "$BUILD" x-isolated
fi
if [ "$STAGE" = shared ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$SELF" "$BUILD" x-shared
fi

# --- Stage 2: the checks, on the Xvfb display ---------------------------------------------------
# Every wait below is scaled by the one factor of e2e/lib/machine.sh (MH_SLOW chooses).
slow=$(sh "$(dirname "$SELF")/../lib/machine.sh" slow)
ISOLATED=0
[ "$STAGE" = x-isolated ] && ISOLATED=1
OUT="$BUILD/host-test"
rm -rf "$OUT"
mkdir -p "$OUT"
SCRATCH=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$SCRATCH"' EXIT

passed=0
failed=0
check() {  # check NAME CONDITION-EXIT-STATUS [DETAIL]
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1)); echo "ok   $1"
  else
    failed=$((failed + 1)); echo "FAIL $1${3:+: $3}"
  fi
}

# The visible top-level window named exactly "Moodhurl" of process $1 (waits up to 20 s, scaled).
find_window() {
  timeout $((20 * slow)) xdotool search --sync --all --onlyvisible --pid "$1" --name '^Moodhurl$' 2>/dev/null | head -1
}
geometry() {  # prints "X Y W H" of window $1
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                           /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
# The loopback port process $1 listens on.
listen_port() {
  ss -Hltnp | awk -v pid="pid=$1," 'index($0, pid) {split($4, a, ":"); print a[2]; exit}'
}
# Waits up to $2 s (scaled) for process $1 to end; sets rc to its exit status (or "timeout").
wait_exit() {
  local i
  for ((i = 0; i < $2 * slow * 10; i++)); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      rc=$?
      return
    fi
    sleep 0.1
  done
  rc=timeout
}
# Number of colours in the screen area "X Y W H", saving the capture to $2.
colours_in() {
  local x y w h
  read -r x y w h <<<"$1"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2" 2>/dev/null &&
    convert "$2" -format '%k' info:
}

export HOME="$SCRATCH/home"
export XDG_CONFIG_HOME="$SCRATCH/config"
unset XDG_DATA_HOME XDG_CACHE_HOME
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
DATA="$XDG_CONFIG_HOME/Moodhurl"

# --- The first copy: window, page on 47613, pixels, data folder ---------------------------------
"$BUILD/moodhurl" >"$OUT/first.log" 2>&1 &
first=$!
win=$(find_window $first)
check "window named Moodhurl appears" $([ -n "$win" ]; echo $?)
if [ -n "$win" ]; then
  geo=$(geometry "$win")
  read -r _ _ w h <<<"$geo"
  check "client area is 1280 x 800" $([ "$w x $h" = "1280 x 800" ]; echo $?) "got $w x $h"
  check "window title is Moodhurl" $([ "$(xdotool getwindowname "$win")" = Moodhurl ]; echo $?)

  port=$(listen_port $first)
  if [ $ISOLATED = 1 ]; then
    check "serves on 127.0.0.1:47613" $([ "$port" = 47613 ]; echo $?) "listens on ${port:-nothing}"
  fi
  curl -s --max-time 5 "http://127.0.0.1:$port/" -o "$OUT/first-page.html"
  check "page served equals build/web/index.html" $(cmp -s "$OUT/first-page.html" "$BUILD/web/index.html"; echo $?)

  n=0
  for _ in $(seq $((30 * slow))); do
    n=$(colours_in "$geo" "$OUT/window.png")
    [ "${n:-0}" -gt 1 ] && break
    sleep 0.5
  done
  check "window shows a page, not one flat colour" $([ "${n:-0}" -gt 1 ]; echo $?) "$n colour(s), see $OUT/window.png"

  for _ in $(seq $((50 * slow))); do
    [ -d "$DATA/WebKit" ] && [ -n "$(ls -A "$DATA/WebKit")" ] && break
    sleep 0.2
  done
  check "web view data kept under \$XDG_CONFIG_HOME/Moodhurl/WebKit" \
    $([ -n "$(ls -A "$DATA/WebKit" 2>/dev/null)" ]; echo $?)
  elsewhere=$(find "$HOME" -ipath '*webkit*' -print -quit)
  check "no web view data outside the data folder" $([ -z "$elsewhere" ]; echo $?) "$elsewhere"

  # Keyboard focus: once the window is active, keys reach the page without a click. Checked with
  # the page's own "h" key, which hides the controls along the bottom of the window.
  if grep -q toggleUI "$BUILD/web/index.html"; then
    read -r x y w h <<<"$geo"
    band="$x $((y + h - 160)) $w 160"
    timeout 5 xdotool windowfocus --sync "$win"
    # The 3D backdrop fades in over the 2D one a moment after start-up (later on a busy machine):
    # the band is read once two shots half a second apart show the picture settled.
    colours_in "$band" "$OUT/band-0.png" >/dev/null
    for _ in $(seq $((20 * slow))); do
      sleep 0.5
      colours_in "$band" "$OUT/band-1.png" >/dev/null
      noise=$(compare -metric AE "$OUT/band-0.png" "$OUT/band-1.png" null: 2>&1)
      [ "${noise%%.*}" -lt 20000 ] && break
      cp "$OUT/band-1.png" "$OUT/band-0.png"
    done
    xdotool key h
    sleep 0.5
    colours_in "$band" "$OUT/band-2.png" >/dev/null
    xdotool key h
    noise=$(compare -metric AE "$OUT/band-0.png" "$OUT/band-1.png" null: 2>&1)
    change=$(compare -metric AE "$OUT/band-1.png" "$OUT/band-2.png" null: 2>&1)
    check "keys reach the page once the window is active" \
      $([ "${change%%.*}" -gt $((3 * ${noise%%.*} + 500)) ]; echo $?) \
      "pixels changed by the key: $change, without it: $noise"
  else
    echo "skip the keyboard focus check (the page has no controls toggle key yet)"
  fi

  # --- A second copy while the first holds its port: another loopback port, same data folder ---
  "$BUILD/moodhurl" >"$OUT/second.log" 2>&1 &
  second=$!
  win2=$(find_window $second)
  check "second copy opens its window" $([ -n "$win2" ]; echo $?)
  port2=$(listen_port $second)
  check "second copy listens on another port" $([ -n "$port2" ] && [ "$port2" != "$port" ]; echo $?) \
    "first ${port:-none}, second ${port2:-none}"
  if [ -n "$port2" ]; then
    curl -s --max-time 5 "http://127.0.0.1:$port2/" -o "$OUT/second-page.html"
    check "second copy serves the page" $(cmp -s "$OUT/second-page.html" "$BUILD/web/index.html"; echo $?)
  fi
  if [ -n "$win2" ]; then
    "$BUILD/host/x-close-window" "$win2"
    wait_exit $second 10
    check "second copy exits 0 when its window is closed" $([ "$rc" = 0 ]; echo $?) "exit $rc"
  fi

  "$BUILD/host/x-close-window" "$win"
fi
wait_exit $first 10
check "exits 0 when its window is closed" $([ "$rc" = 0 ]; echo $?) "exit $rc"

# --- No port at all: the error dialog, dismissed with Enter ------------------------------------
# In a network namespace of its own whose only ephemeral port is 47613, held by another server,
# both the preferred and the system-chosen port fail.
if [ $ISOLATED = 1 ]; then
  unshare -n sh -c '
    ip link set lo up && echo "47613 47613" >/proc/sys/net/ipv4/ip_local_port_range || exit 90
    "$1" --port 47613 >"$3" & blocker=$!
    for i in $(seq 50); do [ -s "$3" ] && break; sleep 0.1; done
    "$2" & app=$!
    trap "kill \$app \$blocker 2>/dev/null; exit 143" TERM
    wait $app; rc=$?
    kill $blocker
    exit $rc' _ "$BUILD/asset-serve" "$BUILD/moodhurl" "$SCRATCH/blocker.url" >"$OUT/fail.log" 2>&1 &
  failing=$!
  dialog=$(timeout $((20 * slow)) xdotool search --sync --onlyvisible --name '^Moodhurl$' 2>/dev/null | head -1)
  check "error dialog titled Moodhurl appears" $([ -n "$dialog" ]; echo $?) "$(cat "$OUT/fail.log")"
  if [ -n "$dialog" ]; then
    sleep 0.5
    dgeo=$(geometry "$dialog")
    read -r _ _ w h <<<"$dgeo"
    check "no game window beside the dialog" \
      $([ "$(xdotool search --onlyvisible --name '^Moodhurl$' | wc -l)" = 1 ] && [ "$w" -lt 1280 ]; echo $?)
    colours_in "$dgeo" "$OUT/fail-dialog.png" >/dev/null
    grep -q '^Moodhurl: Could not start the game: cannot listen on 127.0.0.1:0: .' "$OUT/fail.log"
    check "dialog message names the failed listen" $? "$(cat "$OUT/fail.log")"
    timeout 5 xdotool windowfocus --sync "$dialog"
    xdotool key Return
  fi
  wait_exit $failing 10
  check "exits 0 once the dialog is dismissed" $([ "$rc" = 0 ]; echo $?) "exit $rc"
  [ "$rc" = timeout ] && kill $failing
else
  echo "skip the error dialog check (needs a network namespace)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
