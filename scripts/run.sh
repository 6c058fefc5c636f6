#!/usr/bin/env bash
# Installs what is needed, builds and starts the resident tray program on the embedded default
# configuration, in a program folder under the user's data folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$TELVARAN_ROOT/scripts/install-deps.sh"
"$TELVARAN_ROOT/scripts/build.sh"
export TELVARAN_APPDIR="${TELVARAN_APPDIR:-${XDG_DATA_HOME:-$HOME/.local/share}/telvaran}"
"$TELVARAN_ROOT/scripts/prepare-appdir.sh" "$TELVARAN_APPDIR"
export TELVARAN_REGISTRY_DIR="${TELVARAN_REGISTRY_DIR:-$TELVARAN_APPDIR/registry}"
# The terminal number of this workstation, unless the session names one.
export Zent="${Zent:-001}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Masaüstü bulunamadı: Telvaran ekransız çalışıyor (balonlar ve iletiler: $TELVARAN_APPDIR/notify.log)."
  echo "Görmek için: bildirim alanı olan bir masaüstünde çalıştırın ya da scripts/screenshot.sh ile"
  echo "Xvfb ve trayer altında ekran görüntüsü alın."
  export QT_QPA_PLATFORM=offscreen
  export TELVARAN_NOTIFY_LOG="${TELVARAN_NOTIFY_LOG:-$TELVARAN_APPDIR/notify.log}"
  # Nobody can answer a dialog on a session without a screen: each takes its default button.
  export TELVARAN_DIALOGS="${TELVARAN_DIALOGS:-default}"
fi
"$TELVARAN_BUILD/bin/Telvaran" --version
exec "$TELVARAN_BUILD/bin/Telvaran"
