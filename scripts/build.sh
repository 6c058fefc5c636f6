#!/usr/bin/env bash
# Configures and builds everything into build/ (executables in build/bin/):
#   build.sh [--debug] [CMake arguments...]
# Optimised with debug information (RelWithDebInfo) unless --debug or TELVARAN_BUILD_TYPE=Debug.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
configure_build "$@"
cmake --build "$TELVARAN_BUILD" -j "$(nproc)"
