#!/usr/bin/python3
"""A private print server for the tests: cupsd on 127.0.0.1 with a port of its own, in a folder of
its own, with two raw queues that copy each job into a file ("pdf", the default, and "ofis"): the
queues' device is a backend of this folder that writes the job's bytes to
<folder>/out/<queue>-<job id>.

Usage: cups_peer.py <folder>. Prints "READY <port>" once cupsd accepts connections and runs until
its standard input closes or it gets SIGTERM; cupsd goes with it.
"""
import os
import signal
import socket
import subprocess
import sys
import threading
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write(path, text, mode=0o644):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def main():
    root = os.path.abspath(sys.argv[1])
    port = free_port()
    for sub in ("etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log", "out", "bin", "bin/backend",
                "bin/filter"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    os.chmod(os.path.join(root, "out"), 0o777)
    os.chmod(os.path.join(root, "spool"), 0o777)
    os.chmod(os.path.join(root, "spool/tmp"), 0o1777)
    # cupsd starts backends through its helper in the server folder.
    os.makedirs(os.path.join(root, "bin/daemon"), exist_ok=True)
    os.symlink("/usr/lib/cups/daemon/cups-exec", os.path.join(root, "bin/daemon/cups-exec"))
    # Run as root (mode 0700), so it can write into the test's private folder.
    write(os.path.join(root, "bin/backend/copy"), """#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct copy "Unknown" "Copy to a file"'; exit 0; fi
out="${DEVICE_URI#copy://}-$1"
if [ -n "$6" ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi && mv "$out.part" "$out"
""", 0o700)
    write(os.path.join(root, "etc/cupsd.conf"), f"""Listen 127.0.0.1:{port}
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
""")
    write(os.path.join(root, "etc/cups-files.conf"), f"""ServerRoot {root}/etc
RequestRoot {root}/spool
TempDir {root}/spool/tmp
CacheDir {root}/cache
StateDir {root}/state
ErrorLog {root}/log/error_log
AccessLog {root}/log/access_log
PageLog {root}/log/page_log
ServerBin {root}/bin
""", 0o640)
    queues = ""
    for name, default in (("pdf", True), ("ofis", False)):
        tag = "DefaultPrinter" if default else "Printer"
        queues += f"""<{tag} {name}>
Info {name}
DeviceURI copy://{root}/out/{name}
State Idle
Accepting Yes
Shared No
JobSheets none none
</{tag}>
"""
    write(os.path.join(root, "etc/printers.conf"), queues, 0o600)

    server = subprocess.Popen(
        ["/usr/sbin/cupsd", "-f", "-c", f"{root}/etc/cupsd.conf", "-s", f"{root}/etc/cups-files.conf"],
        stdin=subprocess.DEVNULL)

    def stop(*_):
        if server.poll() is None:
            server.terminate()
            try:
                server.wait(5)
            except subprocess.TimeoutExpired:
                server.kill()
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    deadline = time.monotonic() + 30
    while True:
        if server.poll() is not None:
            sys.stderr.write(open(f"{root}/log/error_log").read() if os.path.exists(f"{root}/log/error_log") else "")
            sys.exit(1)
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                break
        except OSError:
            if time.monotonic() > deadline:
                stop()
            time.sleep(0.1)
    print(f"READY {port}", flush=True)
    threading.Thread(target=lambda: (sys.stdin.read(), stop()), daemon=True).start()
    server.wait()
    os._exit(0)


if __name__ == "__main__":
    main()
