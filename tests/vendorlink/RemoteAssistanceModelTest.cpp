#include "vendorlink/RemoteAssistanceModel.h"

#include "RemoteAssistanceFixture.h"
#include "vendorlink/CrmRequests.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QFile>

using namespace telvaran;
using namespace telvaran::test;
using namespace Qt::StringLiterals;

namespace {

// The transfers of a chat as the model uses them: what was queued, whether a worker "runs".
class RecordingTransfer : public ChatTransferPort {
public:
    explicit RecordingTransfer(QStringList& log) : fLog(log) {}
    void QueueUpload(const QString& localPath) override { fLog << u"0"_s + localPath; }
    void QueueDownload(const QString& fileName) override { fLog << u"1"_s + fileName; }
    void GetPutFiles() override { fLog << u"start"_s; }
    bool Running() const override { return IsRunning; }
    void Abort() override {
        fLog << u"abort"_s;
        IsRunning = false;
    }
    bool IsRunning = false;

private:
    QStringList& fLog;
};

class RemoteAssistanceModelTest : public RemoteAssistanceFixture {
protected:
    RemoteAssistanceModelTest() {
        fModel.MakeTransfer = [this](RemoteChat& chat) {
            auto transfer = std::make_unique<RecordingTransfer>(fTransferLog[chat.Assist_GUId]);
            fTransfers[chat.Assist_GUId] = transfer.get();
            return transfer;
        };
        QObject::connect(&fModel, &RemoteAssistanceModel::CloseRequested, [this] { ++fCloseRequests; });
    }

    // Created and subscribed; the server's channel list has arrived.
    void Open(const QString& list = TwoChannels()) {
        fModel.FormCreate();
        ASSERT_TRUE(WaitForNotifyPeer());
        fServer.Send(list, NotifyPeer());
        ASSERT_TRUE(SpinEventsUntil([&] { return !fModel.dxMemData.IsEmpty() || list.endsWith(u"{}"_s); }));
    }
    void FromLink(const QString& text) {
        const auto message = ParseAssistanceMessage(text);
        ASSERT_TRUE(message.has_value()) << text.toStdString();
        fModel.HandleLinkMessage(*message);
    }
    void Chat(const QString& guid, const QString& name, const QString& message) {
        FromLink(u"SendMessageToClient|"_s + guid + u'|' + name + u'|' + message + u"|18/12/2026 10:00:00"_s);
    }
    // Collects the lines added to a chat from now on.
    static void Lines(RemoteChat& chat, QList<ChatLine>& lines) {
        QObject::connect(&chat, &RemoteChat::LineAdded, [&lines](const ChatLine& line) { lines << line; });
    }
    // Lets the sends reach the server.
    void Settle(int peer, int texts) {
        SpinEventsUntil([&] { return TextsOf(peer).size() >= texts; }, 2000);
    }

    RemoteAssistanceModel fModel{fLink, fDatabase.get()};
    std::map<QString, QStringList> fTransferLog;
    std::map<QString, RecordingTransfer*> fTransfers;
    int fCloseRequests = 0;
};

QString leave(const QString& assist) { return u"SendCommandToAssist|"_s + assist + u'|' + ClientGuid + u"|CommandLeaveChat|"_s; }

} // namespace

TEST_F(RemoteAssistanceModelTest, SubscribesToTheChannelListAndFollowsItsChanges) {
    fModel.Timer.setInterval(20);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(TextsOf(NotifyPeer()).front(), u"AddNotify|"_s + ClientGuid + u"|GetServerList"_s);
    EXPECT_EQ(fModel.dxMemData.Count(), 2);
    EXPECT_TRUE(fModel.RAConnectEnabled());
    EXPECT_EQ(fModel.Default(), RemoteAssistanceModel::DefaultButton::RAConnect);
    // The keep-alive runs on the window's connection.
    EXPECT_TRUE(SpinEventsUntil([&] { return fServer.At(NotifyPeer()).KeepAlives >= 2; }));

    fServer.Send(u"GetServerList-|{C1}"_s, NotifyPeer());
    ASSERT_TRUE(SpinEventsUntil([&] { return fModel.dxMemData.Count() == 1; }));
    fServer.Send(u"GetWaitOrder|Genel Destek (2 uzman)"_s, NotifyPeer());
    ASSERT_TRUE(SpinEventsUntil([&] { return fModel.WaitServerText() == u"Genel Destek (2 uzman)"_s; }));
    fServer.Send(u"GetServerList|{}"_s, NotifyPeer());
    ASSERT_TRUE(SpinEventsUntil([&] { return fModel.dxMemData.IsEmpty(); }));
    EXPECT_FALSE(fModel.RAConnectEnabled());
    EXPECT_EQ(fModel.Default(), RemoteAssistanceModel::DefaultButton::Ok);
}

