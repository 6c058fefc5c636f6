/*
 * Sends real messages through an SMTP server run by the test and checks what arrived, or that
 * nothing did. The server leaves each message under fOut, received() gives the base paths, and
 * from these the envelope and the parsed mail are read. The order matters: the server starts first
 * because the account needs its port, then come firms and files, then opened(), and last Send().
 * Failures are judged by the return value, CloseIt() and the single notice in fPresenter.
 */
#include "SenderFixture.h"

#include "framework/StringConversions.h"
#include "mail/MailTexts.h"
#include "support/SmtpTestServer.h"
#include "support/TestCertificates.h"
#include "support/qt/MailReader.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace telvaran {
namespace {

using test::SmtpServerTls;
using test::SmtpTestServer;

class SendEMailsTest : public test::SenderFixture {
protected:
    const test::TestCertificates& fCertificates = test::TestCertificates::Shared();

    // Changes just the CA bundle in a copy of the current configuration and installs that copy, so
    // the sender can verify the test server's certificate. Without the certificates the test stops
    // here, as the TLS cases could not work.
    void SetUp() override {
        ASSERT_TRUE(fCertificates.made());
        InstallConfig config = CurrentInstallConfig();
        config.System.CaBundle = fCertificates.caFile();
        UseInstallConfig(config);
    }

    // EXPECT is used because ASSERT returns without a value and can't stand in a function with a
    // result. A test that can't go on without the server has to assert running() itself.
    std::unique_ptr<SmtpTestServer> startServer(SmtpServerTls tls) {
        auto server = std::make_unique<SmtpTestServer>(fOut.path().string(), tls, fCertificates.serverCertificate(),
                                                       fCertificates.serverKey());
        EXPECT_TRUE(server->running());
        return server;
    }

    // Taxpayers 1..count, each with an address and one declaration; returns the files.
    QStringList addTaxpayers(int count) {
        QStringList files;
        for (int i = 1; i <= count; ++i) {
            // Repeats one digit ten times, so i = 3 gives 3333333333. The digit is '0' + i, which
            // limits count to 9.
            const QString vergiNo = QString(10, QChar(u'0' + i));
            addFirm(vergiNo, QStringLiteral("Mükellef %1").arg(i), {QStringLiteral("m%1@example.test").arg(i)});
            files << addFile(vergiNo, QStringLiteral("Mükellef %1").arg(i), QStringLiteral("KDV1"), QStringLiteral("B"));
        }
        return files;
    }

    // The model as the window has it once opened, with the subject typed.
    std::unique_ptr<TEMailSenderModel> opened() {
        auto model = std::make_unique<TEMailSenderModel>(fStores, fUserCode, &fFiles);
        model->BuildMessageList();
        model->Subject = QStringLiteral("Ocak 2024 beyannameleriniz");
        return model;
    }

    // The base path has no extension; this adds the one of the message itself, while ReadEnvelope
    // takes the same base for the envelope.
    test::ReadMail read(const std::string& base) const {
        return test::ParseMail(QByteArray::fromStdString(test::readFileBytes(base + ".eml")));
    }

