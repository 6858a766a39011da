#!/usr/bin/env bash
# The real window's start: the first page frame draws the 2D backdrop, and the 3D backdrop takes
# over within a few seconds. Read through the page's benchmark probe (MOODHURL_PROBE), which keeps
# in WebKit's local storage when the first frame was drawn and when the 3D backdrop was first
# seen; a shot of the window once the page is up shows the field painted.
#   e2e/host/first-frame.sh [build-dir]
# Prints "N passed, M failed" last; exits non-zero on any failure.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"
under_xvfb
start_work first-frame
fresh_out host-test-first-frame
need_built "$game" "$closer"
set_run_game

CARD_BTN=(640 463)
export MOODHURL_PROBE=1
launch_game "$work/game.log"
win=$(find_window) || { fail "the game window did not appear"; exit; }
wait_page || { fail "the page was not drawn"; exit; }
shot first-page

# The probe's summary, written every second: wait (up to 20 s, scaled) until it has seen the 3D
# backdrop.
report=
for _ in $(seq 1 $((100 * slow))); do
  report=$(stored mh_probe)
  case "$report" in *'"glAt":0,'* | *'"glAt":0}'* | '' | '(no storage file)') ;; *'"glAt":'*) break ;; esac
  sleep 0.2
done
num() { sed -n "s/.*\"$1\":\([0-9.]*\).*/\1/p" <<<"$report"; }
first=$(num firstAt)
gl=$(num glAt)
echo "probe: $report"
if [ -n "$first" ] && [ -n "$gl" ] && awk -v f="$first" -v g="$gl" 'BEGIN { exit !(f > 0 && g > f) }'; then
  pass "the first frame (at ${first} ms) came before the 3D backdrop (seen by ${gl} ms): it drew the 2D one"
else
  fail "first frame at '${first}' ms, 3D seen at '${gl}' ms: not a 2D first frame followed by 3D"
fi
# A few seconds on a calm machine, scaled like every other wait on a busy one.
within=$((5 * slow))
if [ -n "$gl" ] && awk -v f="$first" -v g="$gl" -v s="$within" 'BEGIN { exit !(g - f < s * 1000) }'; then
  pass "the 3D backdrop arrived within $within s of the first frame"
else
  fail "the 3D backdrop did not arrive within $within s of the first frame"
fi
