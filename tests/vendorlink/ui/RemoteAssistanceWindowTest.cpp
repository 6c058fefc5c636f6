// The remote-assistance window against the stand-in assistance server: opened by the tray item or
// by an assistant's message through the tray window's link, its chat tabs, the request's refusals
// and the ways it closes.
#include "vendorlink/ui/RemoteAssistanceWindow.h"

#include "RemoteAssistanceFixture.h"
#include "core/CoreHooks.h"
#include "support/FtpTestServer.h"
#include "support/ProgramFolder.h"
#include "vendorlink/VendorLinkTexts.h"
#include "vendorlink/ui/RemoteAssistanceFrame.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

using namespace telvaran;
using namespace telvaran::test;
using namespace Qt::StringLiterals;

namespace {

// Drives the window from both sides, as the user through its widgets and as the server through the
// texts it sends. Up to three connections matter: LinkPeer is the tray window's link, NotifyPeer
// the window's own, and ChannelPeer the one a request opens. A test starts either with ConnectLink
// and an assistant's message, which leads straight to a chat, or with OpenFromTray, which leads to
// the channel list. Effects arrive through the event loop, so most steps wait with SpinEventsUntil
// before they check.
class RemoteAssistanceWindowTest : public RemoteAssistanceFixture {
protected:
    // The hooks are reset before the installation, because OpenFromTray reaches the window through
    // them and a later reset would remove it again.
    RemoteAssistanceWindowTest() {
        Hooks() = CoreHooks();
        InstallRemoteAssistance(fLink, fDatabase.get());
    }
    // A test may end with the window still open. It is deleted here, while the base fixture's
    // link, database and server still exist, since base members are destroyed after this body.
    ~RemoteAssistanceWindowTest() override {
        if (TDialogTelvaranRemoteAssistance* window = RemoteAssistanceWindow())
            delete window;
        Hooks() = CoreHooks();
    }

    // The tray window's link is connected and announced.
    void ConnectLink() {
        fLink.ConnectToServer();
        // LinkPeer is negative until the server knows the link's connection; texts sent to it
        // earlier would have no receiver.
        ASSERT_TRUE(SpinEventsUntil([&] { return LinkPeer() >= 0; }));
    }
    // An assistant writes through the tray window's link.
    void AssistantWrites(const QString& guid, const QString& name, const QString& message) {
        // The fields are assistant GUID, name, message and time. The history later shows the fixed
        // time in brackets before the name.
        fServer.Send(u"SendMessageToClient|"_s + guid + u'|' + name + u'|' + message + u"|18/12/2026 10:00:00"_s,
                     LinkPeer());
    }
    TDialogTelvaranRemoteAssistance* Window() const { return RemoteAssistanceWindow(); }
    // Opened from the tray; the server's list has arrived.
    void OpenFromTray(const QString& list = TwoChannels()) {
        ASSERT_TRUE(Hooks().OpenWindow(TrayItem::TrayRemoteAssistance));
        ASSERT_NE(Window(), nullptr);
        ASSERT_TRUE(Hooks().IsWindowOpen(TrayItem::TrayRemoteAssistance));
        ASSERT_TRUE(WaitForNotifyPeer());
        fServer.Send(list, NotifyPeer());
        // The footer shows the number of channels, so leaving "0" means the list was taken in. An
        // empty list never changes it, so for a text ending in "{}" the wait ends at once and the
        // caller has to flush the events itself.
        ASSERT_TRUE(SpinEventsUntil([&] { return Window()->GridFooter()->text() != u"0"_s || list.endsWith(u"{}"_s); }));
    }
    void TypeDescription(const QString& description) {
        // The field may still show its hint, which does not count as a description, so it gets the
        // focus first, as it would from a user, and the text after that.
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(Window()->Description(), &in);
        Window()->Description()->setPlainText(description);
    }
    // The transfer server (active mode only) serving `home`.
    std::unique_ptr<FtpTestServer> StartTransferServer(const std::filesystem::path& home) {
        FtpTestServer::Options options;
        options.ActiveOnly = true;
        auto ftp = std::make_unique<FtpTestServer>(home.string(), options);
        // The port is known once the server exists, so the configuration is changed afterwards,
        // and before a transfer needs it. The caller keeps the returned server alive for the whole
        // test.
        InstallConfig config = CurrentInstallConfig();
        config.Transfer.Host = "127.0.0.1";
        config.Transfer.Port = ftp->port();
        config.Transfer.User = options.User;
        config.Transfer.Password = options.Password;
        UseInstallConfig(config);
        return ftp;
    }
    QString HistoryOf(int page) const {
        // Pages 0 and 1 are the channel list and the waiting page, not chat frames. For them, or
        // for a page that does not exist yet, the cast gives null and the result is empty, so this
        // can be polled; the window itself must exist.
        auto* frame = qobject_cast<TFrameTelvaranRemoteAssistance*>(Window()->PageControl()->widget(page));
        return frame ? frame->History()->toPlainText() : QString();
    }
    // Searches the texts of all connections, for checks where it does not matter which one carried
    // the text.
    bool SomewhereSent(const QString& part) const {
        for (const QString& sent : fServer.AllTexts())
            if (sent.contains(part))
                return true;
        return false;
    }
};

} // namespace

