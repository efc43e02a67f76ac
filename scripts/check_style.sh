#!/usr/bin/env bash
# The style gates, each failing with the file and line it is about:
#   - clang-format: every C++ file of src/, tests/ and bench/ as .clang-format writes it;
#   - clang-tidy: .clang-tidy's checks quiet on the sources of src/ that build/ compiles
#     (build/compile_commands.json, so after scripts/build.sh);
#   - ESLint with typescript-eslint on web/ (web/eslint.config.js).
# The build itself already stops on a compiler warning in our code (QUELVO_WERROR).
#   scripts/check_style.sh           every file
#   scripts/check_style.sh --changed clang-tidy only on the sources changed since main (the
#                                    engineer's loop; the other two gates are fast anyway)
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

echo "-- clang-format"
mapfile -t cpp < <(git ls-files 'src/**.cc' 'src/**.h' 'src/**.cpp' 'tests/**.cc' 'tests/**.h' \
  'bench/**.cc' 'bench/**.h')
if ! clang-format --dry-run --Werror "${cpp[@]}"; then
  echo "clang-format: los archivos de arriba no siguen .clang-format (clang-format -i ARCHIVO)"
  status=1
fi

echo "-- clang-tidy"
if [[ ! -f build/compile_commands.json ]]; then
  echo "clang-tidy: falta build/compile_commands.json; corré antes scripts/build.sh"
  exit 1
fi
# The sources of src/ that this build compiles (the Windows installer, for one, is not built here).
mapfile -t built < <(python3 -c '
import json, os, sys
root = os.getcwd() + "/src/"
files = sorted({e["file"] for e in json.load(open("build/compile_commands.json"))
                if e["file"].startswith(root)})
print("\n".join(files))')
if [[ ${1:-} == --changed ]]; then
  base=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)
  mapfile -t changed < <({ git diff --name-only "$base"; git ls-files --others --exclude-standard; } |
    sed "s|^|$PWD/|" | sort -u)
  mapfile -t built < <(comm -12 <(printf '%s\n' "${built[@]}") <(printf '%s\n' "${changed[@]}"))
fi
if ((${#built[@]})); then
  findings=$(printf '%s\n' "${built[@]}" |
    xargs -P "$(nproc)" -n 4 clang-tidy -p build --quiet 2>/dev/null | grep -E '(warning|error):' |
    sort -u || true)
  if [[ -n $findings ]]; then
    echo "$findings"
    echo "clang-tidy: $(wc -l <<<"$findings") avisos en src/ (.clang-tidy)"
    status=1
  fi
fi

echo "-- ESLint"
if ! (cd web && node_modules/.bin/eslint --max-warnings=0 .); then
  echo "ESLint: los avisos de arriba, en web/"
  status=1
fi
exit "$status"
