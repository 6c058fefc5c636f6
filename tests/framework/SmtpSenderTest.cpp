/*
 * Sends mail with SendMail to a test SMTP server on this machine and checks both the result and
 * what the server stored. The fixture makes the certificates, installs their authority as the
 * trusted one before each test, and supplies a ready account and message that a test then alters
 * in one respect. The failure tests compare the start of the Turkish error text, which tells at
 * which stage a send stopped, and many also check that the server received nothing. Servers that
 * never answer are played by a bare listening socket.
 */
#include "framework/SmtpSender.h"

#include "framework/InstallSettings.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/qt/InstallConfigGuard.h"
#include "support/qt/MailReader.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telvaran {
namespace {

using test::SmtpServerTls;
using test::SmtpTestServer;
using test::TempDir;

// A port that takes connections (the kernel's backlog) and never says a word.
class SilentPort {
public:
    // The port field stays zero in the address, so the kernel picks a free port and getsockname
    // reads it back. fPort keeps its 0 if any of the three calls fails, which is why the tests
    // assert port() > 0 before they use it.
    SilentPort() {
        fSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fSocket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(fSocket, 4) == 0 &&
            ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            fPort = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(fSocket); }
    int port() const { return fPort; }

private:
    int fSocket = -1;
    int fPort = 0;
};

// The certificates are shared by a whole suite, while the config guard and the two directories are
// new for each test, because gtest builds a fresh fixture object each time.
class SmtpSenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sCertificates = new test::TestCertificates(); }
    // SmtpSenderModeTest inherits this pair but is a suite of its own, so the certificates are
    // made and deleted once more for it.
    static void TearDownTestSuite() {
        delete sCertificates;
        sCertificates = nullptr;
    }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with
        // missing certificates.
        ASSERT_TRUE(sCertificates->made());
        trust(sCertificates->caFile());
    }

    // Copies the current configuration and replaces one field, so the other settings stay as they
    // were. It must run before SendMail for the send to see the new authority.
    static void trust(const std::string& caBundle) {
        InstallConfig config = CurrentInstallConfig();
        config.System.CaBundle = caBundle;
        UseInstallConfig(config);
    }

    std::unique_ptr<SmtpTestServer> startServer(SmtpServerTls tls) {
        auto server = std::make_unique<SmtpTestServer>(
            out.path().string(), tls, sCertificates->serverCertificate(), sCertificates->serverKey());
        // ASSERT_TRUE cannot be used in a function that returns a value, so a server that failed
        // to start is still handed back. A test that depends on it can assert running() again.
        EXPECT_TRUE(server->running());
        return server;
    }

    static SmtpAccount account(int port, SmtpTls tls, const QString& password = QStringLiteral("secret")) {
        SmtpAccount result;
        // A name that the test certificate carries, so the host check passes unless a test changes
        // it.
        result.Host = QStringLiteral("localhost");
        result.Port = port;
        result.User = QStringLiteral("tester");
        result.Password = password;
        result.Tls = tls;
        // Generous limits for sends that should succeed; tests that wait for a time-out shorten
        // them.
        result.ConnectTimeoutSecs = 10;
        result.ResponseTimeoutSecs = 20;
        return result;
    }

    // Gathers the awkward cases in one message: Turkish letters in names, subject and file name,
    // characters outside the Turkish alphabet, and a body line holding a single dot, which would
    // end the SMTP data early if it were sent unchanged.
    TMailMessage message() const {
        TMailMessage result;
        result.From = {QStringLiteral("Işık Müşavirlik"), QStringLiteral("ofis@example.test")};
        result.To = {{QStringLiteral("Ödemiş Ticaret"), QStringLiteral("muhasebe@example.test")},
                     {QStringLiteral("Şahin Ltd"), QStringLiteral("sahin@example.test")}};
        result.ReplyTo = {QString(), QStringLiteral("yanit@example.test")};
        result.Organization = QStringLiteral("Işık Müşavirlik Bürosu");
        result.Subject = QStringLiteral("Şubat 2024 beyannameleri – 10 €");
        result.HtmlBody = QStringLiteral("<p>Sayın mükellef,</p>\n.\n<p>Ekte beyannameniz vardır.</p>");
        result.HighestPriority = true;
        // The length is given because the bytes contain a NUL: four for %PDF, then 00, 01 and FF
        // make 7. The file lies in a fixture directory, so it is still there when SendMail reads
        // it.
        const auto file = attachments.write("Beyanname Şubat.pdf", std::string("%PDF\0\x01\xff", 7));
        result.Attachments << QString::fromStdString(file.string());
        return result;
    }

    static inline test::TestCertificates* sCertificates = nullptr;
    test::InstallConfigGuard config;
    TempDir out;
    TempDir attachments;
};