TEST_F(RemoteAssistanceWindowTest, AnAssistantsMessageOpensTheChatDirectlyOneTabPerAssistant) {
    ASSERT_NO_FATAL_FAILURE(ConnectLink());
    AssistantWrites(AssistA, u"Ayşe"_s, u"Merhaba, nasıl yardımcı olabilirim?"_s);
    // Two fixed pages plus one chat make three, so the first chat sits at index 2.
    ASSERT_TRUE(SpinEventsUntil([&] { return Window() && Window()->PageControl()->count() == 3; }));
    QTabWidget* pages = Window()->PageControl();
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_FALSE(pages->tabBar()->isHidden());
    // The list and waiting pages stay in the control with hidden tabs, which is why chat indexes
    // do not start at 0.
    EXPECT_FALSE(pages->isTabVisible(0));
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(pages->tabText(2), u"Ayşe"_s);
    EXPECT_EQ(Window()->windowTitle(), u"Uzaktan Yardım - [Ayşe]"_s);
    EXPECT_TRUE(HistoryOf(2).contains(u"Merhaba, nasıl yardımcı olabilirim?"_s));
    EXPECT_TRUE(HistoryOf(2).startsWith(text(vendorlink_texts::RemoteSecurityNotice)));
    EXPECT_TRUE(HistoryOf(2).contains(u"(18/12/2026 10:00:00) Ayşe:"_s));

    AssistantWrites(AssistB, u"Can"_s, u"Ben de buradayım"_s);
    ASSERT_TRUE(SpinEventsUntil([&] { return pages->count() == 4; }));
    EXPECT_EQ(pages->currentIndex(), 3);
    // A further message from a known assistant reuses that tab and brings it to the front: the
    // count stays 4 and the current page goes from 3 back to 2.
    AssistantWrites(AssistA, u"Ayşe"_s, u"İkinci ileti"_s);
    ASSERT_TRUE(SpinEventsUntil([&] { return HistoryOf(2).contains(u"İkinci ileti"_s); }));
    EXPECT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->currentIndex(), 2);
    // The window told the server once per new chat.
    ASSERT_TRUE(WaitForNotifyPeer());
    // Three messages came in but just two opened a chat, so state 3 is reported twice, on the
    // window's own connection.
    EXPECT_TRUE(SpinEventsUntil([&] { return TextsOf(NotifyPeer()).count(u"SetClientState|"_s + ClientGuid + u"|3"_s) == 2; }));
}