// The request's refusals: nothing is connected or sent, and the user is told why.
TEST_F(RemoteAssistanceModelTest, ARequestWithoutDescriptionOrToAChannelOutOfServiceSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(Open());
    fModel.RAConnect(u"  \n "_s);
    fModel.dxMemData.SetCurrent(1); // state 0
    fModel.RAConnect(u"Yazıcı çalışmıyor"_s);
    fPresenter.MainWindow = false;
    fModel.dxMemData.SetCurrent(0);
    fModel.RAConnect(u"Yazıcı çalışmıyor"_s);
    FlushPostedEvents();
    EXPECT_EQ(Dialogs(), (QStringList{u"warning|"_s + text(vendorlink_texts::RemoteDescriptionHint),
                                      u"warning|"_s + text(vendorlink_texts::RemoteChannelNotReady)}));
    EXPECT_EQ(fServer.Connections(), 1);
    EXPECT_EQ(TextsOf(NotifyPeer()).size(), 1);
    EXPECT_EQ(fModel.ActivePage(), RemoteAssistanceModel::PageChannels);
    EXPECT_FALSE(fModel.Timer_GetWaitOrder.isActive());
}

TEST_F(RemoteAssistanceModelTest, ARequestAnnouncesOnTheChannelFilesInTheCrmAndPollsThePosition) {
    ASSERT_NO_FATAL_FAILURE(Open());
    fModel.RAConnect(u"  Beyanname gönderilemiyor  "_s);
    // The user waits at once, whatever the channel does.
    EXPECT_EQ(fModel.ActivePage(), RemoteAssistanceModel::PageWaiting);
    EXPECT_TRUE(fModel.Timer_GetWaitOrder.isActive());
    EXPECT_EQ(fModel.Timer_GetWaitOrder.interval(), 10000);
    EXPECT_EQ(fModel.Default(), RemoteAssistanceModel::DefaultButton::Ok);
    ASSERT_TRUE(SpinEventsUntil([&] { return ChannelPeer() >= 0 && TextsOf(NotifyPeer()).size() == 2; }));
    EXPECT_EQ(TextsOf(ChannelPeer()),
              QStringList{u"AddClient|"_s + ClientGuid + u"|1234|1|555|Ofis|1.0.0.0|C:\\Zent|1|1|Beyanname gönderilemiyor"_s});
    EXPECT_EQ(TextsOf(NotifyPeer()).last(), u"AddNotify|"_s + ClientGuid + u"|GetWaitOrder"_s);
    // The support module is missing in the test's folder: the user is told, the request goes on.
    EXPECT_EQ(Dialogs().size(), 1);
    EXPECT_TRUE(Dialogs().value(0).startsWith(u"error|Dosya bulunamadı ("_s));
    EXPECT_FALSE(fModel.RequestGUId.isNull());

    fModel.GetWaitOrder();
    EXPECT_EQ(fModel.WaitOrderText(), u"1"_s);
    // Another request filed before ours is taken up; one filed after does not count.
    std::optional<QSqlDatabase> db = fDatabase->Open(TVendorConnection::Zent);
    ASSERT_TRUE(db);
    PR_UzakErisimTalep(*db, RemoteRequest{});
    fModel.GetWaitOrder();
    EXPECT_EQ(fModel.WaitOrderText(), u"1"_s);
    // A request the CRM does not know: the position cannot be read.
    fModel.RequestGUId = QUuid::createUuid();
    fModel.GetWaitOrder();
    EXPECT_EQ(fModel.WaitOrderText(), text(vendorlink_texts::RemoteOrderUnknown));
}

