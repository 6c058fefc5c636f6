#!/usr/bin/env bash
# Prepares a program folder for the tray program on the embedded default configuration:
#   prepare-appdir.sh <folder>
# Drive C: is a folder beside it holding empty Zent and ZentBri folders; existing files are kept.
# The default files come from the repository, or from TELVARAN_DEFAULTS_DIR (Telvaran.Conf,
# Telvaran.Tpl and VendorSchema.sql in one folder, as the package installs them).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
defaults="${TELVARAN_DEFAULTS_DIR:-}"
default_conf="${defaults:-$root/config}/Telvaran.Conf"
default_tpl="${defaults:-$root/config}/Telvaran.Tpl"
vendor_schema="${defaults:-$root/src/vendorlink/sql}/VendorSchema.sql"
appdir="$1"
drive_c="$appdir/drive_c"
mkdir -p "$appdir" "$drive_c/Zent" "$drive_c/ZentBri"
# The sample office of the demo database: customer number 1234.
[ -e "$drive_c/Zent/Lisans.Set" ] || printf '1234\r\n' > "$drive_c/Zent/Lisans.Set"
# Updates of the demo are signed with a test key of this folder: its private half stays in
# update-signing.pem (mode 0600) and signs a test package as
#   openssl pkeyutl -sign -rawin -inkey update-signing.pem -in ZentXyz.ZIP -out ZentXyz.ZIP.sig
# and Telvaran.Conf gets the public half (base64 of the raw 32 bytes, the end of its DER form).
if [ ! -e "$appdir/Telvaran.Conf" ]; then
  if [ ! -e "$appdir/update-signing.pem" ]; then
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$appdir/update-signing.pem")
  fi
  update_key="$(openssl pkey -in "$appdir/update-signing.pem" -pubout -outform DER | tail -c 32 | base64 -w0)"
  sed "s|^UpdateKey=.*|UpdateKey=$update_key|" "$default_conf" > "$appdir/Telvaran.Conf.new"
  chmod 0640 "$appdir/Telvaran.Conf.new"
  mv "$appdir/Telvaran.Conf.new" "$appdir/Telvaran.Conf"
fi
# The HTML template of the support e-mail.
[ -e "$appdir/Telvaran.Tpl" ] || cp "$default_tpl" "$appdir/Telvaran.Tpl"
if [ ! -e "$appdir/Telvaran.Drives" ]; then
  printf '[Drives]\nC=%s\nZ=/\n' "$drive_c" > "$appdir/Telvaran.Drives"
fi
# Terminal 001, configured, so the program goes straight to the tray; no start-at-logon entry;
# news checked every minute so the sample news shows up soon.
if [ ! -e "$appdir/Telvaran.001" ]; then
  printf '[Settings]\r\nStartWithOS=0\r\nMinutes=1\r\nSourceDriveZent=C:\\\r\nSourceDriveZentBri=C:\\\r\nDestinationDrive=C:\\\r\n' \
    > "$appdir/Telvaran.001"
fi
# The vendor's notification database on the embedded default: SQLite, made from the schema script
# with its sample rows, so a news balloon and the release notes show up. An existing one is kept;
# an empty one (SQLite makes it when the program opened a missing file) is made again.
if [ ! -s "$appdir/Telvaran.db" ]; then
  rm -f "$appdir/Telvaran.db.new"
  sqlite3 "$appdir/Telvaran.db.new" < "$vendor_schema"
  mv "$appdir/Telvaran.db.new" "$appdir/Telvaran.db"
fi
# The demo's own registry hive: the vendor registers a workstation only with a support-module id.
mkdir -p "$appdir/registry"
chmod 700 "$appdir/registry"
if [ ! -e "$appdir/registry/HKLM.reg" ]; then
  printf '; Telvaran registry hive (UTF-8; %%XX escapes)\n\n[\\SoftWare\\TeamViewer\\Version6]\n"ClientId"=dword:075bcd15\n' \
    > "$appdir/registry/HKLM.reg"
  chmod 600 "$appdir/registry/HKLM.reg"
fi
