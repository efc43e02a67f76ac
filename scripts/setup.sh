#!/usr/bin/env bash
# Installs what building and testing Quelvo needs on Debian 12, and nothing twice:
# apt-get update runs only when a package is missing, npm only when the lock file changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config ninja-build
  libsqlite3-dev sqlite3 libicu-dev libsimdjson-dev libsodium-dev
  # patients' phones read by Argentina's numbering plan; Qt's own dialogs in Spanish
  libphonenumber-dev qt6-translations-l10n
  # the reports' spreadsheets (.xlsx), and the tests that read them back (openpyxl)
  libxlsxwriter-dev python3-openpyxl
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev
  libqt6webenginecore6-bin libqt6svg6 libgl1-mesa-dev
  xvfb xauth fonts-noto-color-emoji
  nodejs npm ccache
  # the style gates (scripts/check_style.sh)
  clang-format clang-tidy
  # updates: the update tests' signatures and certificates, the e2e tests' file dialogs, and
  # the Debian package (dpkg-shlibdeps finds its library dependencies)
  minisign openssl xdotool dpkg-dev
  # the printed day's sheet: the e2e test reads its PDF back (pdftotext, pdfinfo, pdftoppm)
  poppler-utils
  # several computers: the PostgreSQL client library, and the server the tests start in a
  # temporary cluster (pg_virtualenv); OpenSSL reads the server's certificate to be accepted
  libpq-dev postgresql libssl-dev
  # the practice network test: packet drops inside network namespaces, and a delaying link
  # (vde switches joined by a wirefilter; this kernel has no netem)
  nftables vde2 iproute2
  # The sanitizer build and the fuzzers: clang with its sanitizer and libFuzzer runtimes.
  clang libclang-rt-14-dev
  # the tests' runs on another day of the calendar (faketime around a stage)
  faketime
)

missing=()
for p in "${packages[@]}"; do
  # nodejs/npm may come from elsewhere (NodeSource); a working node is enough.
  if [[ $p == nodejs || $p == npm ]] && command -v "${p/nodejs/node}" >/dev/null 2>&1; then
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Instalando: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The interface's npm packages, from the lock file, only when it changed since the last install.
for dir in web tests/e2e; do
  if [[ -f $dir/package-lock.json ]]; then
    stamp=$dir/node_modules/.quelvo-lock
    if [[ ! -f $stamp ]] || ! cmp -s "$dir/package-lock.json" "$stamp"; then
      (cd "$dir" && npm ci --no-audit --no-fund)
      cp "$dir/package-lock.json" "$stamp"
    fi
  fi
done
