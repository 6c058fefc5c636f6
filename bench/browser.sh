#!/usr/bin/env bash
# A site run (login, query, three result pages) in one headless browser against the stand-in site,
# timed per page beside the browser's own navigation time. As root it runs in a loopback-only
# network and process space of its own, like the browser tests.
# Usage: bench/browser.sh [rounds]   (TELVARAN_BUILD selects the build folder, default build/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"

if [[ "${1:-}" != "--inside" ]]; then
  exec "$TELVARAN_ROOT/tests/govsites/isolated.sh" "$0" --inside "$@"
fi
shift
rounds="${1:-5}"
bench="$TELVARAN_BUILD/bin/browser_bench"
[[ -x "$bench" ]] || { echo "no $bench; build the browser_bench target first" >&2; exit 1; }

work="$(mktemp -d /tmp/telvaran-browser-bench.XXXXXX)"
site=""
trap '[[ -n "$site" ]] && kill "$site" 2>/dev/null; rm -rf "$work"' EXIT
mkfifo "$work/in" "$work/ready"
exec 3<>"$work/in" # the site ends when this closes
/usr/bin/python3 "$TELVARAN_ROOT/tests/peers/browser_site.py" "$work/log.jsonl" < "$work/in" > "$work/ready" &
site=$!
read -r _ port < "$work/ready"
TMPDIR="$work" "$bench" "http://127.0.0.1:$port" "$rounds"
