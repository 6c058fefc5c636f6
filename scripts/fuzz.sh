#!/usr/bin/env bash
# Builds the fuzz preset (clang-14, libFuzzer, ASan, UBSan) and runs every fuzz target for the given
# seconds each (default 600), niced, one after another:
#   scripts/fuzz.sh [seconds per target] [target ...]
# Seeds come from fuzz/corpus/<target>/ (never written to); what the fuzzer adds is kept in the build
# folder's fuzz-corpus/<target>/ for the next run. An input that breaks a parser is left in
# fuzz-findings/<target>/; once fixed, copy it to fuzz/crashes/<target>/, where the normal tests
# replay it. Ends with 1 when any target had a finding.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
seconds="${1:-600}"
shift || true
build="${TELVARAN_FUZZ_BUILD:-$TELVARAN_ROOT/build-fuzzer}"

# TELVARAN_FUZZ_NO_BUILD=1 runs the targets as they were last built.
if [ -z "${TELVARAN_FUZZ_NO_BUILD:-}" ]; then
    nice cmake --preset fuzz -S "$TELVARAN_ROOT" -B "$build" >/dev/null
    nice cmake --build "$build" --target fuzz_targets
fi

if [ "$#" -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for dir in "$TELVARAN_ROOT"/fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi

# Leaks of one input are findings too; UBSan stops at the first report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Leaks inside third-party libraries that our code cannot mend are listed there, with why.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$TELVARAN_ROOT/fuzz/lsan.supp:print_suppressions=0}"
export QT_QPA_PLATFORM=offscreen

summary="$build/fuzz-summary.txt"
[ -f "$summary" ] || printf '%-20s %8s %12s %s\n' target seconds executions result >"$summary"
failed=0
for target in "${targets[@]}"; do
    work="$build/fuzz-corpus/$target"
    findings="$build/fuzz-findings/$target"
    log="$build/fuzz-logs/$target.log"
    mkdir -p "$work" "$findings" "$(dirname "$log")"
    dict=()
    if [ -f "$TELVARAN_ROOT/fuzz/dict/$target.dict" ]; then
        dict=("-dict=$TELVARAN_ROOT/fuzz/dict/$target.dict")
    fi
    echo "== $target: $seconds s"
    status=0
    (cd "$findings" && nice "$build/bin/fuzz_$target" "${dict[@]}" -max_total_time="$seconds" \
        -max_len=65536 -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$work" "$TELVARAN_ROOT/fuzz/corpus/$target") >"$log" 2>&1 || status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    if [ "$status" -eq 0 ]; then
        result=clean
    else
        result="FINDING (exit $status, see $log and $findings)"
        failed=1
    fi
    printf '%-20s %8s %12s %s\n' "$target" "$seconds" "${runs:-?}" "$result" | tee -a "$summary"
done
echo "Summary in $summary"
exit "$failed"
