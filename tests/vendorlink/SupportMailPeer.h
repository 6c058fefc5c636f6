#pragma once

#include "framework/InstallSettings.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <QFile>
#include <filesystem>
#include <memory>
#include <string>

namespace telvaran::test {

// A real aiosmtpd on loopback (implicit TLS, AUTH LOGIN) whose certificate a throwaway authority
// signed, writing what it receives below a folder, and the support-mail settings that reach it.
class SupportMailPeer {
public:
    static constexpr char kUser[] = "tester";
    static constexpr char kPassword[] = "s3cret-Parola";

    explicit SupportMailPeer(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder / "out");
        if (fCertificates.made())
            fServer = std::make_unique<SmtpTestServer>((folder / "out").string(), SmtpServerTls::Implicit,
                                                       fCertificates.serverCertificate(),
                                                       fCertificates.serverKey(), kUser, kPassword);
    }

    bool running() const { return fServer && fServer->running(); }
    SmtpTestServer& server() { return *fServer; }
    const TestCertificates& certificates() const { return fCertificates; }

    // The settings for a server at port (0: this one) trusting caBundle.
    void Configure(const std::string& caBundle, int port = 0) const {
        InstallConfig config = CurrentInstallConfig();
        config.System.CaBundle = caBundle;
        SupportMailConfig& mail = config.SupportMail;
        mail.Host = "localhost";
        mail.Port = port ? port : fServer->port();
        mail.User = kUser;
        mail.Password = kPassword;
        mail.SenderAddress = "haberler@zent.invalid";
        mail.SenderName = "Zent - Haberler";
        mail.Organization = "Zent Bilgisayar";
        mail.SupportAddress = "yardim@zent.invalid";
        UseInstallConfig(config);
    }

    // The template the program ships, written to target.
    static bool InstallShippedTemplate(TempDir& dir, const std::string& target) {
        QFile shipped(QStringLiteral(TELVARAN_SOURCE_DIR "/config/Telvaran.Tpl"));
        if (!shipped.open(QIODevice::ReadOnly))
            return false;
        dir.write(target, shipped.readAll().toStdString());
        return true;
    }

private:
    const TestCertificates& fCertificates = TestCertificates::Shared();
    std::unique_ptr<SmtpTestServer> fServer;
};

} // namespace telvaran::test
