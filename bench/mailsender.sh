#!/usr/bin/env bash
# The bulk sender against a plain Python smtplib loop: the same N messages (default 500), one per
# taxpayer, each an HTML body from the message template and one PDF-sized attachment, to one local
# aiosmtpd server on 127.0.0.1 that takes the messages without storing them. Both send over one
# connection without login. Prints each side's wall time, the messages and connections the server
# saw for it, and the time ratio.
# Usage: bench/mailsender.sh [messages] [attachment-KB]   (defaults 500 and 100; TELVARAN_BUILD
# selects the build folder, default build/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"

count="${1:-500}"
size_kb="${2:-100}"
bench="$TELVARAN_BUILD/bin/mailsender_bench"
[[ -x "$bench" ]] || { echo "no $bench; build the mailsender_bench target first" >&2; exit 1; }
/usr/bin/python3 -c 'import aiosmtpd' 2>/dev/null || { echo "aiosmtpd is missing (scripts/install-deps.sh)" >&2; exit 1; }

work="$(mktemp -d /tmp/telvaran-mail-bench.XXXXXX)"
server_pid=""
cleanup() {
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/app" "$work/files"

# The files to send and the template, the same for both sides.
/usr/bin/python3 - "$work" "$count" "$size_kb" <<'PY'
import os, random, sys
work, count, size_kb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(2024)
for i in range(count):
    with open(os.path.join(work, "files", f"{1000000000 + i}_KDV1_B.pdf"), "wb") as f:
        f.write(b"%PDF-1.4\n" + rng.randbytes(size_kb * 1024))
template = """<html><body>
<p>Sayın @Unvan@,</p>
@BeyannameDosyalari@
<p>Ekteki beyannameleriniz:</p>
<li>@Beyanname@ @Donem@ @Tur@ @DosyaAdi@</li><!-- @Yinele@ -->
@BeyannameDosyalari@
<p>Saygılarımızla,<br/>@Kurulus@ - @AdSoyAd@</p>
</body></html>
"""
with open(os.path.join(work, "app", "Telvaran.HTM"), "w", encoding="utf-8", newline="\r\n") as f:
    f.write(template)
PY

# The server: counts messages and connections, prints its port, and writes the counts to a file
# on request (SIGUSR1) so that each side is counted apart.
/usr/bin/python3 - "$work/counts" >"$work/port" <<'PY' &
import asyncio, signal, sys, warnings
warnings.simplefilter("ignore")
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP
counts_file = sys.argv[1]
state = dict(messages=0, connections=0)
class Counting(SMTP):
    def connection_made(self, transport):
        state["connections"] += 1
        super().connection_made(transport)
class Handler:
    async def handle_DATA(self, server, session, envelope):
        state["messages"] += 1
        return "250 OK"
class Ctl(Controller):
    def factory(self):
        return Counting(self.handler, data_size_limit=None)
import socket
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
ctl = Ctl(Handler(), hostname="127.0.0.1", port=port)
ctl.start()
print(port, flush=True)
def dump(*_):
    with open(counts_file, "w") as f:
        f.write("%d %d\n" % (state["messages"], state["connections"]))
    state.update(messages=0, connections=0)
signal.signal(signal.SIGUSR1, dump)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
while True:
    signal.pause()
PY
server_pid=$!
for _ in $(seq 100); do [[ -s "$work/port" ]] && break; sleep 0.1; done
port="$(cat "$work/port")"
[[ -n "$port" ]] || { echo "the SMTP server did not start" >&2; exit 1; }

counts() {
    rm -f "$work/counts"
    kill -USR1 "$server_pid"
    for _ in $(seq 100); do [[ -s "$work/counts" ]] && break; sleep 0.05; done
    cat "$work/counts"
}

echo "sending $count messages with one ${size_kb} KB attachment each to 127.0.0.1:$port"
ours_line="$("$bench" "$work/app" "$work/files" "$port")"
ours="$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$ours_line")"
read -r ours_messages ours_connections <<<"$(counts)"

theirs="$(/usr/bin/python3 - "$work" "$port" <<'PY'
import os, smtplib, sys, time
from email.message import EmailMessage
from email.headerregistry import Address
work, port = sys.argv[1], int(sys.argv[2])
template = open(os.path.join(work, "app", "Telvaran.HTM"), encoding="utf-8").read()
names = sorted(n for n in os.listdir(os.path.join(work, "files")) if n.endswith(".pdf"))
start = time.monotonic()
with smtplib.SMTP("127.0.0.1", port) as smtp:
    smtp.ehlo()
    for name in names:
        vergi_no = name.split("_")[0]
        body = (template.replace("@Unvan@", "Mükellef " + vergi_no, 1)
                .replace("@Kurulus@", "Işık Müşavirlik", 1).replace("@AdSoyAd@", "Ayşe YILMAZ", 1)
                .replace("@Beyanname@", "KDV1", 1).replace("@Donem@", "Ocak 2024", 1)
                .replace("@Tur@", "Beyanname", 1).replace("@DosyaAdi@", name, 1))
        message = EmailMessage()
        message["From"] = Address("Ayşe YILMAZ", addr_spec="ofis@example.test")
        message["To"] = Address("Mükellef " + vergi_no, addr_spec="m%s@example.test" % vergi_no)
        message["Organization"] = "Işık Müşavirlik"
        message["Subject"] = "Ocak 2024 beyannameleriniz"
        message.set_content(body, subtype="html", charset="iso-8859-9")
        with open(os.path.join(work, "files", name), "rb") as f:
            message.add_attachment(f.read(), maintype="application", subtype="pdf", filename=name)
        smtp.send_message(message)
print("%.3f" % (time.monotonic() - start))
PY
)"
read -r theirs_messages theirs_connections <<<"$(counts)"

LC_ALL=C awk -v s="$ours" -v m="$ours_messages" -v c="$ours_connections" 'BEGIN {
    printf "bulk sender (libcurl, worker)  wall %7.3f s  %6.1f msg/s  server saw %d messages over %d connection(s)\n", s, m / s, m, c }'
LC_ALL=C awk -v s="$theirs" -v m="$theirs_messages" -v c="$theirs_connections" 'BEGIN {
    printf "python smtplib loop            wall %7.3f s  %6.1f msg/s  server saw %d messages over %d connection(s)\n", s, m / s, m, c }'
LC_ALL=C awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "time ratio bulk sender / smtplib: %.2f\n", a / b }'
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
