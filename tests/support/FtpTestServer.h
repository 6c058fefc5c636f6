#pragma once

#include "support/ReadyServerProcess.h"

#include <string>

namespace telvaran::test {

// A real FTP server (pyftpdlib, Debian's python3) on 127.0.0.1 with a port the kernel picked, serving
// one folder to one user; uploads and downloads may be slowed down so that a test can act in the middle of one.
// Started in the constructor, stopped in the destructor (ReadyServerProcess). With a certificate (a PEM
// file holding the certificate and its key) it requires explicit TLS on the login and every data
// connection (python3-openssl).
class FtpTestServer {
public:
    struct Options {
        std::string User = "tester";
        std::string Password = "secret";
        bool Mlsd = true;
        int UploadBytesPerSecond = 0;   // 0 = as fast as it goes
        int DownloadBytesPerSecond = 0; // 0 = as fast as it goes
        std::string TlsCertificate;
        // Refuses the passive-mode commands (PASV, EPSV), so only an active client gets data through.
        bool ActiveOnly = false;
    };

    FtpTestServer(const std::string& home, const std::string& user = "tester",
                  const std::string& password = "secret", bool mlsd = true, int uploadBytesPerSecond = 0,
                  const std::string& tlsCertificate = {});
    FtpTestServer(const std::string& home, const Options& options);
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool running() const { return fProcess.running(); }
    int port() const { return fProcess.port(); }
    void stop() { fProcess.stop(); }

private:
    ReadyServerProcess fProcess;
};

} // namespace telvaran::test
