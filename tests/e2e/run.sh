#!/usr/bin/env bash
# Runs the end-to-end tests on the real executable: one Xvfb for the whole run (on a display
# number it picks itself), then node's test runner over tests/e2e/*.test.mjs, one file at a
# time. QUELVO_BIN overrides the executable (default build/src/host/quelvo).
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

# A test that hangs (a window that never answers) fails after ten minutes instead of holding the run.
node --test --test-concurrency=1 --test-timeout=600000 "$@"
