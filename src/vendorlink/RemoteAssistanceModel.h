#pragma once

// What the remote-assistance window does, without its widgets: its own connection to the
// assistance server (the channel list and the waiting line), the assistance request, the chats
// with the assistants and the rules for closing a chat or the window. The window shows what this
// reports and hands it the user's actions.
#include "vendorlink/AssistanceConnection.h"
#include "vendorlink/AssistanceMessages.h"
#include "vendorlink/HelpChannelTable.h"
#include "vendorlink/RemoteChat.h"

#include <QObject>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

namespace telvaran {

class AssistanceLink;
class TDataModuleDataBaseTelvaran;

class RemoteAssistanceModel : public QObject {
    Q_OBJECT

    // First, so the connection that uses it is made after it.
    AssistanceReadGate fGate;

public:
    // The page control: the channel list, the waiting page, then one page per chat.
    static constexpr int PageChannels = 0;
    static constexpr int PageWaiting = 1;
    static constexpr int FirstChatPage = 2;

    static constexpr int KeepAliveMs = 60000;
    static constexpr int WaitOrderMs = 10000;
    static constexpr int NoDescriptionCountDown = 20;
    static constexpr int NotReadyCountDown = 10;
    static constexpr int TransferRunningCountDown = 10;

    enum class DefaultButton { Ok, RAConnect, RASend };

    // database: the vendor databases, for the CRM request; none files nothing.
    RemoteAssistanceModel(AssistanceLink& link, TDataModuleDataBaseTelvaran* database, QObject* parent = nullptr);
    ~RemoteAssistanceModel() override;

    AssistanceConnection IDTCPClient;
    QTimer Timer;              // keep-alive on IDTCPClient
    QTimer Timer_GetWaitOrder; // polls the waiting position
    HelpChannelTable dxMemData;

    AssistanceClient Client; // the identity as last read
    QString ChannelIP;
    quint16 ChannelPort = 0;
    QUuid RequestGUId;
    bool CloseIt = false; // the other side ended the only chat: close without asking or leaving
    bool DontAsk = false; // the user already confirmed

    // Gives each new chat its transfers; by default those on the transfer server of the settings.
    std::function<std::unique_ptr<ChatTransferPort>(RemoteChat& chat)> MakeTransfer;

    // Reads the identity, connects IDTCPClient and subscribes to the channel list.
    void FormCreate();

    // Pages.
    int ActivePage() const { return fActivePage; }
    void SetActivePage(int page);
    int PageCount() const { return FirstChatPage + static_cast<int>(fChats.size()); }
    bool TabsShown() const { return fTabsShown; }
    bool ListPagesHidden() const { return fListPagesHidden; }
    const std::vector<std::unique_ptr<RemoteChat>>& Chats() const { return fChats; }
    RemoteChat* ActiveChat() const;
    int PageOf(const RemoteChat* chat) const;
    RemoteChat* FindChat(const QString& assistGuid, const QString& assistName) const;

    // The waiting page.
    const QString& WaitServerText() const { return fWaitServer; } // cxLabelServer1
    const QString& WaitOrderText() const { return fWaitOrder; }   // cxLabelOrder1

    // The request.
    bool RAConnectEnabled() const;
    void RAConnect(const QString& description);
    void GetWaitOrder(); // Timer_GetWaitOrder

    // Chats.
    void ShowReceivedMessage(const QString& assistGuid, const QString& assistName, const QString& fileName,
                             const QString& msgDate, const QString& msg);
    void AddMessage(RemoteChat& chat, const QString& name, bool isLink, const QString& msgDate, const QString& msg);
    void AddWarning(RemoteChat& chat, const QString& msg);
    void AddWarning(const QString& assistGuid, const QString& assistName, const QString& msg);

    // The input of the chat shown: its plain text decides what the buttons do.
    void SetInputText(const QString& plainText);
    bool RASendEnabled() const;
    // Sends the input (rich: as the editor gives it) or uploads the file it names; true when the
    // input was taken (the window then empties it).
    bool RASend(const QString& plainText, const QString& richText);
    // Files dropped on the window: uploads of the chat shown.
    void DropFiles(const QStringList& paths);
    DefaultButton Default() const;

    // Closing.
    bool TabSheetCloseEnabled() const;
    void TabSheetClose();
    void ButtonOk();
    // The window's close query; true when it may close.
    bool CloseQuery();
    // The window closes: the leaving messages, the connections closed.
    void Close();

    // What the tray window's link passes on while the window is open.
    void HandleLinkMessage(const AssistanceMessage& message);

    // Today's time as a chat line shows it.
    static QString Now();

signals:
    void ChannelsChanged();
    void WaitTextsChanged();
    void ActivePageChanged(int page);
    void PagesChanged(); // tabs shown or list pages hidden
    void ChatAdded(telvaran::RemoteChat* chat);
    // Before the chat is freed.
    void ChatRemoved(telvaran::RemoteChat* chat);
    // Enabled states or the default button may have changed.
    void StateChanged();
    // A line was added: the window draws attention to itself when it is not the active one.
    void Attention();
    // The window should close (it then asks CloseQuery).
    void CloseRequested();

private:
    void Handle(const QString& text);
    // Sends on IDTCPClient; while it is still connecting, the text waits for the connection.
    void SendOwn(const QString& text);
    void RunRequest(const QString& description);
    void CloseChat(RemoteChat& chat);
    void RemoveChat(RemoteChat& chat);
    void WarnTransferRunning();
    void Queue(RemoteChat& chat, const QString& entry, bool upload);
    void Noted(RemoteChat& chat);
    std::unique_ptr<ChatTransferPort> ServerTransfers(RemoteChat& chat);

    AssistanceLink& fLink;
    TDataModuleDataBaseTelvaran* fDatabase;
    std::vector<std::unique_ptr<RemoteChat>> fChats;
    int fActivePage = PageChannels;
    bool fTabsShown = false;
    bool fListPagesHidden = false;
    bool fInputEmpty = true;
    bool fRequested = false;
    bool fClosed = false;
    QStringList fOwnPending;
    QString fWaitServer;
    QString fWaitOrder;
};

} // namespace telvaran
