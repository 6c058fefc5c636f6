#!/usr/bin/env python3
"""Sends one launcher message to the running tray program (for demos and screenshots).

    send-message.py <code> [header] [information] [position] [maximum]

Codes 1-5 carry the wait record: two UTF-16LE text fields of 512 bytes, then two signed 32-bit
numbers; the tray program answers with a 32-bit result once it has handled the message.
"""
import os
import re
import socket
import struct
import sys


def text_field(value: str) -> bytes:
    data = value[:255].encode("utf-16-le") + b"\0\0"
    return data.ljust(512, b"\0")


def main() -> int:
    code = int(sys.argv[1])
    args = sys.argv[2:] + [""] * 4
    record = b""
    if 1 <= code <= 5:
        record = text_field(args[0]) + text_field(args[1]) + struct.pack("<ii", int(args[2] or 0), int(args[3] or 0))
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    if runtime.startswith("/") and os.path.isdir(runtime):
        folder = os.path.join(runtime, "telvaran")
    else:
        host = re.sub(r"[^A-Za-z0-9._-]", "_", socket.gethostname()) or "localhost"
        folder = os.path.join(os.path.expanduser("~"), ".cache", "telvaran", "run-" + host)
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.connect(os.path.join(folder, "TFormTelvaran"))
        connection.sendall(struct.pack("<II", code, len(record)) + record)
        answer = connection.recv(4)
    print(struct.unpack("<i", answer)[0] if len(answer) == 4 else 0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
