#!/usr/bin/env bash
# The long crash-safety run: kills the crash writer KILLS times (10 000 unless given) with
# SIGKILL while it commits, and checks the database after every kill (tests/safety). The test
# command runs 300 kills; this one takes a while.
#   bash scripts/crash_test.sh [KILLS] [more crash_check options, e.g. --seed N]
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-10000}
shift || true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target crash_check
build/tests/safety/crash_check --kills "$kills" "$@"
