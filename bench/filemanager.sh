#!/usr/bin/env bash
# The file manager's search over a declaration store of many files against `find` walking the
# same tree, in one run: a store of one accountant with 100,000 documents (1,000 taxpayers, their
# year folders, declarations and accruals with varied upload times) is generated, the page cache
# warmed, then each tool runs three times in turn and the medians are compared. `find -type f`
# only walks; `find -printf '%T@ %p'` also reads each file's times, as the search must.
# The tree lives in a temporary folder under /tmp that is removed at the end.
# Usage: bench/filemanager.sh [files]   (default 100000; TELVARAN_BUILD selects the build folder)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"

files="${1:-100000}"
bench="$TELVARAN_BUILD/bin/filemanager_bench"
[[ -x "$bench" ]] || { echo "no $bench; build the filemanager_bench target first" >&2; exit 1; }

work="$(mktemp -d /tmp/telvaran-filemanager-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
root="$work/Zent_Beyannameler"

echo "generating $files documents in $root ..."
/usr/bin/python3 - "$root/U1" "$files" <<'PY'
import os, random, sys

folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(2018)
codes = ["KDV1", "KDV2", "MUH", "DAMGA", "GGECICI", "KGECICI", "FORMBA", "FORMBS", "GELIR", "KURUMLAR"]
taxpayers = [str(1000000000 + i * 7919) for i in range(1000)]
base = 1514764800  # 2018-01-01
for i in range(count):
    tax = taxpayers[i % len(taxpayers)]
    year = 2018 + (i // len(taxpayers)) % 8
    month = (i // (len(taxpayers) * 8)) % 12 + 1
    kind = "B" if i % 2 == 0 else "T"
    if i % 97 == 0:
        kind += "1"
    code = codes[(i // 7) % len(codes)]
    name = f"{code}_{tax}_{month:02d}{year}-{month:02d}{year}-{kind}.PDF"
    path = os.path.join(folder, tax, str(year))
    os.makedirs(path, exist_ok=True)
    full = os.path.join(path, name)
    if os.path.exists(full):  # same code, period and kind: the next version
        full = full[:-4] + f"{i % 9 + 2}.PDF"
    with open(full, "wb") as f:
        f.write(b"%PDF-1.4\n")
    t = base + rng.randrange(0, 8 * 365 * 86400)
    os.utime(full, (t, t))
PY
total="$(find "$root/U1" -type f | wc -l)"
echo "store: $total files in $(find "$root/U1" -type d | wc -l) folders"

# Warm the page cache and the directory entries for all three.
find "$root/U1" -type f -printf '%T@ %p\n' >/dev/null
"$bench" "$root" U1 >/dev/null

seconds() { # runs the command, prints its wall time in seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    LC_ALL=C awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { sort -g | sed -n 2p; }

: >"$work/find" ; : >"$work/findstat" ; : >"$work/search" ; : >"$work/out"
for round in 1 2 3; do
    seconds find "$root/U1" -type f >>"$work/find"
    seconds find "$root/U1" -type f -printf '%T@ %p\n' >>"$work/findstat"
    start=$(date +%s.%N)
    "$bench" "$root" U1 >>"$work/out"
    end=$(date +%s.%N)
    LC_ALL=C awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' >>"$work/search"
done
find_s="$(median <"$work/find")"
findstat_s="$(median <"$work/findstat")"
search_s="$(median <"$work/search")"
echo "search rounds:"
sed 's/^/  /' "$work/out"
LC_ALL=C awk -v f="$find_s" -v fs="$findstat_s" -v s="$search_s" 'BEGIN {
    printf "find -type f                 %7.3f s\n", f
    printf "find -printf %%T@ %%p          %7.3f s\n", fs
    printf "file manager search (process) %6.3f s\n", s
    printf "ratio search / find -type f: %.2f   search / find with times: %.2f\n", s / f, s / fs }'
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
