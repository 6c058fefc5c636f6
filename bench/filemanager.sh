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

# measure <output file> <command...>: runs the command, its output appended to the file; prints its
# wall time and its processor time (user + system) in seconds. The processor time holds on a
# loaded machine, where the wall time is mostly waiting for a core.
measure() {
    local TIMEFORMAT='%R %U %S' output="$1"
    shift
    { time "$@" >>"$output"; } 2>&1 | LC_ALL=C awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}
median() { sort -g | sed -n 2p; } # of three

: >"$work/find" ; : >"$work/findstat" ; : >"$work/search" ; : >"$work/out"
for round in 1 2 3; do
    measure /dev/null find "$root/U1" -type f >>"$work/find"
    measure /dev/null find "$root/U1" -type f -printf '%T@ %p\n' >>"$work/findstat"
    measure "$work/out" "$bench" "$root" U1 >>"$work/search"
done
wall() { cut -d' ' -f1 <"$1" | median; }
cpu() { cut -d' ' -f2 <"$1" | median; }
echo "search rounds:"
sed 's/^/  /' "$work/out"
LC_ALL=C awk -v f="$(wall "$work/find")" -v fs="$(wall "$work/findstat")" -v s="$(wall "$work/search")" \
    -v fc="$(cpu "$work/find")" -v fsc="$(cpu "$work/findstat")" -v sc="$(cpu "$work/search")" 'BEGIN {
    printf "%-32s %9s %9s\n", "median of 3", "wall", "processor"
    printf "%-32s %8.3fs %8.3fs\n", "find -type f", f, fc
    printf "%-32s %8.3fs %8.3fs\n", "find -printf %T@ %p", fs, fsc
    printf "%-32s %8.3fs %8.3fs\n", "file manager search (process)", s, sc
    printf "ratio search / find -type f:      wall %.2f   processor %.2f\n", s / f, sc / fc
    printf "ratio search / find with times:   wall %.2f   processor %.2f\n", s / fs, sc / fsc }'
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