TEST_F(RemoteAssistanceModelTest, OneChatPerAssistantAndLinesNoticedWhileAnotherChatIsShown) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Chat(AssistA, u"Ayşe"_s, u"Merhaba"_s);
    ASSERT_EQ(fModel.Chats().size(), 1u);
    RemoteChat& ayse = *fModel.Chats()[0];
    QList<ChatLine> ayseLines;
    Lines(ayse, ayseLines);
    EXPECT_TRUE(fModel.ListPagesHidden());
    EXPECT_TRUE(fModel.TabsShown());
    EXPECT_EQ(fModel.ActiveChat(), &ayse);

    Chat(AssistB, u"Can"_s, u"Selam"_s);
    Chat(AssistA, u"Ayşe"_s, u"İkinci satır"_s);
    // The same GUID under another name is another chat.
    Chat(AssistA, u"Ayşe Yılmaz"_s, u"Üçüncü"_s);
    ASSERT_EQ(fModel.Chats().size(), 3u);
    EXPECT_EQ(fModel.Chats()[1]->Assist_Name, u"Can"_s);
    Settle(NotifyPeer(), 4);
    EXPECT_EQ(TextsOf(NotifyPeer()).mid(1), QStringList(3, u"SetClientState|"_s + ClientGuid + u"|3"_s));
    ASSERT_EQ(ayseLines.size(), 1);
    EXPECT_EQ(ayseLines[0].Text, u"İkinci satır"_s);
    EXPECT_EQ(ayseLines[0].Date, u"18/12/2026 10:00:00"_s);
    EXPECT_FALSE(ayse.Highlighted()); // the message made it the chat shown

    // A warning into a chat not shown marks its tab until it is shown.
    fModel.AddWarning(AssistB, u"Can"_s, u"Bekleyiniz"_s);
    EXPECT_TRUE(fModel.Chats()[1]->Highlighted());
    fModel.SetActivePage(fModel.PageOf(fModel.Chats()[1].get()));
    EXPECT_FALSE(fModel.Chats()[1]->Highlighted());
    // The list pages stay hidden for good.
    fModel.SetActivePage(RemoteAssistanceModel::PageChannels);
    EXPECT_EQ(fModel.ActiveChat(), fModel.Chats()[1].get());
}

TEST_F(RemoteAssistanceModelTest, TheFirstLineOfAChatIsTheSecurityNotice) {
    ASSERT_NO_FATAL_FAILURE(Open());
    QList<ChatLine> lines;
    QObject::connect(&fModel, &RemoteAssistanceModel::ChatAdded,
                     [&lines](RemoteChat* chat) { Lines(*chat, lines); });
    Chat(AssistA, u"Ayşe"_s, u"Merhaba"_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].Kind, ChatLine::Warning);
    EXPECT_EQ(lines[0].Text, text(vendorlink_texts::RemoteSecurityNotice));
    EXPECT_EQ(lines[1].Name, u"Ayşe"_s);
    // A file from the assistant is queued for download and the worker started.
    FromLink(u"SendFileToClient|"_s + AssistA + u"|Ayşe|Kılavuz.pdf"_s);
    EXPECT_EQ(fTransferLog[AssistA], (QStringList{u"1Kılavuz.pdf"_s, u"start"_s}));
    EXPECT_EQ(lines.size(), 2);
}

