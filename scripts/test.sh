#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the core's unit tests, the end-to-end
# tests on the real window, and the benchmarks (which print their ratios).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

echo "== Pruebas del núcleo"
ctest --test-dir build --output-on-failure -j"$(nproc)"

if [[ -x build/src/host/quelvo && -f tests/e2e/package.json ]]; then
  echo "== Pruebas de punta a punta"
  bash tests/e2e/run.sh
fi

echo "== Mediciones"
for bench in build/bench/*_bench; do
  [[ -x $bench ]] || continue
  echo "-- $(basename "$bench")"
  "$bench" --benchmark_min_time=0.05
done
