#!/usr/bin/env bash
# Runs a real-window check up to three times, until one run passes. Only for the checks that read
# pixels of a live round at a moment the window system chooses: a capture can land beside the
# frame it wanted while other drawing moves over the spot. A drawing that is really wrong fails
# every run; every retry is said in the log, with the run that failed above it.
#   e2e/host/try.sh SCRIPT BUILD_DIR
script=${1:?usage: try.sh SCRIPT BUILD_DIR}
shift
name=$(basename "$script")
for try in 1 2 3; do
  "$script" "$@" && { [ "$try" -gt 1 ] && echo "# $name: passed on run $try of 3"; exit 0; }
  [ "$try" -lt 3 ] && echo "# RETRY $name: run $try of 3 failed (above); a capture of the live window can miss the frame it wanted, so it runs once more"
done
echo "# $name: failed in all 3 runs"
exit 1
