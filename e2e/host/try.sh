#!/usr/bin/env bash
# Runs a real-window check up to three times, until one run passes. For the checks that read
# pixels of a live round at a moment the window system chooses (a capture can land beside the
# frame it wanted while other drawing moves over the spot); a drawing that is really wrong fails
# every run.
#   e2e/host/try.sh SCRIPT BUILD_DIR
script=${1:?usage: try.sh SCRIPT BUILD_DIR}
shift
for try in 1 2 3; do
  "$script" "$@" && exit 0
  [ "$try" -lt 3 ] && echo "# $(basename "$script"): try $try failed; once more"
done
exit 1
