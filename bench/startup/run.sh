#!/usr/bin/env bash
# Measures the real program's start-up on years of history (see measure_startup.mjs). Expects
# the build in build/; starts its own Xvfb when there is no display. Arguments go to the script
# (for example --runs 5).
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
quelvo=${QUELVO_BIN:-$root/build/src/host/quelvo}
make_history=$root/build/bench/history/make_history
if [[ ! -x $quelvo || ! -x $make_history ]]; then
  echo "No encuentro $quelvo o $make_history: corré scripts/build.sh primero." >&2
  exit 1
fi
if [[ ! -d $root/tests/e2e/node_modules/puppeteer-core ]]; then
  (cd "$root/tests/e2e" && npm ci --no-audit --no-fund)
fi
if [[ -z ${DISPLAY:-} ]]; then
  source "$root/scripts/xvfb.sh"
  start_xvfb
fi
node measure_startup.mjs --bin "$quelvo" --history "$make_history" "$@"
