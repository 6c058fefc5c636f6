#include "support/FtpTestServer.h"

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace telvaran::test {

namespace {

// Debian's interpreter: the PATH one may be a private build that cannot see python3-pyftpdlib.
const char* const kPython = "/usr/bin/python3";

const char* const kScript = R"PY(
import signal, sys, threading, os
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
import logging
logging.disable(logging.CRITICAL)
home, user, password, mlsd, limit, certificate = sys.argv[1:7]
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
if int(limit) > 0 and not certificate:
    from pyftpdlib.handlers import ThrottledDTPHandler
    class Slow(ThrottledDTPHandler):
        pass
    Slow.read_limit = int(limit)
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
                             bool mlsd, int uploadBytesPerSecond, const std::string& tlsCertificate) {
    int in[2];
    int out[2];
    if (pipe(in) != 0)
        return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{
        kPython,       "-c",     kScript,          home,
        user,          password, mlsd ? "1" : "0", std::to_string(uploadBytesPerSecond),
        tlsCertificate};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&fPid, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        fPid = -1;
        close(in[1]);
        close(out[0]);
        return;
    }
    fStdin = in[1];
    // The READY line, with a deadline: a server that cannot start must fail the test, not hang it.
    std::string line;
    pollfd waitFor{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&waitFor, 1, 15000) > 0) {
        char buffer[64];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    if (line.rfind("READY ", 0) == 0)
        fPort = std::stoi(line.substr(6));
    else
        stop();
}

FtpTestServer::~FtpTestServer() {
    stop();
}

void FtpTestServer::stop() {
    fPort = 0;
    if (fStdin >= 0) {
        close(fStdin);
        fStdin = -1;
    }
    if (fPid <= 0)
        return;
    kill(fPid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(fPid, nullptr, WNOHANG) == fPid) {
            fPid = -1;
            return;
        }
        usleep(50000);
    }
    kill(fPid, SIGKILL);
    waitpid(fPid, nullptr, 0);
    fPid = -1;
}

} // namespace telvaran::test
