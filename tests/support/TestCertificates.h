#pragma once

#include "support/TempDir.h"

#include <string>

namespace telvaran::test {

// A throwaway certificate authority, a server certificate it signed for 127.0.0.1 and localhost,
// and an unrelated authority that signed nothing of ours; made by the openssl command in a folder
// of their own (about a tenth of a second).
class TestCertificates {
public:
    TestCertificates();
    // One set for the whole test program, made at the first call and removed at its exit.
    static const TestCertificates& Shared();

    bool made() const { return fMade; }
    std::string caFile() const { return (fDir / "ca.crt").string(); }
    std::string otherCaFile() const { return (fDir / "other-ca.crt").string(); }
    std::string serverCertificate() const { return (fDir / "server.crt").string(); }
    std::string serverKey() const { return (fDir / "server.key").string(); }
    std::string serverPem() const { return (fDir / "server.pem").string(); } // certificate and key

private:
    TempDir fDir;
    bool fMade = false;
};

} // namespace telvaran::test
