#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, run and package (cpack -G DEB needs
# dpkg-dev and file to find the packages of the libraries the programs link).
# Idempotent: safe to run again; apt-get skips what is already installed.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The Firebird server package asks for a SYSDBA password on first install; preseed
# the default that the program's settings file also assumes (see config/vorlan.ini).
echo "firebird3.0-server shared/firebird/sysdba_password/first_install password masterkey" \
  | $SUDO debconf-set-selections 2>/dev/null || true

if ! ls /var/lib/apt/lists/*_Packages* >/dev/null 2>&1; then
  $SUDO apt-get update -qq
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y -qq --no-install-recommends build-essential dpkg-dev file cmake ninja-build ccache pkg-config git ca-certificates firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-server firebird3.0-utils qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-declarative-dev qt6-svg-dev qt6-image-formats-plugins qt6-translations-l10n libqt6svg6 libgl-dev libzint-dev libqrencode-dev libxlsxwriter-dev zlib1g-dev libgtest-dev libgmock-dev googletest libbenchmark-dev fonts-dejavu-core xvfb xauth x11-utils imagemagick poppler-utils zbar-tools libzbar-dev clang libclang-rt-14-dev util-linux procps python3 python3-openpyxl clang-format clang-tidy >/dev/null
