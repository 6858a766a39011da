# shellcheck shell=bash
# The set-up the real-window checks share, sourced by each of them after `set -uo pipefail`:
#   . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   resolve_build "$@"        # build, game, closer
#   under_xvfb                # the rest runs on a private X server
#   start_work NAME           # work dir, private config dir, tallies, the exit trap
#   fresh_out host-test-NAME  # optional: an emptied output dir for the shots
# Each script keeps its own positions and checks. A script that starts more than the game (a
# sound server, a recorder) or ends it otherwise defines its own cleanup() after sourcing this;
# one that wants its work dir kept for a look when a check failed sets keep_work to what it holds.

# slow: the one factor every wait here is scaled by, from the cores free now (e2e/lib/machine.sh;
# MH_SLOW chooses), worked out once and kept in MH_SLOW for the run under Xvfb.
MH_SLOW=$(sh "$(dirname "${BASH_SOURCE[0]}")/../lib/machine.sh" slow)
export MH_SLOW
slow=$MH_SLOW

# wait_for SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds, for at most SECONDS
# times slow; returns the status of its last run. The limit is generous: a wait ends as soon as
# what it waits for is there. (Its own variables are named so that no COMMAND sets them.)
wait_for() {
  local _wait_polls=$(($1 * slow * 5)) _wait_i
  shift
  for ((_wait_i = 1; _wait_i < _wait_polls; _wait_i++)); do
    "$@" && return 0
    sleep 0.2
  done
  "$@"
}

# root: the checkout; build: the build dir, $1 or build/ (relative to root); game and closer: the
# binaries in it.
resolve_build() {
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  build=${1:-build}
  case "$build" in /*) ;; *) build="$root/$build" ;; esac
  game="$build/moodhurl"
  closer="$build/host/x-close-window"
}

# Runs this script again under an X server of its own unless it is already under one; $1 is the
# screen (default 1280x800x24).
under_xvfb() {
  [ -n "${MH_UNDER_XVFB:-}" ] && return
  exec env MH_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 ${1:-1280x800x24} -nolisten tcp" "$0" "$build"
}

# A fresh work dir, moodhurl-NAME-XXXXXX under $TMPDIR, holding the game's config dir (so the data
# folder starts empty) and, until fresh_out says otherwise, the shots. Starts the tallies and
# sets finish to run on exit.
start_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/moodhurl-$1-XXXXXX")
  export XDG_CONFIG_HOME="$work/config"
  mkdir -p "$XDG_CONFIG_HOME"
  shots=$work
  passed=0
  failed=0
  trap finish EXIT
}

# out: $build/$1, emptied, where the shots and the game's log stay after the run.
fresh_out() {
  out="$build/$1"
  rm -rf "$out"
  mkdir -p "$out"
  shots=$out
}

pass() { passed=$((passed + 1)); echo "ok - $1"; }
fail() { failed=$((failed + 1)); echo "not ok - $1"; }

# Kills the processes whose ids the named variables hold, in that order, skipping empty ones.
stop_pids() {
  local v
  for v in "$@"; do
    [ -n "${!v:-}" ] && kill "${!v}" 2>/dev/null
  done
  return 0
}

# Ends what the script started; the default is the game alone.
cleanup() { stop_pids game_pid; }

# On exit: cleanup, the work dir removed (kept when keep_work is set and a check failed), the
# tally as the last line, and exit status 0 only when nothing failed.
finish() {
  cleanup
  if [ "$failed" -gt 0 ] && [ -n "${keep_work:-}" ]; then echo "$keep_work kept in $work"; else rm -rf "$work"; fi
  echo "$passed passed, $failed failed"
  trap - EXIT
  [ "$failed" -eq 0 ] && exit 0
  exit 1
}

# Fails (and ends the script) on the first of the given files that is not an executable.
need_built() {
  local f
  for f in "$@"; do
    if [ ! -x "$f" ]; then fail "$f is missing: run make build"; exit; fi
  done
}

# run_game: the command that starts the game, in a network namespace of its own where one can be
# made, so it gets its usual port 47613 (and the storage origin that goes with it) whatever else
# runs here. Arguments are more options for unshare (-r where the namespace needs a user one).
set_run_game() {
  run_game=("$game")
  if unshare "$@" -n sh -c 'ip link set lo up' 2>/dev/null; then
    # shellcheck disable=SC2016 # $0 is for the inner sh: the game
    run_game=(unshare "$@" -n sh -c 'ip link set lo up && exec "$0"' "$game")
  fi
}

# Starts the game in the background with its output in file $1; sets game_pid.
launch_game() {
  "${run_game[@]}" >"$1" 2>&1 &
  game_pid=$!
}

# Prints the game's top-level window: visible, named Moodhurl and 1280 wide; with "any" as $1, the
# first visible window of that name whatever its size. Waits up to 20 s (scaled); fails if none shows.
game_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Moodhurl$' 2>/dev/null); do
    if [ "${1:-}" = any ] || xwininfo -id "$w" 2>/dev/null | grep -q 'Width: 1280'; then echo "$w"; return 0; fi
  done
  return 1
}
find_window() { wait_for 20 game_window "$@"; }

# A shot of the game window alone (so positions are client-area ones), as $shots/$1.png.
shot() { import -window "${win:-root}" "$shots/$1.png"; }

# A click at client-area position $1 $2, then $click_pause seconds (0.6 unless set) for the page.
click() {
  xdotool mousemove --window "$win" --sync "$1" "$2" click 1
  sleep "${click_pause:-0.6}"
}

# Whether the page is up: the gold of the scene card's button (CARD_BTN, set by the script) is
# drawn just above the button's middle.
page_drawn() {
  local px r g b
  shot probe 2>/dev/null
  px=$(convert "$shots/probe.png" -crop "1x1+${CARD_BTN[0]}+$((CARD_BTN[1] - 8))" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null)
  read -r r g b <<<"$px"
  [ "${r:-0}" -gt 200 ] && [ "${g:-0}" -gt 150 ] && [ "${b:-255}" -lt 140 ]
}
# Waits up to 20 s (scaled) for the page.
wait_page() { wait_for 20 page_drawn; }

# Closes the game window as a window manager would and waits up to 10 s (scaled) for the game to
# end; fails if it is still running (the caller decides what then).
game_gone() { ! kill -0 "$game_pid" 2>/dev/null; }
close_game() {
  "$closer" "$win"
  wait_for 10 game_gone
}

# The value of key $1 in WebKit's local storage of the game's origin on port $2 (any port unless
# given): one SQLite file per origin, values in UTF-16LE, read as hex. The values here are ASCII,
# so every second byte is 0.
stored() {
  local f hex value=''
  f=$(find "$XDG_CONFIG_HOME/Moodhurl" -path "*localstorage/http_127.0.0.1_${2:-*}.localstorage" 2>/dev/null | head -1)
  [ -n "$f" ] || { echo "(no storage file)"; return; }
  hex=$(sqlite3 "file:$f?mode=ro" "SELECT hex(value) FROM ItemTable WHERE key = '$1'" 2>/dev/null)
  while [ ${#hex} -ge 4 ]; do
    value+="\\x${hex:0:2}"
    hex=${hex:4}
  done
  printf '%b' "$value"
}
