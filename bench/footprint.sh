#!/usr/bin/env bash
# The resident program and the launcher against their floors, in one run under one Xvfb + trayer:
#   - idle memory (RSS, PSS, private dirty) and wake-ups per thread of Telvaran and floor_tray;
#   - the hand-over, whole process, with hyperfine: Ravelkin to the resident Telvaran against
#     floor_launcher to floor_tray (and, to tell the launcher from the answer, floor_launcher to
#     Telvaran).
# Builds nothing: build Telvaran, Ravelkin, floor_tray and floor_launcher first.
# Usage: bench/footprint.sh [idle seconds, default 60] [hand-over runs, default 500]
#        (TELVARAN_BUILD selects the build folder, default build/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"
source "$TELVARAN_ROOT/scripts/tray-session.sh"
idle_seconds="${1:-60}"
runs="${2:-500}"
settle_seconds=20
bin="$TELVARAN_BUILD/bin"
for program in Telvaran Ravelkin floor_tray floor_launcher; do
  [[ -x "$bin/$program" ]] || { echo "no $bin/$program; build it first" >&2; exit 1; }
done
[ "$(id -u)" -ne 0 ] || need_packages xvfb xauth trayer hyperfine

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A program folder as run.sh makes it, but with the news checked at the default interval (3 hours):
# an office's idle workstation, not the demo's minute.
app="$work/app"
mkdir -p "$app" "$work/run" "$work/config"
chmod 700 "$work/run"
printf '[Settings]\r\nStartWithOS=0\r\nSourceDriveZent=C:\\\r\nSourceDriveZentBri=C:\\\r\nDestinationDrive=C:\\\r\n' \
  > "$app/Telvaran.001"
"$TELVARAN_ROOT/scripts/prepare-appdir.sh" "$app" >/dev/null
export TELVARAN_APPDIR="$app" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
export TELVARAN_REGISTRY_DIR="$app/registry" TELVARAN_NOTIFY_LOG="$work/notify.log" Zent=001

# The launchers lie in the sibling programs' folder, beside an empty command file.
zent="$app/drive_c/Zent"
cp "$bin/Ravelkin" "$bin/floor_launcher" "$zent/"
: > "$zent/Ravelkin.001"

# A program file just linked is still dirty in the page cache, and smaps counts its mapped pages as
# the process's private dirty memory until they are written back: write them first.
sync "$bin/Telvaran" "$bin/floor_tray"
start_tray_session
"$bin/Telvaran" &
telvaran=$!
pids+=($telvaran)
floor_socket="$work/floor.socket"
"$bin/floor_tray" "$floor_socket" &
floor=$!
pids+=($floor)
telvaran_socket="$work/run/telvaran/TFormTelvaran"
for _ in $(seq 300); do
  [ -S "$telvaran_socket" ] && [ -S "$floor_socket" ] && break
  sleep 0.1
done
[ -S "$telvaran_socket" ] || { echo "Telvaran did not start listening" >&2; exit 1; }
[ -S "$floor_socket" ] || { echo "floor_tray did not start listening" >&2; exit 1; }

echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "build: $(grep -m1 '^CMAKE_BUILD_TYPE:' "$TELVARAN_BUILD/CMakeCache.txt" | cut -d= -f2)"
echo "settling for $settle_seconds s, then idle for $idle_seconds s"
sleep "$settle_seconds"
/usr/bin/python3 "$TELVARAN_ROOT/bench/idle_figures.py" "$idle_seconds" "Telvaran=$telvaran" "floor_tray=$floor"
echo "shared libraries mapped: Telvaran $(grep -c '\.so' <(awk '{print $6}' "/proc/$telvaran/maps" | sort -u)), floor_tray $(grep -c '\.so' <(awk '{print $6}' "/proc/$floor/maps" | sort -u))"

echo
# The runs are split into rounds that take the three in turn, so that a change of the machine's load
# during the run falls on all three alike; the medians are over all runs of each.
rounds=5
echo "hand-over, $runs runs each in $rounds rounds:"
for round in $(seq "$rounds"); do
  hyperfine -N --warmup 10 --runs "$((runs / rounds))" --export-json "$work/handover-$round.json" \
    -n "Ravelkin -> Telvaran" "$zent/Ravelkin" \
    -n "floor_launcher -> floor_tray" "$zent/floor_launcher $floor_socket" \
    -n "floor_launcher -> Telvaran" "$zent/floor_launcher $telvaran_socket" >/dev/null
done
/usr/bin/python3 - "$work"/handover-*.json <<'PY'
import json, statistics, sys
times = {}
for path in sys.argv[1:]:
    for r in json.load(open(path))["results"]:
        entry = times.setdefault(r["command"], {"times": [], "user": [], "system": []})
        entry["times"] += r["times"]
        entry["user"].append(r["user"])
        entry["system"].append(r["system"])
median = {name: statistics.median(t["times"]) for name, t in times.items()}
for name, t in times.items():
    print(f'  {name:<30} median {median[name] * 1000:6.2f} ms  (user {statistics.mean(t["user"]) * 1000:.2f}, '
          f'system {statistics.mean(t["system"]) * 1000:.2f}, {len(t["times"])} runs)')
print(f'hand-over ratio Ravelkin/floor (medians): '
      f'{median["Ravelkin -> Telvaran"] / median["floor_launcher -> floor_tray"]:.2f}')
PY
# Wall times follow the machine's load; the instructions a launcher runs do not.
if command -v valgrind >/dev/null; then
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 | awk '/Collected :/ {print $NF}'
  }
  ravelkin_count="$(instructions "$zent/Ravelkin")"
  floor_count="$(instructions "$zent/floor_launcher" "$floor_socket")"
  echo "instructions of one hand-over (callgrind, launcher only): Ravelkin $ravelkin_count," \
    "floor_launcher $floor_count, ratio $(awk -v a="$ravelkin_count" -v b="$floor_count" 'BEGIN {printf "%.2f", a / b}')"
fi
kill -0 "$telvaran" || { echo "Telvaran ended during the run" >&2; exit 1; }