    // The servers write here. They are locals of the tests, so they are gone before the folder is.
    test::TempDir fOut;
};

// Server is what the other side offers and BaglantiTuru what the account asks for; Encrypted is
// the outcome expected of the two together.
struct SendCase {
    const char* Label;
    SmtpServerTls Server;
    int BaglantiTuru;
    bool Encrypted;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SendEMailsModeTest : public SendEMailsTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendEMailsModeTest, EachTaxpayerGetsOneMessageWithAllItsFiles) {
    const SendCase& c = GetParam();
    auto server = startServer(c.Server);
    ASSERT_TRUE(server->running());
    saveAccount(QStringLiteral("Ofis"), QStringLiteral("localhost"), server->port(), c.BaglantiTuru);
    addFirm(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), {QStringLiteral("odemis@example.test")});
    addFirm(QStringLiteral("2222222222"), QStringLiteral("Şahin Ltd"), {QStringLiteral("sahin@example.test")});
    const QString kdv = addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("B"));
    // This row lies between the two of the first taxpayer, so the messages can only come out right
    // if rows are grouped and not just taken in sequence.
    const QString muhsgk = addFile(QStringLiteral("2222222222"), QStringLiteral("Şahin Ltd"), QStringLiteral("MUHSGK"), QStringLiteral("T"));
    const QString kdvSlip = addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("T"));
    auto model = opened();
    ASSERT_EQ(model->Messages().size(), 2);
    // Moves to the second message, so the file dropped below belongs to it alone. Sending must not
    // lose this position, which is checked afterwards.
    model->NavigateNext();
    const QString dropped = filePath(QStringLiteral("Fatura Şubat.pdf"));
    // Creates an empty file; the temporary closes it at the end of the statement. It has to exist
    // before Send, which reads the attachments from disk.
    QFile(dropped).open(QIODevice::WriteOnly);
    model->AddFiles({dropped, dropped});

    ASSERT_TRUE(model->Send(QStringLiteral("Ofis")));
    // False after a complete success; the failing sends below expect true.
    EXPECT_FALSE(model->CloseIt());
    EXPECT_FALSE(model->Sending());
    EXPECT_EQ(model->Current(), 1); // back where the user was
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::SendingSucceeded)}));

    const auto received = server->received();
    ASSERT_EQ(received.size(), 2u);
    // Each connection comes from a client port of its own, so a single distinct port means the
    // messages shared one connection.
    std::set<int> connections;
    for (const std::string& base : received) {
        const test::ReceivedEnvelope envelope = test::ReadEnvelope(base);
        EXPECT_EQ(envelope.MailFrom, QStringLiteral("ofis@example.test"));
        EXPECT_EQ(envelope.Tls, c.Encrypted);
        EXPECT_EQ(envelope.AuthMechanism, QStringLiteral("LOGIN"));
        connections.insert(envelope.PeerPort);
    }
    EXPECT_EQ(connections.size(), 1u) << "every message over the one connection";

    const test::ReadMail first = read(received[0]);
    ASSERT_TRUE(first.Parsed) << first.Error.toStdString();
    EXPECT_TRUE(first.Defects.isEmpty()) << first.Defects.join(u'\n').toStdString();
    EXPECT_EQ(first.ContentType, QStringLiteral("multipart/mixed"));
    EXPECT_EQ(first.header(QStringLiteral("Subject")), QStringLiteral("Ocak 2024 beyannameleriniz"));
    EXPECT_EQ(first.header(QStringLiteral("Organization")), QStringLiteral("Işık Müşavirlik"));
    ASSERT_EQ(first.From.size(), 1);
    EXPECT_EQ(first.From[0].Name, QStringLiteral("Ayşe YILMAZ"));
    ASSERT_EQ(first.To.size(), 1);
    EXPECT_EQ(first.To[0].Name, QStringLiteral("Ödemiş Ticaret"));
    EXPECT_EQ(first.To[0].Address, QStringLiteral("odemis@example.test"));
    // The HTML body and the two declarations, in the order they were selected.
    ASSERT_EQ(first.Parts.size(), 3);
    EXPECT_EQ(first.Parts[0].ContentType, QStringLiteral("text/html"));
    // ISO 8859-9 is the Latin set with the Turkish letters, so ş, ı and ğ survive without UTF-8.
    EXPECT_EQ(first.Parts[0].Charset, QStringLiteral("iso-8859-9"));
    // The expected text is written with bare LF, so the CRLF of the mail is evened out first.
    const QString body = QString(first.Parts[0].Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_TRUE(body.contains(QStringLiteral("<p>Sayın Ödemiş Ticaret,</p>\n<p>Ekteki beyannameleriniz:</p>\n"
                                             "<li>KDV1 Ocak 2024 Beyanname 1111111111_KDV1_B.pdf</li>\n"
                                             "<li>KDV1 Ocak 2024 Tahakkuk 1111111111_KDV1_T.pdf</li>\n"
                                             "<p>Işık Müşavirlik - Ayşe YILMAZ</p>")))
        << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("Diğer dosyalar")));
    EXPECT_EQ(first.Parts[1].FileName, QStringLiteral("1111111111_KDV1_B.pdf"));
    // addFile writes the file's own path into it, so equal bytes prove that this very file was
    // attached and not another one.
    EXPECT_EQ(first.Parts[1].Data, QByteArray("%PDF-1.4 " + kdv.toUtf8()));
    EXPECT_EQ(first.Parts[2].FileName, QStringLiteral("1111111111_KDV1_T.pdf"));
    EXPECT_EQ(first.Parts[2].Data, QByteArray("%PDF-1.4 " + kdvSlip.toUtf8()));

    const test::ReadMail second = read(received[1]);
    ASSERT_TRUE(second.Parsed) << second.Error.toStdString();
    ASSERT_EQ(second.To.size(), 1);
    EXPECT_EQ(second.To[0].Address, QStringLiteral("sahin@example.test"));
    ASSERT_EQ(second.Parts.size(), 3); // the file dropped twice went once
    EXPECT_EQ(second.Parts[1].FileName, QStringLiteral("2222222222_MUHSGK_T.pdf"));
    EXPECT_EQ(second.Parts[1].Data, QByteArray("%PDF-1.4 " + muhsgk.toUtf8()));
    EXPECT_EQ(second.Parts[2].FileName, QStringLiteral("Fatura Şubat.pdf"));
    const QString secondBody = QString(second.Parts[0].Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_TRUE(secondBody.contains(QStringLiteral("<p>Diğer dosyalar:</p>\n<li>Fatura Şubat.pdf</li>")))
        << secondBody.toStdString();
}

