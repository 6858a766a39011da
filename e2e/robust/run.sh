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

check load 300 e2e/robust/load.mjs "$build" 12000
check listener 120 e2e/robust/listener.mjs "$build"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
