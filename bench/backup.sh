#!/usr/bin/env bash
# The backup archiver against Info-ZIP's "zip -r -6" on one mixed tree of about 1 GB: text-like
# files that compress well, random files that do not (some named .jpg and .zip, which the backups
# store), in nested folders. Prints wall and CPU time, speed, archive size and the time ratio.
# The tree and both archives live in a temporary folder under /tmp that is removed at the end.
# Usage: bench/backup.sh [size-MB]   (default 1000; TELVARAN_BUILD selects the build folder, default build/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"

size_mb="${1:-1000}"
bench="$TELVARAN_BUILD/bin/backup_bench"
[[ -x "$bench" ]] || { echo "no $bench; build the backup_bench target first" >&2; exit 1; }
command -v zip >/dev/null || { echo "zip is not installed (scripts/install-deps.sh)" >&2; exit 1; }

work="$(mktemp -d /tmp/telvaran-backup-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

echo "generating a ${size_mb} MB tree in $work ..."
/usr/bin/python3 - "$work/Zent" "$size_mb" <<'PY'
import os, random, sys

root, size_mb = sys.argv[1], int(sys.argv[2])
rng = random.Random(2024)
MiB = 1 << 20

# Word-salad text with numbers, like ledgers and exports; each text file is a slice of one block.
words = ["fatura", "tutar", "kdv", "hesap", "borc", "alacak", "tarih", "musteri", "stok", "kasa",
         "banka", "cari", "fis", "yevmiye", "defter", "bakiye", "odeme", "tahsilat", "iade", "gider"]
parts, length = [], 0
while length < 24 * MiB:
    line = ";".join([rng.choice(words), str(rng.randint(1, 99999)), f"{rng.random() * 10000:.2f}",
                     f"2024-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}", rng.choice(words)]) + "\r\n"
    parts.append(line)
    length += len(line)
text = "".join(parts).encode()

def put(name, data):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)

def text_file(name, size):
    start = rng.randrange(0, len(text) - size)
    put(name, text[start:start + size])

# Shares of the size: 62 % text (small XML-like, CSV, logs), 38 % random (.bin, .jpg, .zip).
budget = size_mb * MiB
small = int(budget * 0.04) // (16 * 1024)
for i in range(small):
    text_file(f"Sirket{i % 20:02d}/Belgeler/belge{i:05d}.xml", 16 * 1024)
for i in range(int(budget * 0.52) // (4 * MiB)):
    text_file(f"Sirket{i % 20:02d}/Veri/kayit{i:04d}.csv", 4 * MiB)
for i in range(int(budget * 0.06) // (8 * MiB)):
    text_file(f"Log/gunluk{i:02d}.log", 8 * MiB)
random_files = int(budget * 0.38) // (5 * MiB)
for i in range(random_files):
    ext = ("jpg", "jpg", "jpg", "bin", "bin", "zip")[i % 6]
    put(f"Sirket{i % 20:02d}/Ekler/ek{i:04d}.{ext}", rng.randbytes(5 * MiB))
PY
input_bytes="$(du -sb --apparent-size "$work/Zent" | cut -f1)"
files="$(find "$work/Zent" -type f | wc -l)"
sync
echo "tree: $files files, $input_bytes bytes"

# Runs one tool; prints its line and leaves its wall time in $wall.
measure() {
    local label="$1" archive="$2"
    shift 2
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null
    read -r wall user sys <"$work/time"
    local out
    out="$(stat -c %s "$archive")"
    LC_ALL=C awk -v l="$label" -v w="$wall" -v u="$user" -v s="$sys" -v i="$input_bytes" -v o="$out" 'BEGIN {
        printf "%-34s wall %7.2f s  cpu %7.2f s  %6.1f MB/s  archive %11d bytes  size ratio %5.1f %%\n",
               l, w, u + s, i / 1e6 / w, o, 100 * o / i }'
}

measure "backup archiver (libzip, level 6)" "$work/ours.ZIP" "$bench" "$work/ours.ZIP" "$work/Zent"
ours="$wall"
measure "zip -r -6 (Info-ZIP 3.0)" "$work/zip.zip" bash -c 'cd "$1" && zip -r -q -6 "$2" Zent' _ "$work" "$work/zip.zip"
theirs="$wall"
LC_ALL=C awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "time ratio archiver / zip: %.2f\n", a / b }'
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