// Enter in the input sends on the channel and empties it; the line lands in the history.
TEST_F(RemoteAssistanceWindowTest, EnterInTheInputSendsTheMessage) {
    ASSERT_NO_FATAL_FAILURE(ConnectLink());
    AssistantWrites(AssistA, u"Ayşe"_s, u"Merhaba"_s);
    ASSERT_TRUE(SpinEventsUntil([&] { return Window() && Window()->ActiveFrame(); }));
    ASSERT_TRUE(WaitForNotifyPeer());
    // The chat was opened by a message, so the channel list has not been delivered yet; it is sent
    // and taken in before the user writes.
    fServer.Send(TwoChannels(), NotifyPeer());
    ASSERT_TRUE(SpinEventsUntil([&] { return !Window()->Model().dxMemData.IsEmpty(); }));
    QTextEdit* input = Window()->ActiveFrame()->Input();
    EXPECT_FALSE(Window()->RASendButton()->isEnabled());
    input->insertPlainText(u"Yazıcı çalışmıyor"_s);
    EXPECT_TRUE(Window()->RASendButton()->isEnabled());
    // The default button follows the input: Send while there is text, OK once it is empty again.
    // Enter in the input sends the message in both senses of the test, by emptying the field and
    // by reaching the server.
    EXPECT_TRUE(Window()->RASendButton()->isDefault());
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(input->toPlainText().isEmpty());
    EXPECT_FALSE(Window()->RASendButton()->isEnabled());
    EXPECT_TRUE(Window()->OkButton()->isDefault());
    ASSERT_TRUE(SpinEventsUntil([&] { return SomewhereSent(u"SendMessageToAssist|"_s + AssistA + u'|' + ClientGuid + u'|'); }));
    EXPECT_TRUE(SomewhereSent(u"Yazıcı çalışmıyor"_s));
    // The user's own line is headed by a name just as the assistant's lines are, and the sent text
    // ends the history.
    EXPECT_TRUE(HistoryOf(2).contains(u"Ofis:"_s));
    EXPECT_TRUE(HistoryOf(2).endsWith(u"Yazıcı çalışmıyor"_s));
}

TEST_F(RemoteAssistanceWindowTest, ClosingTheLastTabClosesTheWindowAndLeavesTheChat) {
    ASSERT_NO_FATAL_FAILURE(ConnectLink());
    AssistantWrites(AssistA, u"Ayşe"_s, u"Merhaba"_s);
    ASSERT_TRUE(SpinEventsUntil([&] { return Window() && Window()->ActiveFrame(); }));
    EXPECT_TRUE(Window()->TabSheetCloseAction()->isEnabled());
    EXPECT_EQ(Window()->TabSheetCloseAction()->shortcut(), QKeySequence(u"Ctrl+F4"_s));
    // Closing the last chat would leave no page to show, so the whole window goes, after one
    // confirmation.
    Window()->TabSheetCloseAction()->trigger();
    ASSERT_TRUE(SpinEventsUntil([&] { return Window() == nullptr; }));
    EXPECT_FALSE(Hooks().IsWindowOpen(TrayItem::TrayRemoteAssistance));
    EXPECT_EQ(Dialogs(), QStringList{u"confirmation|"_s + text(vendorlink_texts::RemoteAskCloseWindow)});
    // The assistant is told that the user left, and the window's own connection ends with it.
    EXPECT_TRUE(SpinEventsUntil([&] { return SomewhereSent(u"SendCommandToAssist|"_s + AssistA + u'|' + ClientGuid + u"|CommandLeaveChat|"_s); }));
    EXPECT_TRUE(SpinEventsUntil([&] { return fServer.At(NotifyPeer()).Closed; }));
}

