/*
 * Holds the state behind the remote assistance window: the channel list, the waiting page and one
 * page per chat. The model's own connection, IDTCPClient, brings the channel list and the waiting
 * text through Handle; chat messages, files and commands come over the shared AssistanceLink
 * through HandleLinkMessage. FormCreate starts the connection, RAConnect files a request, the
 * first received message replaces the list pages with chats, and Close ends it all once. The view
 * follows through signals, and pages are numbered so that chat i has page FirstChatPage + i.
 */
#include "vendorlink/RemoteAssistanceModel.h"

#include "framework/InstallSettings.h"
#include "framework/Messages.h"
#include "framework/Presenter.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "platform/DataProtection.h"
#include "vendorlink/AssistanceLink.h"
#include "vendorlink/CrmRequests.h"
#include "vendorlink/DataModuleDataBaseTelvaran.h"
#include "vendorlink/RemoteChatTransfers.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>

namespace telvaran {

namespace vt = vendorlink_texts;

namespace {

// Joins several lambdas into one visitor for std::visit. A lambda that names the message's type
// wins over the generic one, so the closing const auto& case takes just the types not listed.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for compilers without C++20's deduction for aggregates (clang 14).
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Puts the name in place of each "|" in the pattern: "| has left" with "Support" gives "Support
// has left".
QString withName(const char16_t* pattern, const QString& name) { return text(pattern).replace(u'|', name); }

// A "|" would shift the fields of the message; in the editor's rich text it is written as a
// character reference, which the receiving editor shows as "|" again.
QString withoutSeparators(QString rich) { return rich.replace(u'|', QStringLiteral("&#124;")); }

} // namespace

RemoteAssistanceModel::RemoteAssistanceModel(AssistanceLink& link, TDataModuleDataBaseTelvaran* database,
                                             QObject* parent)
    : QObject(parent), IDTCPClient(fGate), fLink(link), fDatabase(database) {
    IDTCPClient.OnMessage = [this](const QString& text) { Handle(text); };
    connect(&IDTCPClient, &AssistanceConnection::Connected, this, [this] {
        // The channel list is asked for first; after it go the messages SendOwn kept while the
        // connection was being made. std::exchange empties the list before the sending starts, so
        // nothing is sent twice.
        IDTCPClient.Send(AddNotifyMessage(Client.GUId, text(TopicServerList)));
        for (const QString& waiting : std::exchange(fOwnPending, {}))
            IDTCPClient.Send(waiting);
    });
    // Messages kept for a connection that failed are dropped and do not go out on a later one.
    connect(&IDTCPClient, &AssistanceConnection::ConnectFailed, this, [this] { fOwnPending.clear(); });
    Timer.setInterval(KeepAliveMs);
    connect(&Timer, &QTimer::timeout, this, [this] { IDTCPClient.SendKeepAlive(); });
    Timer_GetWaitOrder.setInterval(WaitOrderMs);
    connect(&Timer_GetWaitOrder, &QTimer::timeout, this, &RemoteAssistanceModel::GetWaitOrder);
    // A replaceable factory: ShowReceivedMessage calls it for each new chat, and a chat made while
    // it is unset has no transfers.
    MakeTransfer = [this](RemoteChat& chat) { return ServerTransfers(chat); };
}

// Builds the file transfers of one chat and turns their signals into history lines and messages.
// The model is the receiver of the connections, so they end with it, and the QPointer covers a
// chat that is removed while a signal is still on its way.
std::unique_ptr<ChatTransferPort> RemoteAssistanceModel::ServerTransfers(RemoteChat& chat) {
    auto transfers =
        std::make_unique<ChatTransfers>(chat.Assist_GUId, Client.GUId, ChatTransferServer(CurrentInstallConfig()));
    // Taken before the move below; the object stays at the same address when its owner changes.
    ChatTransfers* events = transfers.get();
    QPointer<RemoteChat> alive(&chat);
    connect(events, &ChatTransfers::Uploaded, this, [this, alive](const QString& path) {
        if (alive)
            AddMessage(*alive, Client.Name, false, Now(), path);
    });
    // A downloaded file is listed under the assistant's name as a link, unlike an uploaded one,
    // which appears under the client's name as plain text.
    connect(events, &ChatTransfers::Downloaded, this, [this, alive](const QString& path) {
        if (alive)
            AddMessage(*alive, alive->Assist_Name, true, Now(), path);
    });
    connect(events, &ChatTransfers::SendFileToAssist, this, [this, alive](const QString& storedName) {
        if (alive)
            SendOwn(SendFileToAssistMessage(alive->Assist_GUId, Client.GUId, storedName));
    });
    connect(events, &ChatTransfers::TransferFailed, this, [this, alive](const QString& message) {
        if (alive)
            AddWarning(*alive, message);
    });
    connect(events, &ChatTransfers::Finished, this, &RemoteAssistanceModel::StateChanged);
    return std::make_unique<RemoteChatTransfers>(std::move(transfers));
}

RemoteAssistanceModel::~RemoteAssistanceModel() = default;

QString RemoteAssistanceModel::Now() { return QDateTime::currentDateTime().toString(GetDateTimeFormat(false)); }

void RemoteAssistanceModel::FormCreate() {
    Client = fLink.RefreshClient();
    // Drops a connection left from before, so that ConnectTo starts afresh.
    IDTCPClient.Disconnect();
    IDTCPClient.ConnectTo(AssistanceLink::ServerHost(), AssistanceLink::ServerPort());
    Timer.start();
}

// Text that does not parse is ignored without a signal. Each parsed message ends in StateChanged,
// even one of a type not handled here, because the buttons' state depends on the channel list.
void RemoteAssistanceModel::Handle(const QString& received) {
    const std::optional<AssistanceMessage> message = ParseAssistanceMessage(received);
    if (!message)
        return;
    std::visit(Overloaded{
                   [this](const ChannelList& list) {
                       dxMemData.Apply(list);
                       emit ChannelsChanged();
                   },
                   [this](const ChannelUpdate& update) {
                       dxMemData.Apply(update);
                       emit ChannelsChanged();
                   },
                   [this](const ChannelRemoval& removal) {
                       dxMemData.Apply(removal);
                       emit ChannelsChanged();
                   },
                   [this](const WaitOrder& order) {
                       fWaitServer = order.Text;
                       emit WaitTextsChanged();
                   },
                   [](const auto&) {},
               },
               *message);
    emit StateChanged();
}

// While the connection is being made the message waits in fOwnPending, and the Connected handler
// sends it in order; otherwise it goes straight to the connection.
void RemoteAssistanceModel::SendOwn(const QString& text) {
    if (IDTCPClient.IsConnecting())
        fOwnPending << text;
    else
        IDTCPClient.Send(text);
}

void RemoteAssistanceModel::SetActivePage(int page) {
    // Once the list pages are hidden they cannot be selected again, so a request for a page below
    // FirstChatPage is ignored, as is one out of range. PageOf's -1 ends here too.
    if (page < 0 || page >= PageCount() || (fListPagesHidden && page < FirstChatPage))
        return;
    fActivePage = page;
    if (RemoteChat* chat = ActiveChat())
        chat->SetHighlighted(false);
    emit ActivePageChanged(page);
    emit StateChanged();
}

// Null on the list pages, where the index is negative. With the third chat page active,
// fActivePage - FirstChatPage is 2 and fChats[2] is returned.
RemoteChat* RemoteAssistanceModel::ActiveChat() const {
    const int index = fActivePage - FirstChatPage;
    return index >= 0 && index < static_cast<int>(fChats.size()) ? fChats[static_cast<std::size_t>(index)].get()
                                                                  : nullptr;
}

int RemoteAssistanceModel::PageOf(const RemoteChat* chat) const {
    for (std::size_t i = 0; i < fChats.size(); ++i)
        if (fChats[i].get() == chat)
            return FirstChatPage + static_cast<int>(i);
    return -1;
}

// Both the GUID and the name must match, so the same GUID under another name gets a chat of its
// own.
RemoteChat* RemoteAssistanceModel::FindChat(const QString& assistGuid, const QString& assistName) const {
    for (const auto& chat : fChats)
        if (chat->Assist_GUId == assistGuid && chat->Assist_Name == assistName)
            return chat.get();
    return nullptr;
}

bool RemoteAssistanceModel::RAConnectEnabled() const { return !dxMemData.IsEmpty(); }

// An empty description is reported before anything else, even when there is no channel. A channel
// whose State is not 1 gives a warning and leaves the page as it is.
void RemoteAssistanceModel::RAConnect(const QString& description) {
    const QString trimmed = description.trimmed();
    if (trimmed.isEmpty()) {
        ShowWarning(text(vt::RemoteDescriptionHint), QString(), NoDescriptionCountDown);
        return;
    }
    if (dxMemData.IsEmpty() || !Presenter() || !Presenter()->HasMainWindow())
        return;
    const HelpChannelRow* row = dxMemData.CurrentRow();
    if (!row)
        return;
    if (row->Channel.State != 1) {
        ShowWarning(text(vt::RemoteChannelNotReady), text(vt::RemoteChannelNotReadyText), NotReadyCountDown);
        return;
    }
    ChannelIP = row->Channel.IP;
    ChannelPort = AssistanceLink::ServerPort();
    QPointer<RemoteAssistanceModel> self(this);
    // The answer may come after the model is destroyed or the window closed; either way no request
    // is filed.
    fLink.ConnectChannel(ChannelIP, [self, trimmed](bool connected) {
        if (self && connected && !self->fClosed)
            self->RunRequest(trimmed);
    });
    // Whether or not the channel answers, the user now waits.
    fRequested = true;
    SetActivePage(PageWaiting);
    Timer_GetWaitOrder.start();
    emit StateChanged();
}

void RemoteAssistanceModel::RunRequest(const QString& description) {
    fLink.RunSupportModule();
    // Read again after the support module was started, so the request carries the current TVId
    // rather than the one from FormCreate.
    Client = fLink.RefreshClient();
    if (fDatabase) {
        if (std::optional<QSqlDatabase> db = fDatabase->Open(TVendorConnection::Zent)) {
            RemoteRequest request;
            request.LisansNo = Client.LicenseNo;
            request.TeamViewerID = QString::number(Client.TVId);
            // A password that cannot be unprotected is sent as empty text, and the request is
            // still filed.
            request.TeamViewerPW =
                qstr(DataProtection::unprotect(CurrentInstallConfig().SupportModule.Password).value_or(std::string()));
            request.Aciklama = description;
            if (const std::optional<FiledRequest> filed = PR_UzakErisimTalep(*db, request)) {
                // A SiraNo of -1 means the request was refused. RequestGUId then keeps its value,
                // and while that is null GetWaitOrder shows the unknown text.
                if (filed->SiraNo == -1)
                    ShowError(text(vt::RemoteRequestFailed), QString());
                else
                    RequestGUId = filed->GuID;
            }
        }
    }
    // Announced whether or not the database took the request, so the assistant's side hears of it
    // even without a database.
    fLink.AnnounceOnChannel(AnnounceState::Requesting, description);
    SendOwn(AddNotifyMessage(Client.GUId, text(TopicWaitOrder)));
}

void RemoteAssistanceModel::GetWaitOrder() {
    // Only while the waiting page can be seen.
    if (fListPagesHidden)
        return;
    // Stays empty when there is no database, no filed request or no answer, and the unknown text
    // is shown in all three cases. The server's own text goes to fWaitServer in Handle and is kept
    // apart from this number.
    std::optional<int> order;
    if (fDatabase && !RequestGUId.isNull())
        if (std::optional<QSqlDatabase> db = fDatabase->Open(TVendorConnection::Zent))
            order = FNC_UZAKTALEPSIRA_GUID(*db, RequestGUId);
    fWaitOrder = order ? QString::number(*order) : text(vt::RemoteOrderUnknown);
    emit WaitTextsChanged();
}

void RemoteAssistanceModel::ShowReceivedMessage(const QString& assistGuid, const QString& assistName,
                                                const QString& fileName, const QString& msgDate, const QString& msg) {
    // The first message switches the window from the list pages to chat tabs; later ones find both
    // flags set and emit nothing.
    if (!fListPagesHidden || !fTabsShown) {
        fListPagesHidden = true;
        fTabsShown = true;
        emit PagesChanged();
    }
    RemoteChat* chat = FindChat(assistGuid, assistName);
    if (!chat) {
        SendOwn(SetClientStateMessage(Client.GUId, 3));
        // The vector holds pointers, so growing it does not move the chats, and the pointers that
        // signals and transfers keep stay valid.
        fChats.push_back(std::make_unique<RemoteChat>(assistGuid, assistName));
        chat = fChats.back().get();
        // The transfers are attached before ChatAdded, so a receiver of the signal finds the chat
        // complete and already on its page.
        if (MakeTransfer)
            chat->SetTransfer(MakeTransfer(*chat));
        emit ChatAdded(chat);
    }
    if (!fileName.isEmpty())
        Queue(*chat, fileName, false);
    if (!msg.isEmpty())
        AddMessage(*chat, assistName, false, msgDate, msg);
    // Comes last: Noted has highlighted the chat if it was in the background, and activating its
    // page takes the highlight off again.
    SetActivePage(PageOf(chat));
}

void RemoteAssistanceModel::Noted(RemoteChat& chat) {
    if (ActiveChat() != &chat)
        chat.SetHighlighted(true);
    emit Attention();
}

void RemoteAssistanceModel::AddMessage(RemoteChat& chat, const QString& name, bool isLink, const QString& msgDate,
                                       const QString& msg) {
    // The security notice goes in ahead of the first message, while the history is still empty.
    if (chat.HistoryEmpty())
        chat.Add({ChatLine::Warning, QString(), QString(), text(vt::RemoteSecurityNotice), false});
    chat.Add({ChatLine::Message, name, msgDate, msg, isLink});
    Noted(chat);
}

void RemoteAssistanceModel::AddWarning(RemoteChat& chat, const QString& msg) {
    chat.Add({ChatLine::Warning, QString(), QString(), msg, false});
    Noted(chat);
}

// Does nothing when no chat matches; unlike ShowReceivedMessage, a warning does not open one.
void RemoteAssistanceModel::AddWarning(const QString& assistGuid, const QString& assistName, const QString& msg) {
    if (RemoteChat* chat = FindChat(assistGuid, assistName))
        AddWarning(*chat, msg);
}

void RemoteAssistanceModel::SetInputText(const QString& plainText) {
    const bool empty = plainText.isEmpty();
    // Only a change between empty and not empty matters to the buttons, so typing further
    // characters emits nothing.
    if (empty != fInputEmpty) {
        fInputEmpty = empty;
        emit StateChanged();
    }
}

bool RemoteAssistanceModel::RASendEnabled() const { return ActiveChat() && !dxMemData.IsEmpty() && !fInputEmpty; }

// A chat without transfers drops the entry silently. Otherwise the entry is queued first, so that
// GetPutFiles finds it.
void RemoteAssistanceModel::Queue(RemoteChat& chat, const QString& entry, bool upload) {
    ChatTransferPort* transfer = chat.Transfer();
    if (!transfer)
        return;
    if (upload)
        transfer->QueueUpload(entry);
    else
        transfer->QueueDownload(entry);
    transfer->GetPutFiles();
}

bool RemoteAssistanceModel::RASend(const QString& plainText, const QString& richText) {
    if (!RASendEnabled())
        return false;
    RemoteChat& chat = *ActiveChat();
    // Input that is just the path of an existing file is uploaded instead of sent as text. A
    // folder's path, or one that does not exist, goes out as a message.
    const QString path = plainText.trimmed();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        Queue(chat, QFileInfo(path).absoluteFilePath(), true);
    else
        fLink.SendOnChannel(SendMessageToAssistMessage(chat.Assist_GUId, Client.GUId, withoutSeparators(richText)));
    // The history keeps the text as typed; only the copy sent has its separators replaced.
    AddMessage(chat, Client.Name, false, Now(), richText);
    return true;
}

void RemoteAssistanceModel::DropFiles(const QStringList& paths) {
    RemoteChat* chat = ActiveChat();
    if (!chat)
        return;
    // Folders are skipped. No history line is added here: it comes from the Uploaded signal.
    for (const QString& path : paths)
        if (QFileInfo(path).isFile())
            Queue(*chat, path, true);
}

// The button that Enter presses: Ok without channels, RASend in a chat once there is input, and
// RAConnect on the channel page until a request was made.
RemoteAssistanceModel::DefaultButton RemoteAssistanceModel::Default() const {
    if (dxMemData.IsEmpty())
        return DefaultButton::Ok;
    if (ActiveChat())
        return fInputEmpty ? DefaultButton::Ok : DefaultButton::RASend;
    return fActivePage == PageChannels && !fRequested ? DefaultButton::RAConnect : DefaultButton::Ok;
}

bool RemoteAssistanceModel::TabSheetCloseEnabled() const { return ActiveChat() != nullptr; }

void RemoteAssistanceModel::WarnTransferRunning() {
    ShowWarning(text(vt::RemoteTransferRunning), QString(), TransferRunningCountDown);
}

void RemoteAssistanceModel::CloseChat(RemoteChat& chat) {
    // The last chat is not removed; the window is asked to close instead, and Close then sends the
    // leave command.
    if (fChats.size() == 1) {
        emit CloseRequested();
        return;
    }
    if (chat.TransferRunning()) {
        WarnTransferRunning();
        return;
    }
    fLink.SendOnChannel(SendCommandToAssistMessage(chat.Assist_GUId, Client.GUId, text(CommandLeaveChat)));
    RemoveChat(chat);
    // RemoveChat has destroyed the chat, so the reference must not be used from here on. This call
    // also clears the highlight of the page now shown.
    SetActivePage(PageCount() - 1);
}

void RemoteAssistanceModel::RemoveChat(RemoteChat& chat) {
    const int page = PageOf(&chat);
    if (page < 0)
        return;
    const bool wasActive = page == fActivePage;
    // Emitted while the chat is still in fChats, so receivers can still look up its page.
    emit ChatRemoved(&chat);
    const auto it = fChats.begin() + (page - FirstChatPage);
    // Keeps the chat alive until the function returns, past the signals below.
    std::unique_ptr<RemoteChat> gone = std::move(*it);
    fChats.erase(it);
    // Pages after the removed one move down by one. If the third chat is active and the first is
    // removed, the active page drops by one and still shows the same chat.
    if (wasActive)
        fActivePage = PageCount() - 1;
    else if (fActivePage > page)
        --fActivePage;
    emit ActivePageChanged(fActivePage);
    emit StateChanged();
}

void RemoteAssistanceModel::TabSheetClose() {
    if (RemoteChat* chat = ActiveChat())
        CloseChat(*chat);
}

void RemoteAssistanceModel::ButtonOk() {
    if (RemoteChat* chat = ActiveChat()) {
        if (chat->TransferRunning()) {
            WarnTransferRunning();
            return;
        }
        if (AskConfirmation(withName(vt::RemoteAskCloseChat, chat->Assist_Name), QString(), TTaskButton::tbYes) !=
            TTaskButton::tbYes)
            return;
        // When this is the last chat, CloseChat asks for the window to close, and CloseQuery must
        // not put a second question to the user.
        DontAsk = true;
        CloseChat(*chat);
        return;
    }
    if (PageCount() < 3) {
        DontAsk = true;
        emit CloseRequested();
        return;
    }
    for (const auto& chat : fChats)
        if (chat->TransferRunning()) {
            // Brings the chat that is still transferring to the front, so the user sees which one
            // the warning is about.
            SetActivePage(PageOf(chat.get()));
            WarnTransferRunning();
            return;
        }
    DontAsk = true;
    emit CloseRequested();
}

bool RemoteAssistanceModel::CloseQuery() {
    // A running transfer refuses the close in any case; CloseIt, set when the assistant ended the
    // last chat, merely leaves out the warning. Without transfers, CloseIt or DontAsk lets the
    // window close unasked.
    for (const auto& chat : fChats)
        if (chat->TransferRunning()) {
            if (!CloseIt) {
                SetActivePage(PageOf(chat.get()));
                WarnTransferRunning();
            }
            return false;
        }
    if (CloseIt || DontAsk)
        return true;
    return AskConfirmation(text(vt::RemoteAskCloseWindow), QString(), TTaskButton::tbYes) == TTaskButton::tbYes;
}

void RemoteAssistanceModel::Close() {
    if (fClosed)
        return;
    // Set first, because it stops HandleLinkMessage and a late ConnectChannel answer from acting;
    // it also makes a second Close do nothing.
    fClosed = true;
    // No leave command is sent when the assistant was the one who closed the chat.
    if (!CloseIt)
        for (const auto& chat : fChats)
            fLink.SendOnChannel(SendCommandToAssistMessage(chat->Assist_GUId, Client.GUId, text(CommandLeaveChat)));
    Timer.stop();
    Timer_GetWaitOrder.stop();
    IDTCPClient.OnMessage = nullptr;
    fLink.SendOnChannel(SetClientStateMessage(Client.GUId, 1));
    // The notifications are cancelled while the connection still stands, so Disconnect has to
    // follow them.
    IDTCPClient.Send(ReMoveNotifyMessage(Client.GUId, text(TopicServerList)));
    IDTCPClient.Send(ReMoveNotifyMessage(Client.GUId, text(TopicWaitOrder)));
    IDTCPClient.Disconnect();
    // The shared link's second connection is closed only if the leaving announcement was reported
    // as sent.
    if (fLink.AnnounceOnChannel(AnnounceState::Leaving, QString()))
        fLink.IDTCPClient2.Disconnect();
}

void RemoteAssistanceModel::HandleLinkMessage(const AssistanceMessage& message) {
    if (fClosed)
        return;
    std::visit(Overloaded{
                   [this](const AssistantChatMessage& chat) {
                       ShowReceivedMessage(chat.AssistGUId, chat.AssistName, QString(), chat.Date, chat.Message);
                   },
                   [this](const AssistantFile& file) {
                       ShowReceivedMessage(file.AssistGUId, file.AssistName, file.FileName, QString(), QString());
                   },
                   [this](const AssistantCommand& command) {
                       if (command.Command == AssistantCommand::StartTeamViewer) {
                           AddWarning(command.AssistGUId, command.AssistName, text(vt::RemoteWaitForSupportModule));
                       } else if (command.Command == AssistantCommand::CloseChat) {
                           RemoteChat* chat = nullptr;
                           // The command is matched by GUID alone, so the first chat with that
                           // GUID is closed whatever its name.
                           for (const auto& candidate : fChats)
                               if (candidate->Assist_GUId == command.AssistGUId) {
                                   chat = candidate.get();
                                   break;
                               }
                           if (!chat)
                               return;
                           if (fChats.size() == 1) {
                               // Tells CloseQuery not to ask, and Close not to send leave commands
                               // back.
                               CloseIt = true;
                               emit CloseRequested();
                               return;
                           }
                           // Aborted before the removal, which destroys the chat together with its
                           // transfers.
                           if (chat->TransferRunning())
                               chat->Transfer()->Abort();
                           RemoveChat(*chat);
                       }
                   },
                   [](const auto&) {},
               },
               message);
}

} // namespace telvaran
