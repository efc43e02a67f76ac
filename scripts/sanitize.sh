#!/usr/bin/env bash
# The second build folder, build-sanitize/: the core, the update client, their unit tests and
# the fuzzers built by clang under AddressSanitizer and UndefinedBehaviorSanitizer (any fault
# ends the program). The window and the page are not built there.
#   scripts/sanitize.sh          configures, builds and runs the unit tests there once
#   scripts/sanitize.sh build    only configures and builds (scripts/fuzz.sh uses it)
# Without optimisation and with line tables only, it builds fast; ccache makes rebuilds faster.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-sanitize
started=$SECONDS
cmake -S . -B "$dir" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_C_FLAGS_DEBUG=-O0 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -gline-tables-only" \
  -DQUELVO_SANITIZE=ON -DQUELVO_BUILD_FUZZERS=ON \
  -DQUELVO_BUILD_HOST=OFF -DQUELVO_BUILD_BENCH=OFF -DQUELVO_BUILD_SAFETY=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)"
echo "compilación con sanitizadores: $((SECONDS - started)) s"
[[ ${1:-} == build ]] && exit 0

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
started=$SECONDS
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
echo "pruebas con sanitizadores: $((SECONDS - started)) s"