// The last two cases share type 3: it encrypts when the server offers STARTTLS and otherwise sends
// in the clear. Type 2 does not give way like this, as RequiredStartTlsRefusesAPlainServer shows.
INSTANTIATE_TEST_SUITE_P(Modes, SendEMailsModeTest,
                         ::testing::Values(SendCase{"Plain", SmtpServerTls::None, 0, false},
                                           SendCase{"Implicit", SmtpServerTls::Implicit, 1, true},
                                           SendCase{"RequiredStartTls", SmtpServerTls::StartTls, 2, true},
                                           SendCase{"OfferedStartTls", SmtpServerTls::StartTls, 3, true},
                                           SendCase{"StartTlsNotOffered", SmtpServerTls::None, 3, false}),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(SendEMailsTest, FailureOnTheThirdOfFiveLeavesTwoSent) {
    auto server = startServer(SmtpServerTls::StartTls);
    saveAccount(QStringLiteral("Ofis"), QStringLiteral("localhost"), server->port(), 2);
    const QStringList files = addTaxpayers(5);
    auto model = opened();
    ASSERT_EQ(model->Messages().size(), 5);
    // The file goes missing after the messages were built, so the trouble shows up only when the
    // third is sent. Messages 1 and 2 are already delivered and stay so; 4 and 5 are not tried.
    ASSERT_TRUE(QFile::remove(files[2]));

    EXPECT_FALSE(model->Send(QStringLiteral("Ofis")));
    EXPECT_TRUE(model->CloseIt());
    EXPECT_FALSE(model->Sending());
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::SendingFailed)}));
    const auto received = server->received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(test::ReadEnvelope(received[0]).Recipients, QStringList({QStringLiteral("m1@example.test")}));
    EXPECT_EQ(test::ReadEnvelope(received[1]).Recipients, QStringList({QStringLiteral("m2@example.test")}));
}

TEST_F(SendEMailsTest, ServerThatCannotBeReachedSendsNothing) {
    // Borrows a port from a server that ends with the inner scope, so nothing is listening there
    // when Send tries it.
    int port = 0;
    {
        auto server = startServer(SmtpServerTls::None);
        port = server->port();
    }
    saveAccount(QStringLiteral("Ofis"), QStringLiteral("localhost"), port, 0);
    addTaxpayers(2);
    auto model = opened();

    EXPECT_FALSE(model->Send(QStringLiteral("Ofis")));
    EXPECT_TRUE(model->CloseIt());
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::SendingFailed)}));
}

TEST_F(SendEMailsTest, ConnectingIsTriedThreeTimes) {
    // A server that hangs up on every caller before its greeting. The sending waits with events
    // served, so this thread's server sees each attempt.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int attempts = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        // One signal may stand for several waiting callers, so the queue is emptied each time.
        // abort() drops the connection at once, and deleteLater() leaves the deletion to the event
        // loop.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++attempts;
            socket->abort();
            socket->deleteLater();
        }
    });
    // The server listens on the IPv4 loopback address alone. "localhost" might resolve to IPv6
    // first and miss it, which would spoil the count.
    saveAccount(QStringLiteral("Ofis"), QStringLiteral("127.0.0.1"), server.serverPort(), 0);
    addTaxpayers(1);
    auto model = opened();

    EXPECT_FALSE(model->Send(QStringLiteral("Ofis")));
    // Three attempts count as one failure for the user, who sees a single notice.
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::SendingFailed)}));
}

// Type 2 insists on STARTTLS and this server doesn't offer it. The sending has to end there, with
// no message handed over unencrypted.
TEST_F(SendEMailsTest, RequiredStartTlsRefusesAPlainServer) {
    auto server = startServer(SmtpServerTls::None);
    saveAccount(QStringLiteral("Ofis"), QStringLiteral("localhost"), server->port(), 2);
    addTaxpayers(1);
    auto model = opened();

    EXPECT_FALSE(model->Send(QStringLiteral("Ofis")));
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::SendingFailed)}));
    EXPECT_TRUE(server->received().empty());
}

TEST_F(SendEMailsTest, WrongPasswordSendsNothing) {
    auto server = startServer(SmtpServerTls::Implicit);
    saveAccount(QStringLiteral("Ofis"), QStringLiteral("localhost"), server->port(), 1);
    // saveAccount stores a fixed password, so the saved row is changed afterwards. It is the only
    // account, which makes First() enough to find it. The store is closed again before opened(),
    // as the model opens it itself.
    TClientDataSet& mails = fStores.ClientDataSetEMails;
    fStores.ClientDataSetEMailsOpen(fUserCode);
    mails.First();
    mails.Edit();
    mails.SetValue(QStringLiteral("Parola"), QStringLiteral("yanlis-parola"));
    mails.Post();
    fStores.ClientDataSetEMailsClose();
    addTaxpayers(1);
    auto model = opened();

    EXPECT_FALSE(model->Send(QStringLiteral("Ofis")));
    EXPECT_TRUE(server->received().empty());
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::SendingFailed)}));
}

} // namespace
} // namespace telvaran
