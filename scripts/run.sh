#!/usr/bin/env bash
# Installs what is missing, builds, and opens Quelvo. Arguments go to the program (for example
# --demo for the demonstration practice, or --data-dir DIR), except `--debug-port N`, which
# opens the web view's remote-debugging port on 127.0.0.1:N (see scripts/open_window.sh). On a
# machine without a display the window opens inside Xvfb, and that port is how to see it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec bash scripts/open_window.sh "$@"
