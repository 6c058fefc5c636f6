#!/usr/bin/env bash
# Start-up cost of the launcher: "Ravelkin -Kill" with no tray program running (it probes the lock and the
# socket, finds nothing and ends) against /bin/true. Builds nothing; run scripts/build.sh first.
# Usage: bench/launcher.sh [runs]     (TELVARAN_BUILD selects the build folder, default build/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"

runs="${1:-300}"
launcher="$TELVARAN_BUILD/bin/Ravelkin"
[[ -x "$launcher" ]] || { echo "no $launcher; build first" >&2; exit 1; }

# A private, empty run-time folder: no tray program can answer, and a real one is never disturbed.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work"
export TELVARAN_REGISTRY_DIR="$work/registry"

if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 20 --runs "$runs" --export-json "$work/result.json" \
        "$launcher -Kill" "/bin/true" >/dev/null
    /usr/bin/python3 - "$work/result.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f'{r["command"]:<60} median {r["median"] * 1000:7.2f} ms  '
          f'(min {r["min"] * 1000:.2f}, max {r["max"] * 1000:.2f}, {len(r["times"])} runs)')
PY
else
    # Fallback: time each run with the shell's nanosecond clock and take the median. Each figure includes
    # the cost of starting "date" twice, so compare the difference between the two lines.
    median_ms() {
        local -a times=()
        for ((i = 0; i < runs; i++)); do
            local start=$(date +%s%N)
            "$@" >/dev/null
            times+=($(($(date +%s%N) - start)))
        done
        printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)] / 1e6}'
    }
    printf '%-60s median %7s ms (%d runs)\n' "$launcher -Kill" "$(median_ms "$launcher" -Kill)" "$runs"
    printf '%-60s median %7s ms (%d runs)\n' "/bin/true" "$(median_ms /bin/true)" "$runs"
fi
