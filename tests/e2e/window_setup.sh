# Sourced by run.sh and measure.sh from tests/e2e: picks the executable (QUELVO_BIN, default
# build/src/host/quelvo), makes sure it and puppeteer are there, and starts one Xvfb for the run.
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
