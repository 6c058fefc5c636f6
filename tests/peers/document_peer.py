"""Stand-in document host for the document fetch tests: HTTPS with keep-alive on 127.0.0.1.

Usage: document_peer.py <server.pem> <log.jsonl>

Paths:
  /pdf/<name>   a small PDF whose body ends with <name>
  /html         an HTML page (a login page instead of the document)
  /big          four megabytes of PDF
  /missing      404
  /slow         sends its headers, then waits a minute before the body
Every request is logged as one JSON line: the connection number, path and the headers the test
asserts on. The peer prints "READY <port>" and ends when its standard input closes.
"""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler

from peer_server import serve

certificate, log_file = sys.argv[1], sys.argv[2]
lock = threading.Lock()
connections = [0]


def log(entry):
    with lock:
        with open(log_file, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        super().setup()
        with lock:
            connections[0] += 1
            self.connection_number = connections[0]

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="application/pdf"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        log({"connection": self.connection_number, "path": self.path,
             "accept": self.headers.get("Accept"), "agent": self.headers.get("User-Agent"),
             "cookie": self.headers.get("Cookie")})
        if self.path.startswith("/pdf/"):
            self.reply(200, b"%PDF-1.4\n" + self.path[5:].encode("utf-8"))
        elif self.path == "/html":
            self.reply(200, b"<html><body>Oturum sona erdi</body></html>", "text/html")
        elif self.path == "/big":
            self.reply(200, b"%PDF" + b"0" * (4 * 1024 * 1024))
        elif self.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.end_headers()
            self.wfile.flush()
            time.sleep(60)
        else:
            self.reply(404, b"yok", "text/plain")


serve(Handler, certificate=certificate)