TEST_F(RemoteAssistanceWindowTest, CommandCloseChatOnTheLastChatClosesWithoutQuestionOrLeave) {
    ASSERT_NO_FATAL_FAILURE(ConnectLink());
    AssistantWrites(AssistA, u"Ayşe"_s, u"Merhaba"_s);
    ASSERT_TRUE(SpinEventsUntil([&] { return Window() && Window()->ActiveFrame(); }));
    ASSERT_TRUE(WaitForNotifyPeer());
    // The order comes over the tray window's link, not over the window's own connection, and still
    // has to reach the open chat.
    fServer.Send(u"SendCommandToClient|"_s + AssistA + u"|Ayşe|CommandCloseChat"_s, LinkPeer());
    ASSERT_TRUE(SpinEventsUntil([&] { return Window() == nullptr; }));
    // Once this connection is closed, whatever the window sent on it has arrived, so the check
    // below that no leave command was sent is not made too early.
    EXPECT_TRUE(SpinEventsUntil([&] { return fServer.At(NotifyPeer()).Closed; }));
    EXPECT_TRUE(Dialogs().isEmpty());
    EXPECT_FALSE(SomewhereSent(u"CommandLeaveChat"_s));
    // State 1 replaces the state 3 that was reported when the chat opened.
    EXPECT_TRUE(SomewhereSent(u"SetClientState|"_s + ClientGuid + u"|1"_s));
}

TEST_F(RemoteAssistanceWindowTest, AChannelOutOfServiceWarnsAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenFromTray());
    EXPECT_EQ(Window()->GridFooter()->text(), u"2"_s);
    EXPECT_TRUE(Window()->RAConnectButton()->isEnabled());
    EXPECT_EQ(Window()->Grid()->model()->data(Window()->Grid()->model()->index(1, 0)).toString(), u"Hizmet Dışı"_s);
    // The hint is not a description.
    EXPECT_TRUE(Window()->DescriptionHintShown());
    // The first click is refused because the hint is still showing. The second has a description
    // but points at row 1, which is out of service, so it gets the other warning.
    Window()->RAConnectButton()->click();
    Window()->Grid()->selectRow(1);
    TypeDescription(u"Bordro hesaplanmıyor"_s);
    Window()->RAConnectButton()->click();
    EXPECT_EQ(Dialogs(), (QStringList{u"warning|"_s + text(vendorlink_texts::RemoteDescriptionHint),
                                      u"warning|"_s + text(vendorlink_texts::RemoteChannelNotReady)}));
    // A wrongly sent request would travel through the event loop, so pending events are handled
    // before counting. One connection with one text is what opening the window alone produces.
    FlushPostedEvents();
    EXPECT_EQ(fServer.Connections(), 1);
    EXPECT_EQ(TextsOf(NotifyPeer()).size(), 1);
    EXPECT_EQ(Window()->PageControl()->currentIndex(), 0);
}

TEST_F(RemoteAssistanceWindowTest, AnEmptyChannelListDisablesTheRequestAndMakesOkTheDefault) {
    ASSERT_NO_FATAL_FAILURE(OpenFromTray(u"GetServerList|{}"_s));
    // OpenFromTray did not wait for the empty list to be handled, so that is done here.
    FlushPostedEvents();
    EXPECT_FALSE(Window()->RAConnectButton()->isEnabled());
    EXPECT_TRUE(Window()->OkButton()->isDefault());
    EXPECT_TRUE(Window()->OkButton()->font().bold());
    // A later list with channels undoes the empty state: the request is possible again and its
    // button becomes the default.
    fServer.Send(TwoChannels(), NotifyPeer());
    ASSERT_TRUE(SpinEventsUntil([&] { return Window()->RAConnectButton()->isEnabled(); }));
    EXPECT_TRUE(Window()->RAConnectButton()->isDefault());
    // Opening again while it is open changes nothing.
    Hooks().OpenWindow(TrayItem::TrayRemoteAssistance);
    EXPECT_EQ(Window()->PageControl()->currentIndex(), 0);
    // F9 on the list page closes without a question.
    Window()->OkButton()->click();
    ASSERT_TRUE(SpinEventsUntil([&] { return Window() == nullptr; }));
    EXPECT_TRUE(Dialogs().isEmpty());
}

