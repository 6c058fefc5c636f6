#!/usr/bin/env bash
# Prepares a program folder for the tray program on the embedded default configuration:
#   prepare-appdir.sh <folder>
# Drive C: is a folder beside it holding empty Zent and ZentBri folders; existing files are kept.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
appdir="$1"
drive_c="$appdir/drive_c"
mkdir -p "$appdir" "$drive_c/Zent" "$drive_c/ZentBri"
if [ ! -e "$appdir/Telvaran.Conf" ]; then
  install -m 0640 "$root/config/Telvaran.Conf" "$appdir/Telvaran.Conf"
fi
if [ ! -e "$appdir/Telvaran.Drives" ]; then
  printf '[Drives]\nC=%s\nZ=/\n' "$drive_c" > "$appdir/Telvaran.Drives"
fi
# Terminal 001, configured, so the program goes straight to the tray; no start-at-logon entry.
if [ ! -e "$appdir/Telvaran.001" ]; then
  printf '[Settings]\r\nStartWithOS=0\r\nMinutes=180\r\nSourceDriveZent=C:\\\r\nSourceDriveZentBri=C:\\\r\nDestinationDrive=C:\\\r\n' \
    > "$appdir/Telvaran.001"
fi
# The vendor's notification database on the embedded default: SQLite, made from the schema script
# with its sample rows, so a news balloon and the release notes show up. An existing one is kept;
# an empty one (SQLite makes it when the program opened a missing file) is made again.
if [ ! -s "$appdir/Telvaran.db" ]; then
  rm -f "$appdir/Telvaran.db.new"
  sqlite3 "$appdir/Telvaran.db.new" < "$root/src/vendor/sql/VendorSchema.sql"
  mv "$appdir/Telvaran.db.new" "$appdir/Telvaran.db"
fi