TEST_F(RemoteAssistanceModelTest, SendingUploadsAnExistingFileOrSendsTheTextOnTheChannel) {
    ASSERT_NO_FATAL_FAILURE(Open());
    fModel.RAConnect(u"Yardım"_s);
    ASSERT_TRUE(SpinEventsUntil([&] { return ChannelPeer() >= 0; }));
    Chat(AssistA, u"Ayşe"_s, u"Merhaba"_s);
    QList<ChatLine> lines;
    Lines(*fModel.ActiveChat(), lines);

    EXPECT_FALSE(fModel.RASendEnabled()); // empty input
    fModel.SetInputText(u"a|b"_s);
    EXPECT_EQ(fModel.Default(), RemoteAssistanceModel::DefaultButton::RASend);
    ASSERT_TRUE(fModel.RASend(u"a|b"_s, u"<p>a|b</p>"_s));
    ASSERT_TRUE(SpinEventsUntil([&] { return TextsOf(ChannelPeer()).size() == 2; }));
    // The separator inside the text cannot shift the message's fields.
    EXPECT_EQ(TextsOf(ChannelPeer()).last(),
              u"SendMessageToAssist|"_s + AssistA + u'|' + ClientGuid + u"|<p>a&#124;b</p>"_s);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].Name, u"Ofis"_s);
    EXPECT_EQ(lines[0].Text, u"<p>a|b</p>"_s);

    const QString file = QString::fromStdString((fDir / "Mizan.xlsx").string());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("x");
    out.close();
    ASSERT_TRUE(fModel.RASend(u"  "_s + file + u"  "_s, u"<p>"_s + file + u"</p>"_s));
    EXPECT_EQ(fTransferLog[AssistA], (QStringList{u"0"_s + file, u"start"_s}));
    EXPECT_EQ(lines.size(), 2);
    // A path that names no file is a message like any other.
    const QString missing = file + u".yok"_s;
    ASSERT_TRUE(fModel.RASend(missing, missing));
    ASSERT_TRUE(SpinEventsUntil([&] { return TextsOf(ChannelPeer()).size() == 3; }));
    EXPECT_EQ(fTransferLog[AssistA].size(), 2);

    // Dropped files: uploads of the chat shown, in their order; folders are not sent.
    fModel.DropFiles({file, QString::fromStdString(fDir.path().string()), file});
    EXPECT_EQ(fTransferLog[AssistA].size(), 6);

    // Without channels nothing is sent.
    fServer.Send(u"GetServerList|{}"_s, NotifyPeer());
    ASSERT_TRUE(SpinEventsUntil([&] { return fModel.dxMemData.IsEmpty(); }));
    EXPECT_FALSE(fModel.RASendEnabled());
    EXPECT_FALSE(fModel.RASend(u"x"_s, u"x"_s));
    EXPECT_EQ(fModel.Default(), RemoteAssistanceModel::DefaultButton::Ok);
}

TEST_F(RemoteAssistanceModelTest, ClosingAChatLeavesItAndShowsTheLastTab) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Chat(AssistA, u"Ayşe"_s, u"1"_s);
    Chat(AssistB, u"Can"_s, u"2"_s);
    fModel.SetActivePage(fModel.PageOf(fModel.Chats()[0].get()));
    // A running transfer keeps the chat.
    fTransfers[AssistA]->IsRunning = true;
    fModel.TabSheetClose();
    EXPECT_EQ(fModel.Chats().size(), 2u);
    EXPECT_EQ(Dialogs().last(), u"warning|"_s + text(vendorlink_texts::RemoteTransferRunning));
    fTransfers[AssistA]->IsRunning = false;

    // "No" keeps it; "Yes" leaves it.
    Answer("no");
    fModel.ButtonOk();
    EXPECT_EQ(fModel.Chats().size(), 2u);
    EXPECT_FALSE(fModel.DontAsk);
    Answer("yes");
    fModel.ButtonOk();
    ASSERT_EQ(fModel.Chats().size(), 1u);
    EXPECT_TRUE(fModel.DontAsk);
    EXPECT_EQ(fModel.ActiveChat()->Assist_Name, u"Can"_s);
    EXPECT_EQ(Dialogs().last(), u"confirmation|Ayşe ile olan söyleşiniz sonlandırılacak, emin misiniz ?"_s);
    // The link has no channel open in this test: the leave goes nowhere, but the window asks to close
    // when the last chat is closed.
    EXPECT_EQ(fCloseRequests, 0);
    fModel.TabSheetClose();
    EXPECT_EQ(fCloseRequests, 1);
    EXPECT_EQ(fModel.Chats().size(), 1u);
}

