#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: root gerekli (apt-get)" >&2
  exit 1
fi
packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libqt6sql6-psql
  libgl-dev
  libx11-dev libxtst-dev
  libssl-dev openssl libcups2-dev cups-daemon
  libzip-dev zip
  libgtest-dev libgmock-dev libbenchmark-dev
  hyperfine xvfb xauth libfaketime
  python3
  libreoffice-calc libreoffice-dev
  libcurl4-openssl-dev python3-pyftpdlib python3-openssl python3-aiosmtpd
  sqlite3 postgresql tdsodbc unixodbc
  libxml2-dev libfreexl-dev
  libcanberra-dev sound-theme-freedesktop
  chromium chromium-driver iproute2
  dpkg-dev
  clang-14 libclang-rt-14-dev llvm-14
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -q
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi
