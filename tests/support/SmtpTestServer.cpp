/*
 * Runs an SMTP server as a Python child and lets a test read back what it accepted. The
 * constructor passes the output folder, TLS mode, certificate and login as arguments and waits for
 * the port. For each message the script writes an .eml file with the content and a .json file with
 * envelope and session details. received() looks for the .json files, so the folder is how results
 * reach the test.
 */
#include "support/SmtpTestServer.h"

#include <algorithm>
#include <filesystem>

namespace telvaran::test {

namespace {

// The .json file is written under a .part name and renamed once the .eml is complete, so a visible
// .json means both files are whole. In implicit mode the listening socket itself does the TLS, so
// the SMTP class is told not to demand it for AUTH. The watcher runs on its own thread and must
// stop the loop through call_soon_threadsafe.
const char* const kScript = R"PY(
import asyncio, json, logging, os, signal, ssl, sys, threading, warnings
warnings.simplefilter('ignore')
logging.disable(logging.CRITICAL)
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
out, tls, cert, key, user, password = sys.argv[1:7]
context = None
if tls != 'none':
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
count = 0

def authenticator(server, session, envelope, mechanism, data):
    if isinstance(data, LoginPassword) and data.login == user.encode() and data.password == password.encode():
        session.login_record = (mechanism, data.login.decode())
        return AuthResult(success=True)
    # handled=False: aiosmtpd then sends the 535 itself instead of nothing at all.
    return AuthResult(success=False, handled=False)

class Handler:
    async def handle_DATA(self, server, session, envelope):
        global count
        count += 1
        base = os.path.join(out, 'msg-%03d' % count)
        with open(base + '.eml', 'wb') as f:
            f.write(envelope.original_content)
        secured = server.transport.get_extra_info('ssl_object')
        mechanism, login = getattr(session, 'login_record', (None, None))
        record = dict(mail_from=envelope.mail_from, rcpt_tos=envelope.rcpt_tos, ehlo=session.host_name,
                      tls=secured is not None, tls_version=secured.version() if secured else None,
                      auth_mechanism=mechanism, login=login, peer_port=session.peer[1])
        with open(base + '.json.part', 'w') as f:
            json.dump(record, f)
        os.rename(base + '.json.part', base + '.json')
        return '250 OK'

def factory():
    common = dict(hostname='localhost', authenticator=authenticator, auth_required=True)
    if tls == 'starttls':
        return SMTP(Handler(), tls_context=context, require_starttls=True, auth_require_tls=True, **common)
    # Implicit TLS is invisible to aiosmtpd, which would otherwise refuse AUTH as unencrypted.
    return SMTP(Handler(), auth_require_tls=False, **common)

loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)
server = loop.run_until_complete(
    loop.create_server(factory, '127.0.0.1', 0, ssl=context if tls == 'implicit' else None))
loop.add_signal_handler(signal.SIGTERM, loop.stop)
print('READY %d' % server.sockets[0].getsockname()[1], flush=True)
def watch():
    sys.stdin.read()
    loop.call_soon_threadsafe(loop.stop)
threading.Thread(target=watch, daemon=True).start()
loop.run_forever()
)PY";

// These words must equal the ones the script compares with. For none it loads no certificate, so
// the certificate and key arguments go unused.
const char* TlsWord(SmtpServerTls tls) {
    switch (tls) {
    case SmtpServerTls::StartTls:
        return "starttls";
    case SmtpServerTls::Implicit:
        return "implicit";
    default:
        return "none";
    }
}

} // namespace

SmtpTestServer::SmtpTestServer(const std::string& outDir, SmtpServerTls tls, const std::string& certificate,
                               const std::string& key, const std::string& user, const std::string& password)
    : fOutDir(outDir) {
    fProcess.start({kDebianPython, "-c", kScript, outDir, TlsWord(tls), certificate, key, user, password});
}

std::vector<std::string> SmtpTestServer::received() const {
    std::vector<std::string> messages;
    std::error_code error;
    // A folder that cannot be opened gives an empty list instead of an exception. A half-written
    // record ends in .part and is skipped. The results have no extension, so a caller appends .eml
    // or .json.
    for (const auto& entry : std::filesystem::directory_iterator(fOutDir, error))
        if (entry.path().extension() == ".json")
            messages.push_back((entry.path().parent_path() / entry.path().stem()).string());
    // Directory order is unspecified. The zero-padded numbers make text order follow arrival up to
    // 999 messages: msg-002 sorts before msg-010.
    std::sort(messages.begin(), messages.end());
    return messages;
}

} // namespace telvaran::test
