"""The server loop every stand-in of this folder shares."""

import base64
import json
import os
import signal
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

_log_lock = threading.Lock()


def serve(handler, port=0, certificate=None, handshake_in_request=False):
    """Serves on loopback (a free port unless given), over TLS when a PEM with certificate and key is
    given, prints "READY <port>" and runs until standard input closes or SIGTERM.

    handshake_in_request: the TLS handshake runs in the request's thread, so a stalled client holds
    up only itself."""
    server = ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    if certificate:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate)
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                            do_handshake_on_connect=not handshake_in_request)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    print("READY %d" % server.socket.getsockname()[1], flush=True)

    def watch():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
    server.serve_forever(poll_interval=0.2)


class RecordingHandler(BaseHTTPRequestHandler):
    """Answers over HTTP/1.1 and logs each request (method, path, content type, cookie, body) as a
    JSON line into log_path, which a stand-in sets on its handler class."""
    protocol_version = "HTTP/1.1"
    log_path = None

    def log_message(self, *args):
        pass

    def record(self, body=b""):
        entry = {"method": self.command, "path": self.path,
                 "contentType": self.headers.get("Content-Type", ""),
                 "cookie": self.headers.get("Cookie", ""),
                 "body": base64.b64encode(body).decode("ascii")}
        with _log_lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def send(self, status, content, content_type="text/html; charset=utf-8", headers=()):
        data = content if isinstance(content, bytes) else content.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)
