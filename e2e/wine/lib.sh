# Shared by the Wine check scripts (sourced): Wine's environment, the result counters and waiting.
# The sourcing script sets WINEPREFIX, and $tools to the folder holding winctl.exe.
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installers on first start; no desktop menu entries made from shortcuts.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1${2:+: $2}"; }
# expect NAME ACTUAL WANTED
expect() {
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "got [$2], wanted [$3]"; fi
}

# slow: the one factor every wait is scaled by (e2e/lib/machine.sh; MH_SLOW chooses).
slow=${MH_SLOW:-$(sh "$(dirname "${BASH_SOURCE[0]}")/../lib/machine.sh" slow)}

# wait_for SECONDS COMMAND...: polls until the command succeeds, for at most SECONDS (scaled).
wait_for() {
  local deadline=$((SECONDS + $1 * slow))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

winctl() { wine "$tools/winctl.exe" "$@" 2>/dev/null | tr -d '\r'; }
