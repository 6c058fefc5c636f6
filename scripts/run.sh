#!/usr/bin/env bash
# Installs what is needed, builds and starts the tray program on the embedded default configuration.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$TELVARAN_ROOT/scripts/install-deps.sh"
"$TELVARAN_ROOT/scripts/build.sh"
export TELVARAN_APPDIR="${TELVARAN_APPDIR:-$TELVARAN_ROOT/build/appdir}"
mkdir -p "$TELVARAN_APPDIR"
# The embedded default configuration, copied once; later edits of the copy are kept.
if [ ! -e "$TELVARAN_APPDIR/Telvaran.Conf" ]; then
  install -m 0640 "$TELVARAN_ROOT/config/Telvaran.Conf" "$TELVARAN_APPDIR/Telvaran.Conf"
fi
exec "$TELVARAN_BUILD/bin/Telvaran" "$@"
