#!/usr/bin/env bash
# The robustness runs: the path fuzzer for a fixed number of inputs, the load run (a fixed number
# of requests) and the listener check.
#   e2e/robust/run.sh <build dir> [fuzz inputs]
# Prints "ok"/"not ok" per check and closes with "N passed, M failed"; exits non-zero on failure.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
runs=${2:-1500000}
# Time limits, scaled by the one factor of e2e/lib/machine.sh (MH_SLOW chooses); they only stop a
# run that hangs. The fuzzer's limit still ends it with a pass when it comes first.
slow=$(sh e2e/lib/machine.sh slow)
fuzz_cap=$((120 * slow))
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
if make -s -C host/fuzz OUT="$build/fuzz" run RUNS="$runs" SECONDS="$fuzz_cap" >"$log/fuzz" 2>&1; then
  done_runs=$(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log/fuzz" | tail -1)
  echo "ok - fuzz: request-path resolution, $runs inputs wanted (${done_runs:-no count}; at most $fuzz_cap s)"
  passed=$((passed + 1))
else
  echo "not ok - fuzz: request-path resolution (see below)"
  grep -E 'path fuzz:|ERROR:|SUMMARY:|Test unit written' "$log/fuzz" | head -20 | sed 's/^/# /'
  tail -5 "$log/fuzz" | sed 's/^/# /'
  failed=$((failed + 1))
fi

# Runs one node check with a time limit; a check that dies before reporting counts as failed.
check() {
  local name=$1 limit=$2 script=$3
  shift 3
  timeout "$limit" node "$script" "$@" >"$log/$name" 2>&1
  local status=$?
  cat "$log/$name"
  tally "$log/$name"
  if [ $status -ne 0 ] && ! grep -q '^not ok - ' "$log/$name"; then
    echo "not ok - $name: the check itself failed (status $status)"
    failed=$((failed + 1))
  fi
}

check load $((300 * slow)) e2e/robust/load.mjs "$build" 12000
check listener $((120 * slow)) e2e/robust/listener.mjs "$build"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
