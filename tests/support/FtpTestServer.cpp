/*
 * Runs an FTP server as a Python child process whose script is embedded here as text. The options
 * travel as command-line arguments, and fProcess waits for the READY line that carries the port.
 * The longer constructor only packs its parameters into Options and delegates.
 */
#include "support/FtpTestServer.h"

#include <string>

namespace telvaran::test {

namespace {

// READY is printed after the socket is bound, so the port it reports is already fixed. Throttling
// applies only without a certificate, because it and the TLS data channel both take the place of
// Handler.dtp_handler. The limits are seen from the server: read_limit slows uploads, write_limit
// slows downloads. A daemon thread blocks on standard input and raises SIGTERM at end of file,
// which is how the server ends when its parent goes away.
const char* const kScript = R"PY(
import signal, sys, threading, os
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
import logging
logging.disable(logging.CRITICAL)
home, user, password, mlsd, limit, certificate, download_limit, active_only = sys.argv[1:9]
auth = DummyAuthorizer()
auth.add_user(user, password, home, perm='elradfmwMT')
base = FTPHandler
if certificate:
    from pyftpdlib.handlers import TLS_FTPHandler
    base = TLS_FTPHandler
class Handler(base):
    pass
Handler.authorizer = auth
Handler.auth_failed_timeout = 0
if certificate:
    Handler.certfile = certificate
    Handler.tls_control_required = True
    Handler.tls_data_required = True
    # libcurl shakes hands on a data connection before it sends the transfer command; pyftpdlib
    # closes a data channel that turns readable that early unless the handshake is let through.
    from pyftpdlib.handlers import TLS_DTPHandler
    class Data(TLS_DTPHandler):
        def readable(self):
            return True if self._ssl_accepting else super().readable()
    Handler.dtp_handler = Data
if mlsd != '1':
    Handler.proto_cmds = {k: v for k, v in base.proto_cmds.items() if k not in ('MLSD', 'MLST')}
if active_only == '1':
    Handler.proto_cmds = {k: v for k, v in Handler.proto_cmds.items() if k not in ('PASV', 'EPSV')}
if (int(limit) > 0 or int(download_limit) > 0) and not certificate:
    from pyftpdlib.handlers import ThrottledDTPHandler
    class Slow(ThrottledDTPHandler):
        pass
    Slow.read_limit = int(limit)
    Slow.write_limit = int(download_limit)
    Handler.dtp_handler = Slow
server = FTPServer(('127.0.0.1', 0), Handler)
def stop(*_):
    raise SystemExit(0)
signal.signal(signal.SIGTERM, stop)
print('READY %d' % server.socket.getsockname()[1], flush=True)
def watch():
    sys.stdin.read()
    os.kill(os.getpid(), signal.SIGTERM)
threading.Thread(target=watch, daemon=True).start()
server.serve_forever(timeout=0.2)
)PY";

} // namespace

FtpTestServer::FtpTestServer(const std::string& home, const std::string& user, const std::string& password,
                             bool mlsd, int uploadBytesPerSecond, const std::string& tlsCertificate)
    : FtpTestServer(home, Options{user, password, mlsd, uploadBytesPerSecond, 0, tlsCertificate, false}) {}

FtpTestServer::FtpTestServer(const std::string& home, const Options& options) {
    // The order must match the script's unpacking of sys.argv[1:9]. The download limit comes after
    // the certificate there, unlike in Options. The result of start() is not kept; running() tells
    // the outcome.
    fProcess.start({kDebianPython, "-c", kScript, home, options.User, options.Password, options.Mlsd ? "1" : "0",
                    std::to_string(options.UploadBytesPerSecond), options.TlsCertificate,
                    std::to_string(options.DownloadBytesPerSecond), options.ActiveOnly ? "1" : "0"});
}

} // namespace telvaran::test
