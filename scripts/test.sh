#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the core's unit tests (also once under
# the sanitizers, in build-sanitize/), the end-to-end tests on the real window, and the
# measurements: the benchmarks' ratios, the real window's measurement scripts (which print their
# timings), the crash-safety figures and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
test_started=$SECONDS
bash scripts/setup.sh
bash scripts/build.sh
# The Debian package, which an end-to-end test extracts and starts.
bash scripts/package.sh >/dev/null

echo "== Pruebas del núcleo"
ctest --test-dir build --output-on-failure -j"$(nproc)"

echo "== Pruebas del núcleo y del actualizador con AddressSanitizer y UndefinedBehaviorSanitizer"
stage_started=$SECONDS
bash scripts/sanitize.sh
echo "etapa con sanitizadores: $((SECONDS - stage_started)) s"

echo "== Pruebas de la interfaz"
(cd web && QUELVO_BIN="$PWD/../build/src/host/quelvo" node_modules/.bin/vitest run)

echo "== Pruebas de punta a punta"
QUELVO_BIN="$PWD/build/src/host/quelvo" bash tests/e2e/run.sh

echo "== Mediciones"
echo "-- cortes con SIGKILL mientras se escribe (una corrida larga: scripts/crash_test.sh)"
build/tests/safety/crash_check --kills 300
echo "-- fuzzing, 20 s por programa (una corrida larga: scripts/fuzz.sh)"
stage_started=$SECONDS
bash scripts/fuzz.sh 20
echo "etapa de fuzzing: $((SECONDS - stage_started)) s"
for bench in build/bench/*_bench; do
  [[ -x $bench ]] || continue
  echo "-- $(basename "$bench")"
  "$bench" --benchmark_min_time=0.05
done
QUELVO_BIN="$PWD/build/src/host/quelvo" bash tests/e2e/measure.sh
echo "== Prueba completa: $((SECONDS - test_started)) s"
