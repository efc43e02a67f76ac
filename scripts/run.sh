#!/usr/bin/env bash
# Installs what is missing, builds, and opens Quelvo. Arguments go to the program (for example
# --demo for the demonstration practice, or --data-dir DIR). On a machine without a display the
# window opens inside Xvfb and can be seen and used from a Chromium-based browser through the web
# view's remote-debugging port (QUELVO_DEBUG_PORT, 9222 unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

quelvo=build/src/host/quelvo
# Chromium refuses to run its sandbox as root.
if [[ $(id -u) -eq 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  exec "$quelvo" "$@"
fi

port=${QUELVO_DEBUG_PORT:-9222}
echo "No hay pantalla en esta máquina (DISPLAY está vacía): Quelvo se abre dentro de Xvfb."
source scripts/xvfb.sh
start_xvfb
export QTWEBENGINE_REMOTE_DEBUGGING=$port
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
echo "Para ver y usar la ventana, abrí http://127.0.0.1:$port en un navegador basado en"
echo "Chromium (Chrome, Chromium, Edge) y elegí la página «Quelvo». Ctrl+C cierra Quelvo."
"$quelvo" "$@" &
quelvo_pid=$!
trap 'kill -TERM "$quelvo_pid" 2>/dev/null || true' INT TERM
status=0
wait "$quelvo_pid" || status=$?
# A signal interrupts the first wait; the second one lets Quelvo finish closing.
wait "$quelvo_pid" 2>/dev/null || true
exit "$status"
