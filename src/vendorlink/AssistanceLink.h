#pragma once

// The tray window's link to the assistance server: IDTCPClient1 to the assistance server (announced
// after every (re)connection, repaired by Timer3), IDTCPClient2 to the help channel chosen for an
// assistance request, and what the messages arriving on them do.
#include "vendorlink/AssistanceConnection.h"
#include "vendorlink/AssistanceMessages.h"
#include "vendorlink/SupportModuleStart.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

namespace telvaran {

class TDataModuleCommonTelvaran;

class AssistanceLink : public QObject {
    Q_OBJECT

    // First, so the connections that share it are made after it.
    AssistanceReadGate fGate;

public:
    // readClient reads the installation's identity afresh (GUID, numbers, name, version, folder).
    explicit AssistanceLink(std::function<AssistanceClient()> readClient, QObject* parent = nullptr);

    AssistanceConnection IDTCPClient1;
    AssistanceConnection IDTCPClient2;
    // The identity as last read; the TeamViewer ID changes once the support module reports its own.
    AssistanceClient Client;

    // Start-up: reads the identity and connects IDTCPClient1; it announces itself once connected.
    void ConnectToServer();
    // Every Timer3 tick: reconnects a lost IDTCPClient1, keeps the open connections alive.
    void Timer3Timer();
    // The program ends: "ReMoveClient" on each open connection, which is closed right after.
    void DisconnectFromServer();
    // The office name was saved: announced again on each open connection with state 0.
    void AnnounceAfterOptions();

    // Reads the installation's identity afresh into Client and returns it.
    const AssistanceClient& RefreshClient();
    // Starts the support module for an assistance request, unless a start is already running; a
    // module ID read from it replaces Client's.
    void RunSupportModule();

    // The channel: IDTCPClient2 when it is connected, else IDTCPClient1 when it is, else nothing.
    AssistanceConnection* Channel();
    bool SendOnChannel(const QString& text);
    // Opens IDTCPClient2 to a help channel (the server's port, the listed one is not used); `done`
    // hears whether it connected.
    void ConnectChannel(const QString& ip, std::function<void(bool connected)> done);
    // "AddClient" with state 1 or 0 on IDTCPClient2, if it is connected.
    bool AnnounceOnChannel(AnnounceState state, const QString& description);

    // What the program does with the orders that are not the remote-assistance window's.
    std::function<void()> OnTerminate;
    // How long the support module's start waits (tests shorten it).
    SupportModuleStart::Limits SupportModuleLimits;
    // The remote-assistance window takes chat messages, files and ended chats. Until it is there,
    // chat messages and files wait here (ended chats concern only an open window).
    void SetRemoteAssistanceHandler(std::function<void(const AssistanceMessage&)> handler);
    const std::deque<AssistanceMessage>& PendingForRemoteAssistance() const { return fPending; }

    // The host and port of the assistance server, as the installation settings give them.
    static QString ServerHost();
    static quint16 ServerPort();

signals:
    // A message text was handled (or ignored); for tests that wait for it.
    void MessageHandled(const QString& text);

private:
    void Handle(const QString& received);
    void Announce(AssistanceConnection& connection, AnnounceState state, const QString& description);
    void StartSupportModule(const QString& assistGuid);

    std::function<AssistanceClient()> fReadClient;
    std::function<void(const AssistanceMessage&)> fRemoteAssistance;
    std::deque<AssistanceMessage> fPending;
    std::function<void(bool)> fChannelDone;
    QPointer<SupportModuleStart> fSupportModule;
};

// Attaches the link to the program: the core's hooks for start-up, Timer3, the options dialog and
// the program's end. The link is a child of `parent`.
AssistanceLink* InstallAssistanceLink(TDataModuleCommonTelvaran& module, QObject* parent);

} // namespace telvaran
