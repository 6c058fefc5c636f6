#pragma once

#include "support/ReadyServerProcess.h"

#include <string>
#include <vector>

namespace telvaran::test {

enum class SmtpServerTls { None, StartTls, Implicit };

// A real SMTP server (aiosmtpd, Debian's python3) on 127.0.0.1 with a port the kernel picked. It
// requires AUTH (PLAIN or LOGIN) of one user; StartTls requires STARTTLS before it, Implicit speaks
// TLS from the first byte, both with the given certificate and key. Each message received lands in
// outDir as msg-NNN.eml (the bytes after DATA, dots unstuffed) and msg-NNN.json (mail_from,
// rcpt_tos, ehlo, tls, tls_version, auth_mechanism, login, peer_port: the client's port, which tells
// connections apart); the JSON is renamed into place last
// and before the server's 250 reply. Started in the constructor, stopped in the destructor.
class SmtpTestServer {
public:
    SmtpTestServer(const std::string& outDir, SmtpServerTls tls, const std::string& certificate = {},
                   const std::string& key = {}, const std::string& user = "tester",
                   const std::string& password = "secret");

    bool running() const { return fProcess.running(); }
    int port() const { return fProcess.port(); }
    void stop() { fProcess.stop(); }

    // The messages received so far, oldest first: paths without ".eml"/".json".
    std::vector<std::string> received() const;

private:
    std::string fOutDir;
    ReadyServerProcess fProcess;
};

} // namespace telvaran::test
