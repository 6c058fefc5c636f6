/*
 * Runs a support mail through its whole path and compares what an SMTP peer received with what was
 * entered. The fields in fMail pass the checks, the resulting plan and the install settings become
 * an account and a message, and a TThread1 delivers them and reports through its Sent signal.
 * Send() walks that path and reads the install settings when called, so a test changes fields or
 * settings first. The last test opens no connection and only asks whether the setup is complete.
 */
#include "vendorlink/SupportMailSend.h"

#include "core/CoreTexts.h"
#include "framework/InstallSettings.h"
#include "framework/Utils.h"
#include "vendorlink/SupportMailPeer.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/qt/EventWait.h"
#include "support/qt/InstallConfigGuard.h"
#include "support/qt/MailReader.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

// A real aiosmtpd with implicit TLS and AUTH on loopback, its certificate from a throwaway
// authority that the installation trusts (System/CaBundle).
class SupportMailSendTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body. The peer is asserted before Configure because
    // Configure takes the port from the server object, which does not exist when the certificates
    // could not be made.
    void SetUp() override {
        ASSERT_TRUE(fPeer.running());
        fPeer.Configure(fPeer.certificates().caFile());
        ASSERT_TRUE(test::SupportMailPeer::InstallShippedTemplate(fDir, "Telvaran.Tpl"));
        fDir.write("bordro.txt", "Ocak bordrosu\n");
        // The length is given because the bytes contain a NUL: built from the bare literal, the
        // string would end after 8 bytes instead of 11.
        fDir.write("ekran görüntüsü.png", std::string("\x89PNG\r\n\x1a\n\0\x01\x02", 11));

        fMail.SetValue(TMailField::Company, u"Örnek Mali Müşavirlik"_s);
        fMail.SetValue(TMailField::LicenseNo, u"1234"_s);
        fMail.SetValue(TMailField::TerminalNo, u"001"_s);
        fMail.SetValue(TMailField::TeamViewerId, u"123456789"_s);
        fMail.SetValue(TMailField::ReSeller, u"Marmara Yazılım"_s);
        fMail.SetValue(TMailField::Recipient, u"destek@marmara.invalid"_s);
        fMail.SetValue(TMailField::EMail2, u"ofis@ornek.invalid"_s);
        fMail.SetValue(TMailField::Phone1, u"0216 111 11 11"_s);
        fMail.SetValue(TMailField::Subject, u"Bordro açılmıyor"_s);
        fMail.SetValue(TMailField::Description, u"Birinci satır\nİkinci satır\nÜçüncü satır"_s);
        fMail.AddAttachments({Path("bordro.txt"), Path("yok.txt"), Path("ekran görüntüsü.png")});
    }

    QString Path(const char* name) const { return QString::fromStdString((fDir / name).string()); }

    // Sends as the window does: the checks, the message, TThread1; the Sent report.
    std::pair<bool, QString> Send() {
        const auto plan = fMail.CheckBeforeSending(Path("Telvaran.Tpl"));
        // ASSERT_TRUE needs a function returning void, so the failure is recorded here and the
        // early return keeps the empty plan from being dereferenced below.
        EXPECT_TRUE(plan);
        if (!plan)
            return {false, {}};
        const InstallConfig config = CurrentInstallConfig();
        const SmtpAccount account = SupportMailAccount(config.SupportMail);
        const TMailMessage message = BuildSupportMessage(fMail, *plan, config.SupportMail,
                                                         QDateTime(QDate(2026, 12, 17), QTime(21, 30, 5)));
        EXPECT_TRUE(SupportMailSetupProblem(account, message).isEmpty());
        auto* thread = new TThread1(account, message);
        // QPointer turns null when the object is destroyed; that is how the last wait sees the
        // worker delete itself, so nothing here may delete it.
        QPointer<TThread1> alive(thread);
        EXPECT_TRUE(TThreadMgr::instance().Contains(thread));
        // Connected before start(), so a quick failure cannot report before anyone listens.
        QSignalSpy sent(thread, &TThread1::Sent);
        thread->start();
        EXPECT_TRUE(test::SpinEventsUntil([&] { return !sent.isEmpty(); }));
        // The worker frees itself once it has ended.
        EXPECT_TRUE(test::SpinEventsUntil([&] { return alive.isNull(); }));
        // The waits above only record a failure, and first() needs a non-empty list. The spy keeps
        // its own copies of the arguments, so they can be read after the thread is gone.
        if (sent.isEmpty())
            return {false, {}};
        return {sent.first().at(0).toBool(), sent.first().at(1).toString()};
    }

    // fDir has to stay first: fNotify and fPeer take their paths from it, and since members are
    // destroyed in reverse order the peer ends before its folder does.
    test::TempDir fDir;
    test::EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    test::InstallConfigGuard fInstall;
    test::SupportMailPeer fPeer{fDir.path()};
    TSendEMail fMail{true};
};

