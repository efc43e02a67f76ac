#!/usr/bin/env bash
# Runs the command given as it is, or, when QUELVO_TEST_DAY is set ("2028-02-29 10:00:00", in
# UTC), with the computer's calendar moved to that moment through libfaketime (Debian's
# `faketime`), from where the clock runs on. The steady clock and file times stay the
# computer's, so timeouts, waits and builds behave as always. The test command passes each
# stage through it, inside pg_virtualenv where there is one: the temporary PostgreSQL server
# does not run under libfaketime, and keeps the computer's own day, as a practice's server may.
set -euo pipefail
if [[ -n ${QUELVO_TEST_DAY:-} ]]; then
  library=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
  if [[ ! -f $library ]]; then
    echo "Falta libfaketime ($library): instalá el paquete faketime." >&2
    exit 2
  fi
  target=$(date -u -d "$QUELVO_TEST_DAY UTC" +%s) || {
    echo "QUELVO_TEST_DAY no es una fecha: $QUELVO_TEST_DAY" >&2
    exit 2
  }
  export LD_PRELOAD="$library${LD_PRELOAD:+:$LD_PRELOAD}"
  # An offset from the computer's clock, not a starting moment: every process of the stage
  # (the window, the tests driving it) then reads the same time, whenever each one started.
  offset=$((target - $(date +%s)))
  export FAKETIME=$( ((offset < 0)) && echo "$offset" || echo "+$offset")
  export FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1
  # The sanitizers' runtime must come first among the libraries unless told otherwise.
  export ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
exec "$@"
