#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the core's unit tests (also once under
# the sanitizers, in build-sanitize/), the tests on a temporary PostgreSQL server, the
# end-to-end tests on the real window, the practice's network in namespaces with its faults, and the
# measurements: the benchmarks' ratios, the real window's measurement scripts (which print their
# timings), the crash-safety figures and a short fuzzing run.
#
# With QUELVO_TEST_DAY ("2028-02-29 10:00:00", UTC) every stage runs with the computer's
# calendar moved to that moment (scripts/on_day.sh), but for the sanitized programs' two, the
# practice network's and the window's timings (see there); the build and the package do not.
#
# scripts/test.sh --quick is the engineer's own loop: the build, the style gates (clang-tidy only
# on what changed since main), the core's unit tests and the interface's; a few minutes on two
# cores. The whole command is for CI and before a change lands.
#
# Once the build stands, every stage runs whatever happened to the one before, under a time
# bound of its own, so one failing or hanging stage cannot hide the others; a failed stage says
# its name at once and again in the summary, and the command then exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case ${1:-} in
  --quick) quick=true ;;
  "") ;;
  *) echo "uso: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
test_started=$SECONDS
bash scripts/setup.sh
bash scripts/build.sh
# The Debian package, which an end-to-end test extracts and starts.
$quick || bash scripts/package.sh >/dev/null

export QUELVO_BIN="$PWD/build/src/host/quelvo"
passed=()
failed=()

# stage NAME MINUTES COMMAND [ARG...]: runs COMMAND (in its own process group, so a stage that
# runs out of time is stopped with all it started) and records how it ended.
stage() {
  local name=$1 minutes=$2
  shift 2
  echo "== $name"
  local started=$SECONDS status=0
  timeout --kill-after=30s "${minutes}m" "$@" || status=$?
  if ((status == 0)); then
    passed+=("$name")
  elif ((status == 124 || status == 137)); then
    echo "FALLÓ la etapa «$name»: no terminó en $minutes minutos"
    failed+=("$name (sin terminar en $minutes min)")
  else
    echo "FALLÓ la etapa «$name» (código $status)"
    failed+=("$name")
  fi
  echo "etapa «$name»: $((SECONDS - started)) s"
}

benchmarks() {
  local status=0 bench
  for bench in build/bench/*_bench; do
    [[ -x $bench ]] || continue
    echo "-- $(basename "$bench")"
    "$bench" --benchmark_min_time=0.05 || { echo "$(basename "$bench"): FALLÓ"; status=1; }
  done
  return "$status"
}
export -f benchmarks

# The core's and the interface's unit tests again on days that catch a calendar bound to the year
# it was written in: a new year's first days, a 29 February and a year's last week.
other_days() {
  set -o pipefail
  local status=0 day passed_line='^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed)'
  for day in "2028-01-02 13:00:00" "2028-02-29 13:00:00" "2029-12-28 13:00:00"; do
    echo "-- $day"
    QUELVO_TEST_DAY=$day scripts/on_day.sh ctest --test-dir build --output-on-failure \
      -j"$(nproc)" -LE server 2>&1 | grep -vE "$passed_line" || status=1
    QUELVO_TEST_DAY=$day scripts/on_day.sh bash -c 'cd web && node_modules/.bin/vitest run --reporter=dot' \
      || status=1
  done
  return "$status"
}
export -f other_days

summary() {
  echo "== Prueba completa: $((SECONDS - test_started)) s"
  echo "Etapas bien: ${#passed[@]}; etapas que fallaron: ${#failed[@]}"
  for name in "${failed[@]}"; do echo "  FALLÓ: $name"; done
  ((${#failed[@]} == 0))
}

if $quick; then
  stage "Comprobaciones de estilo (clang-tidy en lo cambiado)" 10 bash scripts/check_style.sh --changed
  stage "Pruebas del núcleo" 20 ctest --test-dir build --output-on-failure -j"$(nproc)" -LE server
  stage "Pruebas de la interfaz" 10 bash -c 'cd web && node_modules/.bin/vitest run --reporter=dot'
  summary
  exit
fi

stage "Comprobaciones de estilo" 20 bash scripts/check_style.sh
stage "Pruebas del núcleo" 20 scripts/on_day.sh ctest --test-dir build --output-on-failure \
  -j"$(nproc)" -LE server
# The same program on a shared PostgreSQL server: pg_virtualenv starts a temporary cluster on
# loopback in a folder of its own (-t: a cluster left by a stage cut short cannot block the next)
# (as its own user, root or not), runs the tests with PGHOST and the rest set, and
# drops the cluster at the end.
stage "Pruebas con un servidor PostgreSQL" 15 \
  pg_virtualenv -t scripts/on_day.sh ctest --test-dir build --output-on-failure -L server
# The sanitized programs keep the computer's day: libfaketime and AddressSanitizer both hook the
# clock before main, and under the two at once they hang at their start. The day-bound code runs
# on moved days in the stages before and after this one.
stage "Pruebas del núcleo y del actualizador con AddressSanitizer y UndefinedBehaviorSanitizer" 35 \
  bash scripts/sanitize.sh
stage "Pruebas de la interfaz" 10 scripts/on_day.sh bash -c 'cd web && node_modules/.bin/vitest run'
stage "Pruebas del núcleo y de la interfaz en otros días del calendario" 15 bash -c other_days
stage "Pruebas de punta a punta" 45 scripts/on_day.sh bash tests/e2e/run.sh
# The windows on one server need one: their own temporary cluster (skipped above without it).
stage "Punta a punta con un servidor PostgreSQL" 15 pg_virtualenv -t scripts/on_day.sh bash tests/e2e/run.sh \
  server.test.mjs server_front_desk.test.mjs
# A practice's network in namespaces of its own, with windows, a server and the faults of a real
# network (drops by nftables, delay by a wirefilter); it cleans up all it made.
stage "Red del consultorio con cortes y demoras" 10 bash tests/e2e/net/run.sh
echo "-- (una corrida larga de cortes: scripts/crash_test.sh)"
stage "Cortes con SIGKILL mientras se escribe" 10 scripts/on_day.sh build/tests/safety/crash_check --kills 300
echo "-- (una corrida larga de fuzzing: scripts/fuzz.sh)"
# Sanitized too, so on the computer's day as well.
stage "Fuzzing, 20 s por programa" 15 bash scripts/fuzz.sh 20
stage "Benchmarks" 20 scripts/on_day.sh bash -c benchmarks
stage "Benchmark con un servidor PostgreSQL" 10 pg_virtualenv -t scripts/on_day.sh build/bench/server_bench
# The window's timings keep the computer's day: under libfaketime the window runs several times
# slower, and its figures (and the waits of the history scripts) would measure that instead.
stage "Mediciones de la ventana" 20 bash tests/e2e/measure.sh

summary
