#!/usr/bin/env bash
# Runs each libFuzzer program of tests/fuzz for SECONDS seconds (600 unless given), from its seed
# corpus in tests/fuzz/seeds/ plus what earlier runs found (build-sanitize/fuzz-corpus/). A
# crash, a leak or undefined behaviour stops the run: the input that caused it is left in
# build-sanitize/fuzz-fallos/, and rerunning the fuzzer on that file repeats it. The test
# command runs it for 20 seconds per fuzzer; a long run is
#   bash scripts/fuzz.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
bash scripts/sanitize.sh build >/dev/null

export ASAN_OPTIONS=detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
dir=build-sanitize
mkdir -p "$dir/fuzz-fallos"
for fuzzer in json_fuzzer query_fuzzer command_fuzzer; do
  seeds=tests/fuzz/seeds/${fuzzer%_fuzzer}
  corpus=$dir/fuzz-corpus/${fuzzer%_fuzzer}
  log=$dir/fuzz-fallos/$fuzzer.log
  mkdir -p "$corpus"
  # New inputs go to the first folder, never to the seeds kept with the sources.
  if ! "$dir/tests/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$dir/fuzz-fallos/$fuzzer-" "$corpus" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$fuzzer: FALLÓ; la entrada quedó en $dir/fuzz-fallos/ (registro: $log)"
    exit 1
  fi
  runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -n1 | awk '{print $2}')
  entries=$(find "$corpus" -type f | wc -l)
  echo "$fuzzer: $runs ejecuciones en ${seconds} s, sin fallas; corpus de $entries entradas"
done
