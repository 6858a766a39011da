#!/usr/bin/env bash
# The real window plays sound: under Xvfb, with a PulseAudio server of our own whose only output
# is a null sink, start the game, record the sink's monitor while nothing has been clicked (it
# must stay silent), then click the scene card's button and throw with real mouse input, and
# record again: the recording must carry the sounds. The page starts its audio context on first
# need and resumes it on a gesture; this checks that it reaches the audio output of WebKitGTK.
#   e2e/host/sound.sh [build-dir]
# Prints "N passed, M failed" as its last line; exits non-zero on any failure.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"
under_xvfb
start_work sound
keep_work="recordings and logs"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cleanup() { stop_pids rec_pid game_pid pulse_pid; wait 2>/dev/null; }

need_built "$game" "$closer"
for t in pulseaudio parec pactl; do
  command -v $t >/dev/null || { fail "$t is missing (scripts/install-deps.sh test installs pulseaudio and pulseaudio-utils)"; exit; }
done

# --- A sound server of our own: one null sink, reached through one socket ------------------------
export PULSE_SERVER="unix:$work/pulse.sock"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
  --load="module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1" \
  --load="module-null-sink sink_name=mh rate=44100 channels=2 norewinds=1" \
  >"$work/pulse.log" 2>&1 &
pulse_pid=$!
wait_for 5 pactl info >/dev/null 2>&1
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

set_run_game

CARD_BTN=(640 463) # the scene card's button at 1280 x 800

launch_game "$work/game.log"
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
click "${CARD_BTN[@]}"
xdotool mousemove --window "$win" --sync 640 480 mousedown 1
for y in 470 450 430 410 400; do xdotool mousemove --window "$win" --sync 640 $y; done
xdotool mouseup 1
# Recording on until the sounds are there (or the wait ends).
heard() { read -r loud frames <<<"$(peak after)"; [ "${loud:-0}" -gt 300 ]; }
sleep 0.5
wait_for 8 heard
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

if close_game; then
  pass "closing the window ends the game"
else
  fail "the game did not end after its window was closed"
fi
wait "$game_pid" 2>/dev/null
game_pid=
