#!/usr/bin/env bash
# A template fill of a generated data file (default 5,000 cell definitions: 1,000 rows of a text,
# a right-aligned number, a date, a formatted number with a border and an Excel-syntax formula,
# plus a merged, coloured title) into a blank workbook with the real headless office. Prints the
# times; the data file, workbook and office profile live in a temporary folder removed at the end.
# Usage: bench/spreadsheet.sh [lines]   (TELVARAN_BUILD selects the build folder, default build/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"

lines="${1:-5000}"
bench="$TELVARAN_BUILD/bin/spreadsheet_bench"
[[ -x "$bench" ]] || { echo "no $bench; build the spreadsheet_bench target first" >&2; exit 1; }

work="$(mktemp -d /tmp/telvaran-spreadsheet-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/veri.txt" "$lines" <<'PY'
import sys
path, total = sys.argv[1], int(sys.argv[2])
out = ['1;A:E;1;Center;#FFFFFF;#1F4E78;Arial;1;14;S;"Hesap Listesi";#000000;Kalin;']
row = 3
while len(out) < total:
    d = 1 + row % 28
    cells = [
        f'1;A;{row};Left;;;;;;S;"Hesap {row}";',
        f'1;B;{row};Right;;;;;;S;{row * 7.25};',
        f'1;C;{row};;;;;;;T;{d:02d}.03.2024;',
        f'1;D;{row};;;;;;;S;{row * 3.5};#808080;Ince;"#,##0.00";',
        f'1;E;{row};;;;;;;S;"=ROUND(B{row}*1.2,2)";',
    ]
    out.extend(cells[: total - len(out)])
    row += 1
with open(path, "w", encoding="utf-8-sig") as f:
    f.write("\r\n".join(out) + "\r\n")
PY
echo "$(wc -l < "$work/veri.txt") lines in $work/veri.txt"
QT_QPA_PLATFORM=offscreen "$bench" "$work/veri.txt" "$work/sonuc.xls"