// One pairing of server and client mode. Encrypted is the expected outcome and is compared with
// what the server recorded, not with what the client was asked to do.
struct ModeCase {
    const char* Label;
    SmtpServerTls Server;
    SmtpTls Client;
    bool Encrypted; // what the server saw
};

class SmtpSenderModeTest : public SmtpSenderTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SmtpSenderModeTest, DeliversWhatWasComposed) {
    const ModeCase& c = GetParam();
    auto server = startServer(c.Server);
    ASSERT_TRUE(server->running());
    const SmtpResult result = SendMail(account(server->port(), c.Client), message());
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_TRUE(result.Error.isEmpty());

    const auto received = server->received();
    // Fatal, because received[0] is used below.
    ASSERT_EQ(received.size(), 1u);
    const test::ReceivedEnvelope envelope = test::ReadEnvelope(received[0]);
    EXPECT_EQ(envelope.MailFrom, QStringLiteral("ofis@example.test"));
    // One envelope carries both recipients, in the order of the To list.
    EXPECT_EQ(envelope.Recipients,
              QStringList({QStringLiteral("muhasebe@example.test"), QStringLiteral("sahin@example.test")}));
    EXPECT_EQ(envelope.AuthMechanism, QStringLiteral("LOGIN"));
    EXPECT_EQ(envelope.Login, QStringLiteral("tester"));
    EXPECT_EQ(envelope.Tls, c.Encrypted);
    if (c.Encrypted) {
        EXPECT_TRUE(envelope.TlsVersion == QLatin1String("TLSv1.2") ||
                    envelope.TlsVersion == QLatin1String("TLSv1.3"))
            << envelope.TlsVersion.toStdString();
    }

    // The server keeps the mail itself beside the envelope, under the same base name with .eml
    // added.
    const test::ReadMail mail =
        test::ParseMail(QByteArray::fromStdString(test::readFileBytes(received[0] + ".eml")));
    ASSERT_TRUE(mail.Parsed) << mail.Error.toStdString();
    EXPECT_TRUE(mail.Defects.isEmpty()) << mail.Defects.join(QLatin1Char('\n')).toStdString();
    // The Turkish letters come back unchanged, but the en dash was sent as a hyphen and the euro
    // sign as EUR, so this text differs from the composed subject on purpose.
    EXPECT_EQ(mail.header(QStringLiteral("Subject")), QStringLiteral("Şubat 2024 beyannameleri - 10 EUR"));
    EXPECT_EQ(mail.header(QStringLiteral("Organization")), QStringLiteral("Işık Müşavirlik Bürosu"));
    EXPECT_EQ(mail.header(QStringLiteral("X-Priority")), QStringLiteral("1 (Highest)"));
    EXPECT_FALSE(mail.HeaderNames.contains(QStringLiteral("Bcc")));
    ASSERT_EQ(mail.To.size(), 2);
    EXPECT_EQ(mail.To[0].Name, QStringLiteral("Ödemiş Ticaret"));
    ASSERT_EQ(mail.Parts.size(), 2);
    // The body was composed with bare line feeds and may arrive with CRLF, so line ends are evened
    // out before comparing. The line with the single dot must have survived.
    EXPECT_EQ(QString(mail.Parts[0].Text).replace(QLatin1String("\r\n"), QLatin1String("\n")),
              QStringLiteral("<p>Sayın mükellef,</p>\n.\n<p>Ekte beyannameniz vardır.</p>"));
    EXPECT_EQ(mail.Parts[1].FileName, QStringLiteral("Beyanname Şubat.pdf"));
    EXPECT_EQ(mail.Parts[1].Data, QByteArray("%PDF\0\x01\xff", 7));
}

// The last row sets the two STARTTLS modes apart: ExplicitStartTls goes on unencrypted when the
// server does not offer it, whereas RequireStartTls gives up, as the next test shows. The labels
// become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, SmtpSenderModeTest,
    ::testing::Values(ModeCase{"Implicit", SmtpServerTls::Implicit, SmtpTls::Implicit, true},
                      ModeCase{"RequiredStartTls", SmtpServerTls::StartTls, SmtpTls::RequireStartTls, true},
                      ModeCase{"OfferedStartTls", SmtpServerTls::StartTls, SmtpTls::ExplicitStartTls, true},
                      ModeCase{"Plain", SmtpServerTls::None, SmtpTls::None, false},
                      ModeCase{"StartTlsNotOffered", SmtpServerTls::None, SmtpTls::ExplicitStartTls, false}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST_F(SmtpSenderTest, RequiredStartTlsIsNotDroppedWhenTheServerLacksIt) {
    auto server = startServer(SmtpServerTls::None);
    const SmtpResult result = SendMail(account(server->port(), SmtpTls::RequireStartTls), message());
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.startsWith(QStringLiteral("SMTP sunucusu güvenli bağlantı (STARTTLS) sunmuyor")))
        << result.Error.toStdString();
    // Reporting an error is not enough: the mail must not have gone out in the clear.
    EXPECT_TRUE(server->received().empty());
}