TEST_F(SupportMailSendTest, TheReceivedMessageCarriesEverythingTheWindowHeld) {
    const auto [ok, error] = Send();
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    const auto received = fPeer.server().received();
    ASSERT_EQ(received.size(), 1u);

    const test::ReceivedEnvelope envelope = test::ReadEnvelope(received.front());
    EXPECT_TRUE(envelope.Tls);
    EXPECT_EQ(envelope.Login, u"tester"_s);
    EXPECT_EQ(envelope.MailFrom, u"haberler@zent.invalid"_s);
    // The reseller field replaced the vendor's address.
    EXPECT_EQ(envelope.Recipients, QStringList({u"destek@marmara.invalid"_s}));

    // An entry of received() is a path without a suffix: ReadEnvelope takes it as it is, and with
    // .eml added it names the stored message.
    QFile eml(QString::fromStdString(received.front() + ".eml"));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    const test::ReadMail mail = test::ParseMail(eml.readAll());
    ASSERT_TRUE(mail.Parsed) << mail.Error.toStdString();
    EXPECT_TRUE(mail.Defects.isEmpty()) << mail.Defects.join(u'\n').toStdString();
    EXPECT_EQ(mail.header(u"Subject"_s), u"1234: Bordro açılmıyor"_s);
    EXPECT_EQ(mail.header(u"Organization"_s), u"Zent Bilgisayar"_s);
    EXPECT_TRUE(mail.header(u"X-Priority"_s).startsWith(u'1')) << mail.header(u"X-Priority"_s).toStdString();
    ASSERT_EQ(mail.From.size(), 1);
    EXPECT_EQ(mail.From[0].Name, u"Zent - Haberler"_s);
    ASSERT_EQ(mail.To.size(), 1);
    EXPECT_EQ(mail.To[0].Name, u"Marmara Yazılım"_s);
    EXPECT_EQ(mail.To[0].Address, u"destek@marmara.invalid"_s);
    // E-mail 1 is empty: replies go to e-mail 2.
    ASSERT_EQ(mail.ReplyTo.size(), 1);
    EXPECT_EQ(mail.ReplyTo[0].Address, u"ofis@ornek.invalid"_s);
    EXPECT_EQ(mail.ContentType, u"multipart/mixed"_s);

    ASSERT_EQ(mail.Parts.size(), 3);
    const test::ReadMailPart& html = mail.Parts[0];
    EXPECT_EQ(html.ContentType, u"text/html"_s);
    EXPECT_EQ(html.Charset, u"iso-8859-9"_s);
    // The numbers are searched with their table cells around them because a bare 1234 would also
    // be found inside 123456789.
    for (const QString& expected :
         {u"Örnek Mali Müşavirlik"_s, u"<td>1234</td>"_s, u"<td>001</td>"_s, u"<td>123456789</td>"_s,
          u"Marmara Yazılım"_s, u"destek@marmara.invalid"_s, u"0216 111 11 11"_s, u"ofis@ornek.invalid"_s,
          QDateTime(QDate(2026, 12, 17), QTime(21, 30, 5)).toString(GetDateTimeFormat(false)),
          u"Birinci satır<BR/>İkinci satır<BR/>Üçüncü satır"_s})
        EXPECT_TRUE(html.Text.contains(expected)) << expected.toStdString();
    // Placeholders are names between carets and no value above contains one, so a caret left in
    // the body would belong to an unfilled placeholder.
    EXPECT_FALSE(html.Text.contains(u'^'));
    EXPECT_EQ(html.Text.count(u"<BR/>"_s), 2);

    // The missing file was left out; the others arrive as they are on disk.
    EXPECT_EQ(mail.Parts[1].Disposition, u"attachment"_s);
    EXPECT_EQ(mail.Parts[1].FileName, u"bordro.txt"_s);
    EXPECT_EQ(mail.Parts[1].Data, QByteArray("Ocak bordrosu\n"));
    EXPECT_EQ(mail.Parts[2].FileName, u"ekran görüntüsü.png"_s);
    EXPECT_EQ(mail.Parts[2].Data, QByteArray("\x89PNG\r\n\x1a\n\0\x01\x02", 11));
}