TEST_F(RemoteAssistanceModelTest, TheLastChatClosedByTheAssistantClosesWithoutQuestionOrLeave) {
    ASSERT_NO_FATAL_FAILURE(Open());
    fModel.RAConnect(u"Yardım"_s);
    ASSERT_TRUE(SpinEventsUntil([&] { return ChannelPeer() >= 0 && TextsOf(NotifyPeer()).size() == 2; }));
    Chat(AssistA, u"Ayşe"_s, u"1"_s);
    Chat(AssistB, u"Can"_s, u"2"_s);
    fTransfers[AssistA]->IsRunning = true;
    // Not the last: its running transfer is aborted and the chat goes; the chat shown stays.
    FromLink(u"SendCommandToClient|"_s + AssistA + u"|Ayşe|CommandCloseChat"_s);
    ASSERT_EQ(fModel.Chats().size(), 1u);
    EXPECT_EQ(fTransferLog[AssistA].last(), u"abort"_s);
    EXPECT_EQ(fCloseRequests, 0);
    // An assistant without a chat: nothing.
    FromLink(u"SendCommandToClient|{X}|Kim|CommandCloseChat"_s);
    EXPECT_EQ(fCloseRequests, 0);

    FromLink(u"SendCommandToClient|"_s + AssistB + u"|Can|CommandCloseChat"_s);
    EXPECT_EQ(fCloseRequests, 1);
    EXPECT_TRUE(fModel.CloseIt);
    const int before = Dialogs().size();
    EXPECT_TRUE(fModel.CloseQuery());
    EXPECT_EQ(Dialogs().size(), before);
    fModel.Close();
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.At(ChannelPeer()).Closed && fServer.At(NotifyPeer()).Closed; }));
    EXPECT_EQ(TextsOf(ChannelPeer()).mid(1),
              (QStringList{u"SetClientState|"_s + ClientGuid + u"|1"_s,
                           u"AddClient|"_s + ClientGuid + u"|1234|1|555|Ofis|1.0.0.0|C:\\Zent|1|0|"_s}));
    EXPECT_EQ(TextsOf(NotifyPeer()).mid(TextsOf(NotifyPeer()).size() - 2),
              (QStringList{u"ReMoveNotify|"_s + ClientGuid + u"|GetServerList"_s,
                           u"ReMoveNotify|"_s + ClientGuid + u"|GetWaitOrder"_s}));
    EXPECT_FALSE(fLink.IDTCPClient2.IsConnected());
}

TEST_F(RemoteAssistanceModelTest, ClosingTheWindowAsksOnceAndLeavesEveryChat) {
    ASSERT_NO_FATAL_FAILURE(Open());
    fModel.RAConnect(u"Yardım"_s);
    ASSERT_TRUE(SpinEventsUntil([&] { return ChannelPeer() >= 0; }));
    Chat(AssistA, u"Ayşe"_s, u"1"_s);
    Chat(AssistB, u"Can"_s, u"2"_s);

    // A running transfer refuses the close and shows its chat.
    fTransfers[AssistA]->IsRunning = true;
    EXPECT_FALSE(fModel.CloseQuery());
    EXPECT_EQ(fModel.ActiveChat()->Assist_GUId, AssistA);
    fTransfers[AssistA]->IsRunning = false;
    Answer("no");
    EXPECT_FALSE(fModel.CloseQuery());
    EXPECT_EQ(Dialogs().last(), u"confirmation|"_s + text(vendorlink_texts::RemoteAskCloseWindow));
    Answer("yes");
    EXPECT_TRUE(fModel.CloseQuery());
    fModel.Close();
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.At(ChannelPeer()).Closed; }));
    const QStringList sent = TextsOf(ChannelPeer());
    EXPECT_EQ(sent.mid(1, 3), (QStringList{leave(AssistA), leave(AssistB), u"SetClientState|"_s + ClientGuid + u"|1"_s}));
}

TEST_F(RemoteAssistanceModelTest, OkOnTheListPagesClosesWithoutAsking) {
    ASSERT_NO_FATAL_FAILURE(Open());
    fModel.ButtonOk();
    EXPECT_EQ(fCloseRequests, 1);
    EXPECT_TRUE(fModel.DontAsk);
    EXPECT_TRUE(fModel.CloseQuery());
    EXPECT_TRUE(Dialogs().isEmpty());
}