TEST_F(SmtpSenderTest, ServerThatWantsTlsRefusesAPlainSend) {
    auto server = startServer(SmtpServerTls::StartTls);
    const SmtpResult result = SendMail(account(server->port(), SmtpTls::None), message());
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.startsWith(QStringLiteral("SMTP sunucusu e-postayı kabul etmedi")))
        << result.Error.toStdString();
    EXPECT_TRUE(server->received().empty());
}

// Two trust settings times three TLS modes make six sends. ExplicitStartTls is among them because
// its fallback covers only a server without STARTTLS, not one whose certificate fails the check.
TEST_F(SmtpSenderTest, UntrustedCertificatesAreRefused) {
    for (const bool otherAuthority : {true, false}) {
        // Another authority, or none but the system's, which never signed the test certificate.
        trust(otherAuthority ? sCertificates->otherCaFile() : std::string());
        for (const auto& [serverTls, clientTls] : {std::pair{SmtpServerTls::Implicit, SmtpTls::Implicit},
                                                   {SmtpServerTls::StartTls, SmtpTls::RequireStartTls},
                                                   {SmtpServerTls::StartTls, SmtpTls::ExplicitStartTls}}) {
            auto server = startServer(serverTls);
            const SmtpResult result = SendMail(account(server->port(), clientTls), message());
            EXPECT_FALSE(result.Ok);
            EXPECT_TRUE(result.Error.startsWith(QStringLiteral("SMTP sunucusunun sertifikası doğrulanamadı")))
                << result.Error.toStdString();
            EXPECT_TRUE(server->received().empty());
        }
    }
}

// This machine's own name when it leads to the loopback only (nothing may leave the machine).
QString LoopbackHostName() {
    // The buffer is zeroed and its last byte kept back, so the name ends in a NUL even if
    // gethostname had to cut it. The name localhost is no use here, since the certificate covers
    // it.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || std::string(name) == "localhost")
        return {};
    addrinfo hints{};
    // Asking for one socket type keeps getaddrinfo from listing the same address once for each
    // type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0)
        return {};
    bool loopback = found != nullptr;
    for (addrinfo* at = found; at; at = at->ai_next) {
        if (at->ai_family == AF_INET)
            loopback &= (ntohl(reinterpret_cast<sockaddr_in*>(at->ai_addr)->sin_addr.s_addr) >> 24) == 127;
        else
            loopback = false;
    }
    ::freeaddrinfo(found);
    return loopback ? QString::fromLatin1(name) : QString();
}

TEST_F(SmtpSenderTest, NameOutsideTheCertificateIsRefused) {
    // The certificate names localhost and 127.0.0.1 only.
    const QString otherName = LoopbackHostName();
    // Whether the machine has such a name depends on its setup, so the test is skipped rather than
    // failed without one.
    if (otherName.isEmpty())
        GTEST_SKIP() << "no second name of the loopback here";
    auto server = startServer(SmtpServerTls::Implicit);
    SmtpAccount byAddress = account(server->port(), SmtpTls::Implicit);
    byAddress.Host = QStringLiteral("127.0.0.1");
    // The control: the same server and account succeed by address, so the refusal further down can
    // only come from the name.
    const SmtpResult good = SendMail(byAddress, message());
    EXPECT_TRUE(good.Ok) << good.Error.toStdString();
    SmtpAccount wrongName = byAddress;
    wrongName.Host = otherName;
    const SmtpResult result = SendMail(wrongName, message());
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.startsWith(QStringLiteral("SMTP sunucusunun sertifikası doğrulanamadı")))
        << result.Error.toStdString();
    // Just the control mail arrived.
    EXPECT_EQ(server->received().size(), 1u);
}

