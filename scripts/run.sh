#!/usr/bin/env bash
# Installs what is missing, builds, and opens Quelvo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [[ ! -x build/src/host/quelvo ]]; then
  echo "Quelvo está construido (núcleo y pruebas); la ventana todavía no existe en esta versión."
  exit 0
fi
exec build/src/host/quelvo "$@"
