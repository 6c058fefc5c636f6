/*
 * Drives the support mail window from the press of the send button to the stored message. The
 * fixture starts a local mail server, installs the mail template and points the program's folder
 * and dialog log at a temporary directory. Each test then opens the window, fills in an address
 * and a subject, presses the button and spins the event loop until the window reports a new state.
 * The outcome is read from three places: the window itself, the dialog log and the messages the
 * server received. Besides a delivered mail, a certificate from the wrong authority and a window
 * closed in mid-send are covered.
 */
#include "framework/InstallSettings.h"
#include "framework/Threads.h"
#include "support/Ports.h"
#include "vendorlink/SupportMailPeer.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/qt/EventWait.h"
#include "support/qt/InstallConfigGuard.h"
#include "support/qt/MailReader.h"
#include "support/qt/NotifyLog.h"
#include "vendorlink/SupportMailSend.h"
#include "vendorlink/ui/DialogSendEMail.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

// The support window sending to a real aiosmtpd (implicit TLS, AUTH LOGIN) whose certificate a
// throwaway authority signed; the program folder holds the shipped template.
class SupportEMailSendWindowTest : public ::testing::Test {
protected:
    // The peer starts out configured with the authority that signed its certificate. A test that
    // needs a refusal or a dead server calls Configure again before it opens the window.
    void SetUp() override {
        ASSERT_TRUE(fPeer.running());
        fPeer.Configure(fPeer.certificates().caFile());
        ASSERT_TRUE(test::SupportMailPeer::InstallShippedTemplate(fDir, "app/Telvaran.Tpl"));
    }

    // An opened support window with no look-ups behind it and the user's typing done.
    void Open(TDialogTelvaranSendEMail& window) {
        // Set before ShowMail. This number comes back in the delivered subject: "1234" and the
        // typed "Yardım" arrive as "1234: Yardım".
        window.Mail().SetValue(TMailField::LicenseNo, u"1234"_s);
        window.ShowMail();
        window.show();
        ASSERT_TRUE(test::SpinEventsUntil([&] { return window.Activated(); }));
        window.Field(TMailField::EMail1)->setText(u"ofis@ornek.invalid"_s);
        window.Field(TMailField::Subject)->setText(u"Yardım"_s);
    }

    QStringList Dialogs() const { return test::NotifyLogDialogs(fDir / "notify.log"); }

    // Declared first because the guards and the peer below build their paths from it. Members are
    // destroyed in reverse order, so the directory outlives all of them.
    test::TempDir fDir;
    test::EnvGuard fAppDir{"TELVARAN_APPDIR", (fDir / "app").c_str()};
    test::EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    test::EnvGuard fDialogs{"TELVARAN_DIALOGS", "default"};
    test::InstallConfigGuard fInstall;
    test::SupportMailPeer fPeer{fDir.path()};
};

TEST_F(SupportEMailSendWindowTest, F9SendsAndTheBarEndsWithTheSuccessText) {
    TDialogTelvaranSendEMail window({}, u"yardim@zent.invalid"_s);
    Open(window);
    window.OkButton()->click();
    // The send runs on a worker thread, so click() returns before the mail is out and the result
    // has to be awaited through the event loop.
    ASSERT_TRUE(test::SpinEventsUntil([&] { return window.SendFinished(); }));
    EXPECT_TRUE(window.SendSucceeded());
    EXPECT_EQ(window.ProgressText(), u"İşlem başarıyla tamamlandı."_s);
    EXPECT_FALSE(window.OkButton()->isVisible());
    EXPECT_EQ(window.CancelButton()->text(), u"F10: Kapat"_s);
    EXPECT_TRUE(window.CancelButton()->font().bold());
    EXPECT_FALSE(window.Field(TMailField::Subject)->isVisible());
    EXPECT_TRUE(Dialogs().isEmpty()) << Dialogs().join(u'\n').toStdString();

    const auto received = fPeer.server().received();
    // Fatal on purpose, since front() on an empty vector is undefined.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(test::ReadEnvelope(received.front()).Recipients, QStringList({u"yardim@zent.invalid"_s}));
    // The server keeps the message beside the received path, with ".eml" appended.
    QFile eml(QString::fromStdString(received.front() + ".eml"));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    const test::ReadMail mail = test::ParseMail(eml.readAll());
    EXPECT_EQ(mail.header(u"Subject"_s), u"1234: Yardım"_s);
    window.CancelButton()->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SupportEMailSendWindowTest, AnUntrustedServerEndsWithAnErrorAndWithoutTheSuccessText) {
    // The server and its certificate stay the same; only the authority the program checks it
    // against changes, so the connection must be refused.
    fPeer.Configure(fPeer.certificates().otherCaFile());
    TDialogTelvaranSendEMail window({}, u"yardim@zent.invalid"_s);
    Open(window);
    window.OkButton()->click();
    ASSERT_TRUE(test::SpinEventsUntil([&] { return window.SendFinished(); }));
    EXPECT_FALSE(window.SendSucceeded());
    EXPECT_NE(window.ProgressText(), u"İşlem başarıyla tamamlandı."_s);
    EXPECT_FALSE(window.ProgressText().isEmpty());
    ASSERT_EQ(Dialogs().size(), 1);
    EXPECT_EQ(Dialogs().first(), u"error|E-Posta gönderilemedi !"_s);
    // The log was just written to by the failure, so this is where a password copied into an error
    // text would show.
    EXPECT_FALSE(QString::fromStdString(test::readFileBytes(fDir / "notify.log")).contains(QString::fromLatin1(test::SupportMailPeer::kPassword)));
    // Nothing typed is lost: the fields are back and F9 can try again.
    EXPECT_TRUE(window.Field(TMailField::Subject)->isVisible());
    EXPECT_EQ(window.Field(TMailField::Subject)->text(), u"Yardım"_s);
    EXPECT_TRUE(window.OkButton()->isVisible());
    EXPECT_TRUE(fPeer.server().received().empty());
    window.reject();
}

TEST_F(SupportEMailSendWindowTest, ClosingTheWindowStopsTheSend) {
    test::SilentPort silent;
    fPeer.Configure(fPeer.certificates().caFile(), silent.port());
    // The count is taken before the send, so the checks below measure the difference and do not
    // depend on workers that already exist.
    const int workersBefore = TThreadMgr::instance().Count();
    TDialogTelvaranSendEMail window({}, u"yardim@zent.invalid"_s);
    Open(window);
    window.OkButton()->click();
    ASSERT_TRUE(window.Sending());
    EXPECT_EQ(TThreadMgr::instance().Count(), workersBefore + 1);
    window.CancelButton()->click();
    EXPECT_FALSE(window.isVisible());
    // The worker gives up at once instead of waiting for the server's time-out.
    EXPECT_TRUE(test::SpinEventsUntil([&] { return !window.Sending(); }, 10000));
    EXPECT_EQ(TThreadMgr::instance().Count(), workersBefore);
    // A cancelled send does not count as finished, which is why neither a success nor an error
    // dialog may appear.
    EXPECT_FALSE(window.SendFinished());
    EXPECT_TRUE(Dialogs().isEmpty());
}

} // namespace
} // namespace telvaran