TEST_F(SmtpSenderTest, WrongPasswordIsReportedWithoutIt) {
    auto server = startServer(SmtpServerTls::Implicit);
    // The letter outside ASCII and the punctuation make the password easy to tell apart from the
    // rest of an error text.
    const QString password = QStringLiteral("Yanlış-Parola:42");
    const SmtpResult result = SendMail(account(server->port(), SmtpTls::Implicit, password), message());
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(
        result.Error.startsWith(QStringLiteral("SMTP sunucusu kullanıcı adını ya da parolayı kabul etmedi")))
        << result.Error.toStdString();
    EXPECT_FALSE(result.Error.contains(password));
    // AUTH LOGIN sends the password as Base64, so an error that quoted the exchange would reveal
    // it in this form too.
    EXPECT_FALSE(result.Error.contains(QString::fromLatin1(password.toUtf8().toBase64())));
    EXPECT_TRUE(server->received().empty());
}

TEST_F(SmtpSenderTest, ServerGoneIsAnErrorNotAHang) {
    auto server = startServer(SmtpServerTls::Implicit);
    // The port is read while the server still runs; after stop() nothing is left to answer there.
    const int port = server->port();
    server->stop();
    const SmtpResult result = SendMail(account(port, SmtpTls::Implicit), message());
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.startsWith(QStringLiteral("SMTP sunucusuna bağlanılamadı")))
        << result.Error.toStdString();
}

TEST_F(SmtpSenderTest, SilentServerTimesOut) {
    SilentPort silent;
    ASSERT_GT(silent.port(), 0);
    // Without TLS the connection is made at once and the missing greeting runs into the response
    // limit. Both ways of waiting must end in the same message.
    for (const SmtpTls tls : {SmtpTls::None, SmtpTls::Implicit}) {
        SmtpAccount quiet = account(silent.port(), tls);
        // TLS from the first byte waits for the handshake, which the connect limit covers.
        quiet.ConnectTimeoutSecs = 1;
        quiet.ResponseTimeoutSecs = 1;
        const SmtpResult result = SendMail(quiet, message());
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Error.startsWith(QStringLiteral("SMTP sunucusu zamanında yanıt vermedi")))
            << result.Error.toStdString();
    }
}

TEST_F(SmtpSenderTest, PlainClientOnATlsPortTimesOut) {
    // Both sides wait for the other to speak first.
    auto server = startServer(SmtpServerTls::Implicit);
    SmtpAccount plain = account(server->port(), SmtpTls::None);
    // The connect limit can stay as it is, because the connection itself succeeds; what never
    // comes is the greeting.
    plain.ResponseTimeoutSecs = 1;
    const SmtpResult result = SendMail(plain, message());
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.startsWith(QStringLiteral("SMTP sunucusu zamanında yanıt vermedi")))
        << result.Error.toStdString();
}

TEST_F(SmtpSenderTest, CancelEndsAWaitingSend) {
    SilentPort silent;
    ASSERT_GT(silent.port(), 0);
    int asked = 0;
    // Far longer than the test may take: only the cancel can end it in time.
    SmtpAccount quiet = account(silent.port(), SmtpTls::Implicit);
    quiet.ResponseTimeoutSecs = 600;
    // The callback says no five times and yes on the sixth call, so SendMail must keep asking
    // while it waits. The exact text below tells a cancel from a time-out.
    const SmtpResult result = SendMail(quiet, message(), [&] { return ++asked > 5; });
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, QStringLiteral("E-Posta gönderimi iptal edildi."));
}

TEST_F(SmtpSenderTest, RefusedMessagesNeverConnect) {
    SilentPort silent; // a send that got this far would wait for the greeting until the limit
    TMailMessage bad = message();
    // The line break inside the address would put a second RCPT command on the wire. The two good
    // recipients before it do not save the message: one bad address refuses the whole of it.
    bad.To << MailAddress{QString(), QStringLiteral("kurban@example.test>\r\nRCPT TO:<x@example.test")};
    SmtpAccount quiet = account(silent.port(), SmtpTls::Implicit);
    quiet.ResponseTimeoutSecs = 600;
    SmtpResult result = SendMail(quiet, bad);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.startsWith(QStringLiteral("Geçersiz e-posta adresi")))
        << result.Error.toStdString();

    // Each entry is something other than a bare host: a path, a user part, a port (which has a
    // field of its own), a space, or text after a bracketed IPv6 address.
    for (const QString& host :
         {QStringLiteral("evil.test/x"), QStringLiteral("user@127.0.0.1"), QString(),
          QStringLiteral("127.0.0.1:25"), QStringLiteral("a b"), QStringLiteral("[::1]x")}) {
        // Copied from the account above, so only the host differs between the rounds.
        SmtpAccount wrongHost = quiet;
        wrongHost.Host = host;
        result = SendMail(wrongHost, message());
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Error.startsWith(QStringLiteral("SMTP sunucusunun adı geçersiz")))
            << result.Error.toStdString();
    }
}

} // namespace
} // namespace telvaran
