#!/bin/sh
# What the tests take from this machine, from the cores and memory free right now:
#   e2e/lib/machine.sh slow   the one factor every wait of the tests is scaled by: 4 with two or
#                             more cores free, up to 8 with one core free or less. Never below 4:
#                             the cores free when a run starts say nothing of the work that comes
#                             onto a shared machine later, and a wait that gives up early fails a
#                             sound test, where one that is too long only delays a broken one
#   e2e/lib/machine.sh jobs   how many browser test files to run at once: one per two free cores
#                             and per 1.5 GB of available memory, at least 1, at most 4
#   e2e/lib/machine.sh free   the free cores themselves
# Free cores: the idle share of the cores this process may run on (its affinity mask), measured
# over half a second, so other work on the same cores counts and work on other cores does not.
# Memory: MemAvailable. MH_SLOW and E2E_JOBS, when set, win.
free_cores() {
  mask=$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status)
  sample() {
    awk -v mask="$mask" 'BEGIN {
        n = split(mask, parts, ",")
        for (i = 1; i <= n; i++) {
          m = split(parts[i], r, "-"); lo = r[1]; hi = (m > 1) ? r[2] : r[1]
          for (c = lo; c <= hi; c++) mine["cpu" c] = 1
        }
      }
      $1 in mine { idle += $5 + $6; for (i = 2; i <= 9; i++) total += $i; cores++ }
      END { print idle, total, cores }' /proc/stat
  }
  a=$(sample)
  sleep 0.5
  b=$(sample)
  echo "$a $b" | awk '{ d = $5 - $2; f = (d > 0) ? $6 * ($4 - $1) / d : $3 - 0; printf "%.2f\n", f }'
}

case "${1:-}" in
  free) free_cores ;;
  slow)
    if [ -n "${MH_SLOW:-}" ]; then echo "$MH_SLOW"; exit; fi
    free_cores | awk '{ f = ($1 < 1) ? 1 : $1; s = int(8 / f + 0.999); if (s < 4) s = 4; if (s > 8) s = 8; print s }' ;;
  jobs)
    if [ -n "${E2E_JOBS:-}" ]; then echo "$E2E_JOBS"; exit; fi
    mem_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
    free_cores | awk -v m="${mem_kb:-0}" '{
      by_cores = int($1 / 2); by_mem = int(m / 1572864)
      j = (by_cores < by_mem) ? by_cores : by_mem
      if (j < 1) j = 1; if (j > 4) j = 4
      print j }' ;;
  *) echo "usage: $0 slow|jobs|free" >&2; exit 2 ;;
esac
