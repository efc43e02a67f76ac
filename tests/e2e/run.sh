#!/usr/bin/env bash
# Runs the end-to-end tests on the real executable: one Xvfb for the whole run (on a display
# number it picks itself), then node's test runner over tests/e2e/*.test.mjs, one file at a
# time. QUELVO_BIN overrides the executable (default build/src/host/quelvo).
set -euo pipefail
cd "$(dirname "$0")"
source ./window_setup.sh

# A test that hangs (a window that never answers) fails after ten minutes instead of holding the run.
node --test --test-concurrency=1 --test-timeout=600000 "$@"
