#!/usr/bin/env bash
# Opens a built Quelvo (QUELVO_BIN, build/src/host/quelvo unless set); scripts/run.sh calls it
# after building. Arguments go to the program, except `--debug-port N`, which opens the web
# view's remote-debugging port on 127.0.0.1:N. Whoever reaches that port drives the whole
# program on the practice's data, so it opens only when asked, and never off this machine. On a
# machine without a display the window opens inside Xvfb; it can then be seen and used only
# through that port.
set -euo pipefail
cd "$(dirname "$0")/.."

quelvo=${QUELVO_BIN:-build/src/host/quelvo}
port=
asked=
args=()
while (($#)); do
  case $1 in
    --debug-port) asked=1; port=${2:-}; shift $(($# > 1 ? 2 : 1)) ;;
    --debug-port=*) asked=1; port=${1#--debug-port=}; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
if [[ -n $asked ]] && ! [[ $port =~ ^[1-9][0-9]{0,4}$ && $port -le 65535 ]]; then
  echo "--debug-port necesita un número de puerto entre 1 y 65535." >&2
  exit 2
fi

# Only this script's option opens the port, whatever the environment held.
unset QTWEBENGINE_REMOTE_DEBUGGING
if [[ -n $port ]]; then
  export QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$port
fi
# Chromium refuses to run its sandbox as root.
if [[ $(id -u) -eq 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  exec "$quelvo" "${args[@]}"
fi

echo "No hay pantalla en esta máquina (DISPLAY está vacía): Quelvo se abre dentro de Xvfb."
source scripts/xvfb.sh
start_xvfb
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
if [[ -n $port ]]; then
  echo "Para ver y usar la ventana, abrí http://127.0.0.1:$port en un navegador basado en"
  echo "Chromium (Chrome, Chromium, Edge) de esta máquina y elegí la página «Quelvo»."
else
  echo "Sin --debug-port la ventana no se ve; para verla desde un navegador de esta máquina,"
  echo "volvé a abrirlo con --debug-port 9222 (solo se abre en 127.0.0.1)."
fi
echo "Ctrl+C cierra Quelvo."
"$quelvo" "${args[@]}" &
quelvo_pid=$!
trap 'kill -TERM "$quelvo_pid" 2>/dev/null || true' INT TERM
status=0
wait "$quelvo_pid" || status=$?
# A signal interrupts the first wait; the second one lets Quelvo finish closing.
wait "$quelvo_pid" 2>/dev/null || true
exit "$status"
