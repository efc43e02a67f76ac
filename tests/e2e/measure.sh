#!/usr/bin/env bash
# Runs the measurement scripts on the real executable (tests/e2e/*.measure.mjs) under one Xvfb
# and prints their figures; nothing is asserted. QUELVO_BIN overrides the executable.
set -euo pipefail
cd "$(dirname "$0")"
source ./window_setup.sh

scripts=("$@")
if [[ ${#scripts[@]} -eq 0 ]]; then
  scripts=(*.measure.mjs)
fi
for script in "${scripts[@]}"; do
  echo "-- $script"
  node "$script"
done
