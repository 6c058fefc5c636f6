#!/usr/bin/env bash
# Screenshot of a filled workbook shown by "SablonDoldur" with Goruntule=On: the tray program's
# runner ("-X") executes a command file under Xvfb, the office opens the workbook visible and
# maximised and stays open after the runner ends; the screen is saved as spreadsheet-filled.png.
# Usage: spreadsheet-screenshot.sh [output folder]   (default build/screenshots)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
out="${1:-$TELVARAN_BUILD/screenshots}"
[ -x "$TELVARAN_BUILD/bin/Telvaran" ] || { echo "no $TELVARAN_BUILD/bin/Telvaran; build it first" >&2; exit 1; }
for tool in Xvfb xwd convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (xvfb, x11-apps, imagemagick)" >&2; exit 1; }
done

work="$(mktemp -d /tmp/telvaran-spreadsheet-shot.XXXXXX)"
pids=()
cleanup() {
  # The office left open for the user runs on this run's own profile: end exactly its processes.
  for proc in /proc/[0-9]*; do
    if tr '\0' '\n' < "$proc/cmdline" 2>/dev/null | grep -qF "UserInstallation=file://$work/"; then
      kill "${proc#/proc/}" 2>/dev/null || true
    fi
  done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 1
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$out" "$work/run" "$work/config" "$work/cache" "$work/registry"
chmod 700 "$work/run"
"$TELVARAN_ROOT/scripts/prepare-appdir.sh" "$work/app"
export TELVARAN_APPDIR="$work/app" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache" TELVARAN_REGISTRY_DIR="$work/registry" TELVARAN_NOTIFY_LOG="$work/notify.log"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
zent="$work/app/drive_c/Zent"

# A small statement: merged coloured title, header row, rows with dates, numbers and formulas.
/usr/bin/python3 - "$zent/mizan.txt" <<'PY'
import sys
rows = [("100", "Kasa", "02.01.2024", 15250.75), ("102", "Bankalar", "05.01.2024", 248900.10),
        ("120", "Alıcılar", "12.01.2024", 73420.00), ("153", "Ticari Mallar", "19.01.2024", 112600.45),
        ("320", "Satıcılar", "26.01.2024", -98455.30), ("600", "Yurtiçi Satışlar", "31.01.2024", -301716.00)]
out = ['1;A:E;1;Center;#FFFFFF;#1F4E78;Arial;1;16;S;"Geçici Mizan - Ocak 2024";#000000;Kalin;']
for col, title in zip("ABCDE", ["Hesap", "Hesap Adı", "Tarih", "Tutar", "KDV (%20)"]):
    out.append(f'1;{col};3;Center;#000000;#DDEBF7;Arial;1;11;S;"{title}";#000000;Ince;')
for i, (code, name, date, amount) in enumerate(rows, start=4):
    out += [f'1;A;{i};Left;;;;;;S;"{code}";#808080;Ince;',
            f'1;B;{i};Left;;;;;;S;"{name}";#808080;Ince;',
            f'1;C;{i};Center;;;;;;T;{date};#808080;Ince;"dd.mm.yyyy"',
            f'1;D;{i};Right;;;;;;S;{amount};#808080;Ince;"#,##0.00"',
            f'1;E;{i};Right;;;;;;S;"=ROUND(D{i}*0.2,2)";#808080;Ince;"#,##0.00"']
last = 3 + len(rows)
out += [f'1;A:C;{last + 1};Right;#000000;#FFF2CC;Arial;1;11;S;"Toplam";#000000;Kalin;',
        f'1;D;{last + 1};Right;#C00000;#FFF2CC;Arial;1;11;S;"=SUM(D4:D{last})";#000000;Kalin;"#,##0.00"',
        f'1;E;{last + 1};Right;#C00000;#FFF2CC;Arial;1;11;S;"=SUM(E4:E{last})";#000000;Kalin;"#,##0.00"']
with open(sys.argv[1], "w", encoding="utf-8-sig") as f:
    f.write("\r\n".join(out) + "\r\n")
PY
printf '[SablonDoldur]\r\nKaynakDosya=C:\\Zent\\mizan.txt\r\nKayitDosya=C:\\Zent\\Cikti\\mizan.xls\r\nGoruntule=On\r\nYonlendirme=Yatay\r\nBaslikTekrar=3\r\nBaslikOrta=Geçici Mizan\r\nDipNotSag=Sayfa &P / &N\r\n' \
  > "$zent/Ravelkin.001"

display=":$((60 + RANDOM % 9))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
pids+=($!)
export DISPLAY="$display" QT_QPA_PLATFORM=xcb
sleep 1
timeout 180 "$TELVARAN_BUILD/bin/Telvaran" -X 001 'C:\Zent'
ls -l "$zent/Cikti/mizan.xls"
sleep 4
xwd -root -display "$display" | convert xwd:- "$out/spreadsheet-filled.png"
echo "$out/spreadsheet-filled.png"
