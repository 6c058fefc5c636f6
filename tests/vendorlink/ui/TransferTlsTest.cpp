// FTPS with the installation's settings: explicit TLS on a real server that requires it, the
// server's certificate checked against the configured authority.
#include "support/FtpTestServer.h"
#include "framework/FtpClient.h"
#include "platform/InstallConfig.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/qt/InstallConfigGuard.h"
#include "vendorlink/TransferServers.h"
#include "vendorlink/ui/SysInfoWindow.h"
#include "vendorlink/ui/UpdateRunner.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace telvaran {
namespace {

using test::EnvGuard;
using test::FtpTestServer;
using test::TempDir;
using test::TestCertificates;

// Serves fHome from an FTP server that insists on TLS, while fLocal plays the client's side. Tests
// vary the port, the TLS switch and the authority, and judge by whether a connection or a transfer
// succeeds.
class TransferTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fCertificates.made()) << fCertificates.serverPem();
        // Gives the download test a file to fetch. It is also one of the two entries the listing
        // test counts.
        fHome.write("UpDates/CRC.Ini", "[CRC]\r\nHbr=12\r\n");
        fTlsServer = std::make_unique<FtpTestServer>(fHome.path().string(), "tester", "secret", true, 0,
                                                     fCertificates.serverPem());
        ASSERT_TRUE(fTlsServer->running()) << "pyftpdlib's TLS handler needs python3-openssl";
    }

    // Builds client settings in which only the port, the TLS switch and the authority vary. The
    // timeouts are short, so a case that gets no answer does not hold up the run.
    FtpSettings settings(int port, bool tls, const std::string& caBundle) const {
        FtpSettings result;
        result.Host = "127.0.0.1";
        result.Port = port;
        result.User = "tester";
        result.Password = "secret";
        result.UseTls = tls;
        result.CaBundle = caBundle;
        result.ConnectTimeoutSecs = 5;
        result.ResponseTimeoutSecs = 10;
        return result;
    }

    // The order matters: the server is declared last and so is destroyed first, while the
    // certificate and the folder it was started with still exist.
    TestCertificates fCertificates;
    TempDir fHome;
    TempDir fLocal;
    std::unique_ptr<FtpTestServer> fTlsServer;
};

TEST_F(TransferTlsTest, OnlyTheServerSignedByTheConfiguredAuthorityIsSpokenTo) {
    // A second server on the same folder, without TLS. It is needed for the case where the client
    // demands encryption and must fail instead of falling back to plain text.
    FtpTestServer plain(fHome.path().string());
    ASSERT_TRUE(plain.running());
    struct Case {
        const char* what;
        bool tlsServer;
        bool tls;
        std::string caBundle;
        bool works;
    };
    // An empty bundle means the system's authorities, which do not know the test authority, so
    // that case fails like the unrelated one. Exactly one combination may work.
    const Case cases[] = {
        {"TLS, the authority that signed the server", true, true, fCertificates.caFile(), true},
        {"TLS, an unrelated authority", true, true, fCertificates.otherCaFile(), false},
        {"TLS, the system's authorities", true, true, "", false},
        {"TLS required, the server offers none", false, true, fCertificates.caFile(), false},
        {"no TLS, the server requires it", true, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FtpClient client(settings(c.tlsServer ? fTlsServer->port() : plain.port(), c.tls, c.caBundle));
        const auto target = fLocal / "CRC.Ini";
        // All cases use the same target. Without the removal, the file from the first, successful
        // case would make the later ones look as if they had downloaded something.
        std::filesystem::remove(target);
        EXPECT_EQ(client.download("UpDates/CRC.Ini", target.string()), c.works) << client.errorText();
        // A refused connection must not leave an empty or partial file behind.
        EXPECT_EQ(std::filesystem::exists(target), c.works);
    }
}

TEST_F(TransferTlsTest, UploadAndListingGoOverTls) {
    FtpClient client(settings(fTlsServer->port(), true, fCertificates.caFile()));
    const auto source = fLocal.write("up.txt", "gizli veri");
    ASSERT_TRUE(client.upload(source.string(), "UpDates/up.txt")) << client.errorText();
    // Read from the server's own folder, so it shows what was really stored and not what the
    // client believes.
    EXPECT_EQ(fHome.read("UpDates/up.txt"), "gizli veri");
    const auto entries = client.list("UpDates");
    ASSERT_TRUE(entries) << client.errorText();
    // The entries are CRC.Ini, written in SetUp, and up.txt, uploaded just now.
    EXPECT_EQ(entries->size(), 2u);
}

TEST_F(TransferTlsTest, TheInstallationsSettingsSwitchTlsOnWithItsAuthority) {
    TempDir app;
    EnvGuard appDir("TELVARAN_APPDIR", app.path().c_str());
    // The transfer section with the given Tls value, and the authority of the installation.
    const auto settings = [&](const std::string& tls, const std::string& caBundle) {
        // The [Assistance] section names a host and nothing else. The second client below can
        // connect only if port, user, password and Tls come from [Transfer].
        return "[Transfer]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(fTlsServer->port()) +
               "\r\nUser=tester\r\nPassword=secret\r\nTls=" + tls +
               "\r\n[Assistance]\r\nHost=127.0.0.1\r\n[System]\r\nCaBundle=" + caBundle + "\r\n";
    };
    struct Case {
        const char* what;
        std::string settings;
        bool works;
    };
    // The value of Tls is read without regard to letter case. With "off" the connection fails
    // because the server refuses a login without TLS.
    const Case cases[] = {
        {"required, the signing authority", settings("required", fCertificates.caFile()), true},
        {"required in other letters", settings("Required", fCertificates.caFile()), true},
        {"required, an unrelated authority", settings("required", fCertificates.otherCaFile()), false},
        {"off", settings("off", fCertificates.caFile()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.write("Telvaran.Conf", c.settings);
        // A new guard in each round loads the file just written, so no case runs with the settings
        // of the one before.
        test::InstallConfigGuard install;
        install.load(app.path());
        FtpSettings transfer = TransferServer(CurrentInstallConfig());
        transfer.ConnectTimeoutSecs = 5;
        FtpClient updates(transfer);
        EXPECT_EQ(updates.connect(), c.works) << updates.errorText();
        // System information goes to the assistance host with the transfer server's settings.
        FtpSettings assistance = SystemInfoServer(InstallConfig::load(app.path().string()));
        assistance.ConnectTimeoutSecs = 5;
        FtpClient info(assistance);
        EXPECT_EQ(info.connect(), c.works) << info.errorText();
    }
}

} // namespace
} // namespace telvaran
