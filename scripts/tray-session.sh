# A screen for the tray program without a desktop: Xvfb with Debian's small tray host trayer.
# Sourced, not run (after env.sh). Callers keep the started processes in the array `pids` and end
# them on exit.
#   need_packages <package>...   installs what is missing (root; a no-op when all are there)
#   start_tray_session           starts Xvfb and trayer, exports DISPLAY and QT_QPA_PLATFORM=xcb

need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
  fi
}

start_tray_session() {
  local display=":$((90 + RANDOM % 9))"
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
  pids+=($!)
  export DISPLAY="$display" QT_QPA_PLATFORM=xcb
  sleep 1
  trayer --edge bottom --align right --widthtype pixel --width 120 --height 32 --transparent false &
  pids+=($!)
  sleep 1
}
