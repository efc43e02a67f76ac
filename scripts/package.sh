#!/usr/bin/env bash
# Builds Quelvo and its Debian package, build/package/quelvo_<version>_amd64.deb, which installs
# the program in /usr/bin with its desktop entry and icon. Install it with
#   sudo apt install ./build/package/quelvo_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
rm -rf build/package
cpack --config build/CPackConfig.cmake -B build/package >/dev/null
rm -rf build/package/_CPack_Packages
ls build/package/*.deb