TEST_F(RemoteAssistanceWindowTest, ARequestShowsTheWaitingPageWithThePosition) {
    ASSERT_NO_FATAL_FAILURE(OpenFromTray());
    TypeDescription(u"E-beyanname gönderilemiyor"_s);
    // Shortened before the request so that the first question for the position comes quickly.
    Window()->Model().Timer_GetWaitOrder.setInterval(20);
    Window()->RAConnectButton()->click();
    // The page changes within the click, before the channel connection has been made.
    EXPECT_EQ(Window()->PageControl()->currentIndex(), 1);
    EXPECT_TRUE(Window()->OkButton()->isDefault());
    ASSERT_TRUE(SpinEventsUntil([&] { return ChannelPeer() >= 0; }));
    EXPECT_TRUE(TextsOf(ChannelPeer()).front().endsWith(u"|1|1|E-beyanname gönderilemiyor"_s));
    // The first text on this connection dates from opening the window; the second is the question
    // for the waiting position.
    ASSERT_TRUE(SpinEventsUntil([&] { return TextsOf(NotifyPeer()).size() == 2; }));
    fServer.Send(u"GetWaitOrder|Genel Destek"_s, NotifyPeer());
    ASSERT_TRUE(SpinEventsUntil([&] { return Window()->WaitServerLabel()->text() == u"Genel Destek"_s; }));
    // The reply holds one name and no number, and the position shown for it is 1.
    ASSERT_TRUE(SpinEventsUntil([&] { return Window()->WaitOrderLabel()->text() == u"1"_s; }));
}

