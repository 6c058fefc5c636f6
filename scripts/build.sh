#!/usr/bin/env bash
# Configures and builds everything into build/ (executables in build/bin/).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cmake -S "$TELVARAN_ROOT" -B "$TELVARAN_BUILD" -G Ninja "$@"
cmake --build "$TELVARAN_BUILD" -j "$(nproc)"
