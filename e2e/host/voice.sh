#!/usr/bin/env bash
# The real game window speaks: with the voice pack built in, a click on the scene card starts a
# round, whose opening commentary line is decoded by the web view and played. The window's sound
# goes to a private PulseAudio server with a null sink, whose monitor is recorded: a crowd swell
# alone is silent again 1.13 s after it starts, so sound lasting well past that is the
# commentator's clip (every English opening line is heard for at least 1.9 s). The null sink
# runs without rewinds: with them, the start of every new stream (about a second of it) is mixed
# into audio the monitor has already handed out, and the recording never holds it.
#   e2e/host/voice.sh [build-dir]
# Prints "N passed, M failed" as its last line; exits non-zero on any failure.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"

under_xvfb

start_work voice
keep_work="recording, screens and logs"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR/pulse"
chmod 700 "$XDG_RUNTIME_DIR"
cleanup() { stop_pids rec_pid game_pid pulse_pid; wait 2>/dev/null; }

for tool in pulseaudio pactl parec sox; do
  command -v "$tool" >/dev/null || { fail "$tool is missing (scripts/install-deps.sh test)"; exit; }
done
need_built "$game"
if [ ! -s "$build/web/vo.js" ]; then fail "the build has no voice pack ($build/web/vo.js)"; exit; fi

# A PulseAudio server of our own, on a socket in our folder, whose default sink is a null sink.
socket="$XDG_RUNTIME_DIR/pulse/native"
export PULSE_SERVER="unix:$socket"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no --system=no \
  --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
  --load="module-null-sink sink_name=mh_null rate=22050 channels=1 norewinds=1" \
  >"$work/pulse.log" 2>&1 &
pulse_pid=$!
wait_for 5 pactl info >/dev/null 2>&1
if ! pactl set-default-sink mh_null 2>/dev/null; then fail "the private PulseAudio server did not start"; exit; fi

# The game on its usual port, in a private network namespace where we may make one. The sound
# server's socket is a file, reachable from there too.
set_run_game

CARD_BTN=(640 463)  # the scene card's button
SET_BTN=(783 727)   # "Settings ▾"
COMM_BTN=(266 664)  # "Commentary: Hindi" in the opened settings panel
AWAY=(640 200)

launch_game "$work/game.log"
win=$(find_window) || { fail "the game window did not appear"; exit; }
wait_page || { fail "the page was not drawn"; exit; }
pass "the window shows the scene card"

# Nothing is heard before the player does anything.
parec -d mh_null.monitor --format=s16le --rate=22050 --channels=1 --raw >"$work/before.raw" &
rec_pid=$!
sleep 1.5
kill "$rec_pid"; wait "$rec_pid" 2>/dev/null; rec_pid=

# English commentary, chosen with real clicks in the settings panel (Hindi, Punjabi, English):
# each of its opening lines is heard for at least 1.9 s, well past a crowd swell, while one of
# the Hindi ones is heard for only 1.3 s. Each switch says its opening line at once; the check
# waits for that to end.
click "${SET_BTN[@]}"
click "${COMM_BTN[@]}"
click "${COMM_BTN[@]}"
click "${SET_BTN[@]}"
xdotool mousemove --window "$win" --sync "${AWAY[@]}"
comm_en() { comm=$(stored mh_comm); [ "$comm" = en ]; }
wait_for 6 comm_en
if [ "$comm" != en ]; then fail "the commentary did not switch to English (mh_comm is \"$comm\")"; exit; fi
sleep 4

parec -d mh_null.monitor --format=s16le --rate=22050 --channels=1 --raw >"$work/round.raw" &
rec_pid=$!
sleep 0.5
xdotool mousemove --window "$win" --sync "${CARD_BTN[@]}" click 1
sleep 5
kill "$rec_pid"; wait "$rec_pid" 2>/dev/null; rec_pid=

raw=(-t raw -r 22050 -e signed -b 16 -c 1)
peak() { sox "${raw[@]}" "$1" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}'; }
# Seconds from the first to the last sample above 0.5 % of full scale.
span() {
  sox "${raw[@]}" "$1" "$work/span.wav" silence 1 0.005 0.5% reverse silence 1 0.005 0.5% reverse 2>/dev/null
  soxi -D "$work/span.wav" 2>/dev/null || echo 0
}

p0=$(peak "$work/before.raw")
if awk -v p="${p0:-1}" 'BEGIN { exit !(p < 0.005) }'; then pass "silent before the first click (peak $p0)"; else fail "sound before any click (peak $p0)"; fi

p1=$(peak "$work/round.raw")
s1=$(span "$work/round.raw")
if awk -v p="${p1:-0}" 'BEGIN { exit !(p > 0.05) }'; then pass "the round's start is heard (peak $p1)"; else fail "nothing heard after the click (peak $p1)"; fi
if awk -v s="${s1:-0}" 'BEGIN { exit !(s > 1.5 && s < 4.5) }'; then
  pass "the opening commentator clip plays: sound for $s1 s, longer than a crowd swell"
else
  fail "sound for $s1 s after the click: no commentator clip"
fi
