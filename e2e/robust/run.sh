#!/usr/bin/env bash
# The robustness runs: the path fuzzer for a short while, the load run and the listener check.
#   e2e/robust/run.sh <build dir> [fuzz seconds]
# Prints "ok"/"not ok" per check and closes with "N passed, M failed"; exits non-zero on failure.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
seconds=${2:-30}
passed=0
failed=0
tally() {
  local out=$1
  passed=$((passed + $(grep -c '^ok - ' "$out" || true)))
  failed=$((failed + $(grep -c '^not ok - ' "$out" || true)))
}
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT

# Fuzz: any crash or broken invariant stops libFuzzer with a non-zero status and a reproducer
# in $build/fuzz (crash-*).
if make -s -C host/fuzz OUT="$build/fuzz" run SECONDS="$seconds" >"$log/fuzz" 2>&1; then
  runs=$(grep -o 'Done [0-9]* runs' "$log/fuzz" | tail -1)
  echo "ok - fuzz: request-path resolution, ${seconds} s (${runs:-no count})"
  passed=$((passed + 1))
else
  echo "not ok - fuzz: request-path resolution (see below)"
  grep -E 'path fuzz:|ERROR:|SUMMARY:|Test unit written' "$log/fuzz" | head -20 | sed 's/^/# /'
  tail -5 "$log/fuzz" | sed 's/^/# /'
  failed=$((failed + 1))
fi

timeout 300 node e2e/robust/load.mjs "$build" 12000 >"$log/load" 2>&1
status=$?
cat "$log/load"
tally "$log/load"
if [ $status -ne 0 ] && ! grep -q '^not ok - ' "$log/load"; then
  echo "not ok - load: the run itself failed (status $status)"
  failed=$((failed + 1))
fi

timeout 120 node e2e/robust/listener.mjs "$build" >"$log/listen" 2>&1
status=$?
cat "$log/listen"
tally "$log/listen"
if [ $status -ne 0 ] && ! grep -q '^not ok - ' "$log/listen"; then
  echo "not ok - listener: the check itself failed (status $status)"
  failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
