#!/usr/bin/env bash
# The real window plays sound: under Xvfb, with a PulseAudio server of our own whose only output
# is a null sink, start the game, record the sink's monitor while nothing has been clicked (it
# must stay silent), then click the scene card's button and throw with real mouse input, and
# record again: the recording must carry the sounds. The page starts its audio context on first
# need and resumes it on a gesture; this checks that it reaches the audio output of WebKitGTK.
#   e2e/host/sound.sh [build-dir]
# Prints "N passed, M failed" as its last line; exits non-zero on any failure.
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
work=$(mktemp -d "${TMPDIR:-/tmp}/moodhurl-sound-XXXXXX")
export XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok - $1"; }
fail() { failed=$((failed + 1)); echo "not ok - $1"; }
finish() {
  [ -n "${rec_pid:-}" ] && kill "$rec_pid" 2>/dev/null
  [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
  [ -n "${pulse_pid:-}" ] && kill "$pulse_pid" 2>/dev/null
  wait 2>/dev/null
  if [ "$failed" -gt 0 ]; then echo "recordings and logs kept in $work"; else rm -rf "$work"; fi
  echo "$passed passed, $failed failed"
  trap - EXIT
  [ "$failed" -eq 0 ] && exit 0
  exit 1
}
trap finish EXIT

for f in "$game" "$closer"; do
  if [ ! -x "$f" ]; then fail "$f is missing: run make build"; exit; fi
done
for t in pulseaudio parec pactl; do
  command -v $t >/dev/null || { fail "$t is missing (scripts/install-deps.sh test installs pulseaudio and pulseaudio-utils)"; exit; }
done

# --- A sound server of our own: one null sink, reached through one socket ------------------------
export PULSE_SERVER="unix:$work/pulse.sock"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
  --load="module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1" \
  --load="module-null-sink sink_name=mh rate=44100 channels=2" \
  >"$work/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then fail "the sound server did not start (see $work/pulse.log)"; exit; fi
pactl set-default-sink mh >/dev/null 2>&1

# Records the null sink's output for $2 seconds into $1 (raw signed 16-bit, mono, 44.1 kHz).
record_for() {
  parec -d mh.monitor --raw --format=s16le --rate=44100 --channels=1 >"$work/$1.raw" 2>>"$work/parec.log" &
  rec_pid=$!
  sleep "$2"
  kill "$rec_pid" 2>/dev/null
  wait "$rec_pid" 2>/dev/null
  rec_pid=
}
# Peak level of a recording, 0 to 32768.
peak() {
  node -e '
    const b = require("fs").readFileSync(process.argv[1]);
    let m = 0;
    for (let i = 0; i + 1 < b.length; i += 2) m = Math.max(m, Math.abs(b.readInt16LE(i)));
    console.log(m, b.length / 2);' "$work/$1.raw"
}

run_game=("$game")
if unshare -n sh -c 'ip link set lo up' 2>/dev/null; then
  run_game=(unshare -n sh -c 'ip link set lo up && exec "$0"' "$game")
fi

CARD_BTN=(640 463) # the scene card's button at 1280 x 800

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
  local px r g b
  for _ in $(seq 1 100); do
    import -window "$win" "$work/probe.png" 2>/dev/null
    px=$(convert "$work/probe.png" -crop "1x1+${CARD_BTN[0]}+$((CARD_BTN[1] - 8))" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null)
    read -r r g b <<<"$px"
    if [ "${r:-0}" -gt 200 ] && [ "${g:-0}" -gt 150 ] && [ "${b:-255}" -lt 140 ]; then return 0; fi
    sleep 0.2
  done
  return 1
}

"${run_game[@]}" >"$work/game.log" 2>&1 &
game_pid=$!
win=$(find_window) || { fail "the game window did not appear"; exit; }
wait_page || { fail "the page was not drawn"; exit; }
pass "the window shows the scene card"

# Before any click: silence.
record_for before 1.5
read -r quiet frames <<<"$(peak before)"
if [ "${frames:-0}" -gt 4410 ] && [ "${quiet:-99999}" -lt 50 ]; then
  pass "silent before the first click (peak $quiet over $frames frames)"
else
  fail "before any click: peak ${quiet:-?} over ${frames:-0} frames (expected silence)"
fi

# Begin a round (the round's opening line brings a crowd swell), then throw: bowstring and swish.
parec -d mh.monitor --raw --format=s16le --rate=44100 --channels=1 >"$work/after.raw" 2>>"$work/parec.log" &
rec_pid=$!
sleep 0.3
xdotool mousemove --window "$win" --sync "${CARD_BTN[@]}" click 1
sleep 0.6
xdotool mousemove --window "$win" --sync 640 480 mousedown 1
for y in 470 450 430 410 400; do xdotool mousemove --window "$win" --sync 640 $y; done
xdotool mouseup 1
sleep 1.5
kill "$rec_pid" 2>/dev/null
wait "$rec_pid" 2>/dev/null
rec_pid=
read -r loud frames <<<"$(peak after)"
if [ "${loud:-0}" -gt 300 ]; then
  pass "the click and the throw are heard on the audio output (peak $loud over $frames frames)"
else
  fail "after the click and the throw: peak ${loud:-?} over ${frames:-0} frames (expected sound)"
fi
pactl list short clients >"$work/clients.txt" 2>&1

"$closer" "$win"
for _ in $(seq 1 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$game_pid" 2>/dev/null; then
  fail "the game did not end after its window was closed"
else
  pass "closing the window ends the game"
fi
wait "$game_pid" 2>/dev/null
game_pid=
