#!/usr/bin/env bash
# The download of 300 documents across 6 result pages from the stand-in e-declaration site over
# HTTPS, by the worker in a headless browser, timed per document beside plain libcurl fetches of
# the same documents. As root it runs in a loopback-only network and process space of its own.
# Usage: bench/edeclaration.sh [pause factor]   (TELVARAN_BUILD selects the build folder, default build/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"

if [[ "${1:-}" != "--inside" ]]; then
  exec "$TELVARAN_ROOT/tests/govsites/isolated.sh" "$0" --inside "$@"
fi
shift
bench="$TELVARAN_BUILD/bin/edeclaration_bench"
[[ -x "$bench" ]] || { echo "no $bench; build the edeclaration_bench target first" >&2; exit 1; }

work="$(mktemp -d /tmp/telvaran-edeclaration-bench.XXXXXX)"
site=""
trap '[[ -n "$site" ]] && kill "$site" 2>/dev/null; rm -rf "$work"' EXIT
# A throwaway authority and a server certificate for 127.0.0.1.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Telvaran Bench CA" \
  -keyout "$work/ca.key" -out "$work/ca.crt" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' > "$work/ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.crt" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
  -extfile "$work/ext" -out "$work/server.crt" 2>/dev/null
cat "$work/server.crt" "$work/server.key" > "$work/server.pem"
pin="$(openssl x509 -in "$work/server.crt" -pubkey -noout | openssl pkey -pubin -outform der |
       openssl dgst -sha256 -binary | base64)"

mkdir -p "$work/site" "$work/run"
# 300 documents, 50 a page: the site's own default.
mkfifo "$work/in" "$work/ready"
exec 3<>"$work/in" # the site ends when this closes
/usr/bin/python3 "$TELVARAN_ROOT/tests/peers/edeclaration_site.py" "$work/site" --cert "$work/server.pem" \
  < "$work/in" > "$work/ready" &
site=$!
read -r _ port < "$work/ready"
TMPDIR="$work" TELVARAN_APPDIR="$work/run" TELVARAN_REGISTRY_DIR="$work/run" \
  "$bench" "127.0.0.1:$port" "$work/ca.crt" "$pin" "$work/run" "${1:-0.05}"
