#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$TELVARAN_ROOT/scripts/install-deps.sh"
"$TELVARAN_ROOT/scripts/build.sh"
cd "$TELVARAN_BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 300
