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

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
if [[ ! -s $display_file ]]; then
  echo "Xvfb no arrancó." >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$display_file")"

node --test --test-concurrency=1 "$@"
