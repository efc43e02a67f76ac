#!/usr/bin/env bash
# Runs the measurement scripts on the real executable (tests/e2e/*.measure.mjs) under one Xvfb
# and prints their figures; nothing is asserted. QUELVO_BIN overrides the executable.
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
export QUELVO_BIN=${QUELVO_BIN:-$root/build/src/host/quelvo}

if [[ ! -x $QUELVO_BIN ]]; then
  echo "No encuentro el ejecutable $QUELVO_BIN: corré scripts/build.sh primero." >&2
  exit 1
fi
if [[ ! -d node_modules/puppeteer-core ]]; then
  npm ci --no-audit --no-fund
fi

source "$root/scripts/xvfb.sh"
start_xvfb

scripts=("$@")
if [[ ${#scripts[@]} -eq 0 ]]; then
  scripts=(*.measure.mjs)
fi
for script in "${scripts[@]}"; do
  echo "-- $script"
  node "$script"
done
