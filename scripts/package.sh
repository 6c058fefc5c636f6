#!/usr/bin/env bash
# Builds the two programs and makes the Debian package telvaran_<version>_amd64.deb in the build
# folder (build/ unless TELVARAN_BUILD says otherwise):
#   package.sh [--debug] [CMake arguments...]     (configured as by build.sh; stripped in the package)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
configure_build "$@"
cmake --build "$TELVARAN_BUILD" -j "$(nproc)" --target Telvaran Ravelkin
cd "$TELVARAN_BUILD"
cpack -G DEB
ls "$TELVARAN_BUILD"/telvaran_*_amd64.deb
