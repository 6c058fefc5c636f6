"""The server loop every stand-in of this folder shares."""

import os
import signal
import ssl
import sys
import threading
from http.server import ThreadingHTTPServer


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