// Files go to the installation's own folder on the transfer server (active mode only): a path typed
// into the input is uploaded instead of being sent as text, dropped files follow in their order, and
// the assistant is told each stored name on the window's connection.
TEST_F(RemoteAssistanceWindowTest, ATypedPathAndDroppedFilesAreUploadedToTheOwnFolder) {
    TempDir home;
    // Started before the chat opens, so the window finds the changed transfer settings when it
    // uploads.
    const auto ftp = StartTransferServer(home.path());
    ASSERT_TRUE(ftp->running());
    // Returns the full path; the file is closed, and so completely written, when the lambda ends.
    const auto write = [&](const std::string& name, const QByteArray& bytes) {
        QFile out(QString::fromStdString((fDir / name).string()));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    // The stored name loses the Turkish letters but keeps the space: "Mizan Şubat.txt" becomes
    // "Mizan Subat.txt", and "İki.txt" below becomes "Iki.txt".
    const QString typed = write("Mizan Şubat.txt", "mizan");
    const QString first = write("Bir.txt", "1");
    const QString second = write("İki.txt", "22");

    ASSERT_NO_FATAL_FAILURE(ConnectLink());
    AssistantWrites(AssistA, u"Ayşe"_s, u"Dosyayı gönderir misiniz?"_s);
    ASSERT_TRUE(SpinEventsUntil([&] { return Window() && Window()->ActiveFrame(); }));
    ASSERT_TRUE(WaitForNotifyPeer());
    fServer.Send(TwoChannels(), NotifyPeer());
    ASSERT_TRUE(SpinEventsUntil([&] { return !Window()->Model().dxMemData.IsEmpty(); }));

    QTextEdit* input = Window()->ActiveFrame()->Input();
    input->setPlainText(typed);
    QTest::keyClick(input, Qt::Key_Return);
    // Uploads go into a folder named after the client's GUID.
    const std::filesystem::path own = home.path() / ClientGuid.toStdString();
    const QString told = u"SendFileToAssist|"_s + AssistA + u'|' + ClientGuid + u'|';
    // The assistant is told the stored name, not the typed one. The file is read after this
    // notice, when its content must be in place.
    ASSERT_TRUE(SpinEventsUntil([&] { return TextsOf(NotifyPeer()).contains(told + u"Mizan Subat.txt"_s); }));
    EXPECT_EQ(readFileBytes(own / "Mizan Subat.txt"), "mizan");
    EXPECT_FALSE(SomewhereSent(u"SendMessageToAssist"_s));
    // The input's line and the uploaded file's line.
    EXPECT_EQ(HistoryOf(2).count(typed), 2);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    // As the desktop delivers a drop: entering first, so the window becomes the drop's target.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window(), &drop);
    // The second file's notice is awaited because the files go up in drop order; by then the first
    // must have been announced too, which the index comparison checks.
    ASSERT_TRUE(SpinEventsUntil([&] { return TextsOf(NotifyPeer()).contains(told + u"Iki.txt"_s); }));
    const QStringList sent = TextsOf(NotifyPeer());
    EXPECT_LT(sent.indexOf(told + u"Bir.txt"_s), sent.indexOf(told + u"Iki.txt"_s));
    EXPECT_EQ(readFileBytes(own / "Bir.txt"), "1");
    EXPECT_EQ(readFileBytes(own / "Iki.txt"), "22");
}

// The assistant starts the support module: the chat tells the user to wait (the module itself is
// missing in the test's folder, which the user is told as well).
TEST_F(RemoteAssistanceWindowTest, StartingTheSupportModuleAddsTheWaitingLineToTheChat) {
    ASSERT_NO_FATAL_FAILURE(ConnectLink());
    AssistantWrites(AssistA, u"Ayşe"_s, u"Bağlanıyorum"_s);
    ASSERT_TRUE(SpinEventsUntil([&] { return Window() && Window()->ActiveFrame(); }));
    // This command also arrives over the tray window's link and has to find the chat that is
    // already open.
    fServer.Send(u"SendCommandToClient|"_s + AssistA + u"|Ayşe|CommandStartTeamViewer"_s, LinkPeer());
    ASSERT_TRUE(SpinEventsUntil(
        [&] { return HistoryOf(2).endsWith(text(vendorlink_texts::RemoteWaitForSupportModule)); }));
    // The waiting line appears although the module cannot be started; the file-not-found error is
    // a separate dialog.
    ASSERT_TRUE(SpinEventsUntil([&] { return !Dialogs().isEmpty(); }));
    EXPECT_TRUE(Dialogs().front().startsWith(u"error|Dosya bulunamadı ("_s));
}

// A file from the assistant lands in "DownLoads" beside the program and shows as a link; a name the
// server does not list is skipped.
TEST_F(RemoteAssistanceWindowTest, AFileFromTheAssistantIsDownloadedAndShownAsALink) {
    ProgramFolder program;
    TempDir home;
    // Downloads are taken from the folder named after the assistant's GUID, whereas uploads use
    // the client's.
    std::filesystem::create_directories(home / AssistA.toStdString());
    home.write(AssistA.toStdString() + "/Kilavuz.pdf", "%PDF-1.4 kılavuz");
    const auto ftp = StartTransferServer(home.path());
    ASSERT_TRUE(ftp->running());
    ASSERT_NO_FATAL_FAILURE(ConnectLink());
    // The missing file is announced first, so once the second file shows in the history the first
    // has had its turn and its absence means something.
    fServer.Send(u"SendFileToClient|"_s + AssistA + u"|Ayşe|Yok.pdf"_s, LinkPeer());
    fServer.Send(u"SendFileToClient|"_s + AssistA + u"|Ayşe|Kilavuz.pdf"_s, LinkPeer());
    const std::filesystem::path local = program.path() / "DownLoads" / "Kilavuz.pdf";
    // No chat message was sent before, so the file announcement itself has to open the window and
    // the chat on page 2.
    ASSERT_TRUE(SpinEventsUntil([&] { return Window() && HistoryOf(2).contains(u"Kilavuz.pdf"_s); }));
    EXPECT_EQ(readFileBytes(local), "%PDF-1.4 kılavuz");
    EXPECT_FALSE(HistoryOf(2).contains(u"Yok.pdf"_s));
    // The path is a link to the local file.
    QTextBrowser* history = Window()->ActiveFrame()->History();
    // The visible text alone would not prove a link, so the HTML is searched for the file URL of
    // the local copy.
    EXPECT_TRUE(history->toHtml().contains(QUrl::fromLocalFile(QString::fromStdString(local.string())).toString()));
}