// Only the address is cleared; the reseller's name stays in its field. The name on the To line
// still changes together with the address, so the vendor's mailbox is not labelled with the
// reseller's name.
TEST_F(SupportMailSendTest, WithoutAResellerAddressTheVendorsSupportGetsIt) {
    fMail.SetValue(TMailField::Recipient, {});
    const auto [ok, error] = Send();
    ASSERT_TRUE(ok) << error.toStdString();
    const auto received = fPeer.server().received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(test::ReadEnvelope(received.front()).Recipients, QStringList({u"yardim@zent.invalid"_s}));
    QFile eml(QString::fromStdString(received.front() + ".eml"));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    const test::ReadMail mail = test::ParseMail(eml.readAll());
    ASSERT_EQ(mail.To.size(), 1);
    EXPECT_EQ(mail.To[0].Name, u"Zent Bilgisayar"_s);
}

// The server keeps its certificate; only the authority in the settings changes, before Send()
// reads them. The connection fails before a message is handed over, so the peer has stored
// nothing.
TEST_F(SupportMailSendTest, AServerCertificateFromAnotherAuthorityIsRefused) {
    fPeer.Configure(fPeer.certificates().otherCaFile());
    const auto [ok, error] = Send();
    EXPECT_FALSE(ok);
    // The mail layer's reason, not a word of success.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(error, QString::fromUtf16(core_texts::UnknownFailure));
    EXPECT_FALSE(error.contains(QString::fromLatin1(test::SupportMailPeer::kPassword)));
    EXPECT_TRUE(fPeer.server().received().empty());
}

// Starts from a copy of the current settings, so host, port and authority still fit and the login
// is what fails.
TEST_F(SupportMailSendTest, AWrongPasswordIsReportedWithoutThePassword) {
    InstallConfig config = CurrentInstallConfig();
    config.SupportMail.Password = "yanlis-Parola";
    UseInstallConfig(config);
    const auto [ok, error] = Send();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(u"yanlis-Parola"_s));
    EXPECT_TRUE(fPeer.server().received().empty());
}

// Problems come one at a time, server before recipient. With an empty configuration the server is
// named; once Host is set, the missing recipient is; once the Recipient field is filled, the
// answer is empty.
TEST(SupportMailSetup, MissingServerOrRecipientIsNamedBeforeAnyConnection) {
    SupportMailConfig config;
    TSendEMail mail(true);
    TSendPlan plan;
    EXPECT_EQ(SupportMailSetupProblem(SupportMailAccount(config),
                                      BuildSupportMessage(mail, plan, config, QDateTime::currentDateTime())),
              QString::fromUtf16(u"E-Posta sunucusu ayarlarda tanımlanmamış (Telvaran.Conf, SupportMail)."));
    config.Host = "127.0.0.1";
    EXPECT_TRUE(SupportMailSetupProblem(SupportMailAccount(config),
                                        BuildSupportMessage(mail, plan, config, QDateTime::currentDateTime()))
                    .startsWith(u"Alıcı adresi"_s));
    mail.SetValue(TMailField::Recipient, u"bayi@ornek.invalid"_s);
    EXPECT_TRUE(SupportMailSetupProblem(SupportMailAccount(config),
                                        BuildSupportMessage(mail, plan, config, QDateTime::currentDateTime()))
                    .isEmpty());
}

} // namespace
} // namespace telvaran
