#!/usr/bin/env bash
# Writes the command words and their keys, as the built program lists them, into README.md between
# the command-keys markers.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
listing="$(mktemp)"
trap 'rm -f "$listing"' EXIT
"$TELVARAN_BUILD/bin/Telvaran" --check --list-keys --markdown >"$listing"
/usr/bin/python3 - "$TELVARAN_ROOT/README.md" "$listing" <<'PY'
import sys
readme, listing = sys.argv[1], sys.argv[2]
with open(readme, encoding="utf-8") as f:
    text = f.read()
begin, end = "<!-- command-keys:begin -->\n", "<!-- command-keys:end -->"
start, stop = text.index(begin) + len(begin), text.index(end)
with open(listing, encoding="utf-8") as f:
    text = text[:start] + f.read() + text[stop:]
with open(readme, "w", encoding="utf-8") as f:
    f.write(text)
PY
