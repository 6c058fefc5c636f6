#!/usr/bin/env bash
# Takes screenshots of the tray menu and of the wait window under Xvfb with the small tray host
# trayer: screenshot.sh [output folder] (default build/screenshots).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
out="${1:-$TELVARAN_BUILD/screenshots}"
source "$TELVARAN_ROOT/scripts/tray-session.sh"
need_packages xvfb xauth trayer x11-apps imagemagick xdotool
[ -x "$TELVARAN_BUILD/bin/Telvaran" ] || "$TELVARAN_ROOT/scripts/build.sh"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$out" "$work/run" "$work/config" "$work/registry"
chmod 700 "$work/run"
"$TELVARAN_ROOT/scripts/prepare-appdir.sh" "$work/app"
export TELVARAN_APPDIR="$work/app" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
export TELVARAN_REGISTRY_DIR="$work/registry" TELVARAN_NOTIFY_LOG="$work/notify.log" Zent=001

start_tray_session
"$TELVARAN_BUILD/bin/Telvaran" &
pids+=($!)
for _ in $(seq 100); do
  grep -q "uygulaması çalışıyor" "$work/notify.log" 2>/dev/null && break
  sleep 0.1
done
sleep 2

shot() { xwd -root -display "$DISPLAY" | convert xwd:- "$out/$1"; echo "$out/$1"; }
# The tray icon sits at the right end of trayer's bar.
xdotool mousemove 1010 752 click 3
sleep 1
shot tray-menu.png
xdotool key Escape
sleep 0.5
/usr/bin/python3 "$TELVARAN_ROOT/scripts/send-message.py" 1 "Lütfen bekleyiniz..." "Zent yedeği oluşturuluyor..." >/dev/null
/usr/bin/python3 "$TELVARAN_ROOT/scripts/send-message.py" 5 "" "" 0 200 >/dev/null
/usr/bin/python3 "$TELVARAN_ROOT/scripts/send-message.py" 4 "" "" 90 0 >/dev/null
sleep 1
shot wait-window.png
/usr/bin/python3 "$TELVARAN_ROOT/scripts/send-message.py" 0 >/dev/null || true
