/*
 * Keeps the installation known to the assistance server and carries out the orders that arrive.
 * Both connections pass their texts to Handle, which parses them and then acts at once, starts the
 * support module, or hands the message to the remote-assistance window. Chat messages and files
 * are queued until that window sets its handler. Client holds the identity used in announcements,
 * so it has to be read before a connection is made. InstallAssistanceLink supplies the reader for
 * it and ties the link to the core's hooks.
 */
#include "vendorlink/AssistanceLink.h"

#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "framework/DataModuleCommon.h"
#include "framework/InstallSettings.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "platform/Version.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QUuid>

namespace telvaran {

namespace {

// Seconds a message box of the assistants counts down, and a balloon of theirs stays.
constexpr int MessageBoxCountDown = 10;
constexpr int BalloonSeconds = 20;

// Surrounding blanks are accepted, other text is not: " 12 " gives 12, while "12a" and an empty
// text give the fallback.
int wholeNumberOr(const QString& value, int fallback) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    return ok ? number : fallback;
}

// Joins several lambdas into one callable, so that std::visit picks the one matching the type held
// by the message.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for compilers without C++20's deduction for aggregates (clang 14).
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

// Both connections get the same gate, so a message box opened for one of them also holds back the
// messages of the other.
AssistanceLink::AssistanceLink(std::function<AssistanceClient()> readClient, QObject* parent)
    : QObject(parent), IDTCPClient1(fGate), IDTCPClient2(fGate), fReadClient(std::move(readClient)) {
    IDTCPClient1.OnMessage = [this](const QString& text) { Handle(text); };
    IDTCPClient2.OnMessage = [this](const QString& text) { Handle(text); };
    // Every (re)connection to the assistance server announces the installation as present.
    connect(&IDTCPClient1, &AssistanceConnection::Connected, this,
            [this] { Announce(IDTCPClient1, AnnounceState::Present, QString()); });
    // The callback is taken out of fChannelDone before it is called. It therefore runs once for an
    // attempt and may itself call ConnectChannel, which stores a new one.
    connect(&IDTCPClient2, &AssistanceConnection::Connected, this, [this] {
        if (auto done = std::exchange(fChannelDone, nullptr))
            done(true);
    });
    connect(&IDTCPClient2, &AssistanceConnection::ConnectFailed, this, [this] {
        if (auto done = std::exchange(fChannelDone, nullptr))
            done(false);
    });
}

QString AssistanceLink::ServerHost() { return qstr(CurrentInstallConfig().Assistance.Host).trimmed(); }

quint16 AssistanceLink::ServerPort() { return static_cast<quint16>(CurrentInstallConfig().Assistance.Port); }

// The identity is read first because the Connected signal announces whatever Client then holds.
void AssistanceLink::ConnectToServer() {
    if (fReadClient)
        Client = fReadClient();
    // Disconnect comes before ConnectTo because it flushes what was already written, while
    // ConnectTo aborts the socket at once.
    IDTCPClient1.Disconnect();
    IDTCPClient1.ConnectTo(ServerHost(), ServerPort());
}

// Only IDTCPClient1 is reconnected here. A lost IDTCPClient2 stays closed until ConnectChannel
// opens it again, as its address comes with that call.
void AssistanceLink::Timer3Timer() {
    if (IDTCPClient1.IsConnected()) {
        IDTCPClient1.SendKeepAlive();
    } else if (!ServerHost().isEmpty()) {
        // An attempt that has not connected within a whole period is started afresh.
        IDTCPClient1.ConnectTo(ServerHost(), ServerPort());
    }
    if (IDTCPClient2.IsConnected())
        IDTCPClient2.SendKeepAlive();
}

void AssistanceLink::DisconnectFromServer() {
    for (AssistanceConnection* connection : {&IDTCPClient1, &IDTCPClient2}) {
        // Send does nothing on a connection that is not open, so no check is needed. It must
        // precede Disconnect, which flushes the farewell before closing.
        connection->Send(ReMoveClientMessage(Client.GUId));
        connection->Disconnect();
    }
}

void AssistanceLink::AnnounceAfterOptions() {
    if (fReadClient) {
        const AssistanceClient fresh = fReadClient();
        // Only these two fields are taken over. Copying the whole identity would replace a TVId
        // that the support module has reported since the last full read.
        Client.Name = fresh.Name;
        Client.ProgramFolder = fresh.ProgramFolder;
    }
    for (AssistanceConnection* connection : {&IDTCPClient1, &IDTCPClient2})
        Announce(*connection, AnnounceState::Leaving, QString());
}

// Chosen anew on each call, so messages fall back to the server connection as soon as the help
// channel is lost.
AssistanceConnection* AssistanceLink::Channel() {
    if (IDTCPClient2.IsConnected())
        return &IDTCPClient2;
    if (IDTCPClient1.IsConnected())
        return &IDTCPClient1;
    return nullptr;
}

bool AssistanceLink::SendOnChannel(const QString& text) {
    AssistanceConnection* channel = Channel();
    return channel && channel->Send(text);
}

void AssistanceLink::ConnectChannel(const QString& ip, std::function<void(bool connected)> done) {
    // A caller still waiting for an earlier attempt hears false before that attempt is closed;
    // otherwise it would never get an answer.
    if (auto previous = std::exchange(fChannelDone, nullptr))
        previous(false);
    IDTCPClient2.Disconnect();
    IDTCPClient2.ConnectTo(ip, ServerPort());
    // ConnectTo has closed the old channel but starts nothing for an empty address. No signal
    // would follow, so the caller is answered here.
    if (ip.trimmed().isEmpty()) {
        if (done)
            done(false);
        return;
    }
    // Stored only now, so that nothing emitted while the old connection was being closed can reach
    // the new callback.
    fChannelDone = std::move(done);
}

bool AssistanceLink::AnnounceOnChannel(AnnounceState state, const QString& description) {
    if (!IDTCPClient2.IsConnected())
        return false;
    Announce(IDTCPClient2, state, description);
    return true;
}

void AssistanceLink::Announce(AssistanceConnection& connection, AnnounceState state, const QString& description) {
    connection.Send(AddClientMessage(Client, state, description));
}

// Overwrites the whole of Client, TVId included, with what the reader returns; without a reader
// the last values stay.
const AssistanceClient& AssistanceLink::RefreshClient() {
    if (fReadClient)
        Client = fReadClient();
    return Client;
}

void AssistanceLink::RunSupportModule() {
    // The QPointer becomes null when the start object is destroyed, and only then can another
    // start begin.
    if (fSupportModule)
        return;
    fSupportModule = SupportModuleStart::Run(
        [self = QPointer<AssistanceLink>(this), this](std::optional<int> id) {
            // The link may be gone by the time the module reports, so self is tested before Client
            // is touched.
            if (self && id)
                Client.TVId = *id;
        },
        SupportModuleLimits);
}

void AssistanceLink::StartSupportModule(const QString& assistGuid) {
    // One start at a time: a second order while the first one runs would end the module it started.
    if (fSupportModule)
        return;
    fSupportModule = SupportModuleStart::Run(
        [self = QPointer<AssistanceLink>(this), this, assistGuid](std::optional<int> id) {
            if (!self)
                return;
            if (id)
                Client.TVId = *id;
            // Announced before the command is sent, so the channel has the current TVId when the
            // answer to the assistant arrives. Without a reported ID the announcement goes out
            // with the value known so far. If the channel was closed meanwhile, nothing is sent.
            if (IDTCPClient2.IsConnected()) {
                Announce(IDTCPClient2, AnnounceState::Requesting, QString());
                IDTCPClient2.Send(SendCommandToAssistMessage(assistGuid, Client.GUId, text(CommandStartTeamViewer)));
            }
        },
        SupportModuleLimits);
}

void AssistanceLink::SetRemoteAssistanceHandler(std::function<void(const AssistanceMessage&)> handler) {
    fRemoteAssistance = std::move(handler);
    // Waiting messages are delivered in the order they came. Each is taken off the queue before
    // the call, so a nested call of this method cannot deliver it twice. An empty handler delivers
    // nothing, and later messages are queued again.
    while (fRemoteAssistance && !fPending.empty()) {
        const AssistanceMessage message = std::move(fPending.front());
        fPending.pop_front();
        fRemoteAssistance(message);
    }
}

void AssistanceLink::Handle(const QString& received) {
    const std::optional<AssistanceMessage> message = ParseAssistanceMessage(received);
    if (message) {
        // With keepUntilThere a message waits in fPending while no window has set a handler;
        // without it the message is dropped.
        const auto toWindow = [this, &message](bool keepUntilThere) {
            if (fRemoteAssistance)
                fRemoteAssistance(*message);
            else if (keepUntilThere)
                fPending.push_back(*message);
        };
        std::visit(Overloaded{
                       [&](const AssistantCommand& command) {
                           switch (command.Command) {
                           case AssistantCommand::Terminate:
                               if (OnTerminate)
                                   OnTerminate();
                               break;
                           case AssistantCommand::CloseChat:
                               toWindow(false);
                               break;
                           case AssistantCommand::StartTeamViewer:
                               toWindow(false); // an open window tells the user to wait
                               StartSupportModule(command.AssistGUId);
                               break;
                           }
                       },
                       [&](const AssistantChatMessage&) { toWindow(true); },
                       [&](const AssistantFile&) { toWindow(true); },
                       [](const ServerMessageBox& box) {
                           // If this call waits for the user, the gate stays busy meanwhile and
                           // further messages remain unread.
                           ShowInformation(box.Text, QString(), MessageBoxCountDown);
                       },
                       [](const ServerBalloon& balloon) {
                           TDataModuleCommon::instance().ShowBalloonHint(
                               text(vendorlink_texts::AssistanceBalloonTitle), balloon.Text, BalloonSeconds,
                               TDataModuleCommon::TBalloonIconType::bitInfo);
                       },
                       // The remote-assistance window's own connection reads these.
                       [](const auto&) {},
                   },
                   *message);
    }
    // Also emitted for texts that could not be parsed, so each received text is answered by one
    // signal.
    emit MessageHandled(received);
}

AssistanceLink* InstallAssistanceLink(TDataModuleCommonTelvaran& module, QObject* parent) {
    // Holds the module by reference and is called again on later reads, so the module must outlive
    // the link.
    auto readClient = [&module] {
        Identity& identity = module.identity();
        AssistanceClient client;
        client.GUId = module.GUId.toString(QUuid::WithBraces).toUpper();
        // A number that is missing or unreadable is announced as -1.
        client.LicenseNo = wholeNumberOr(identity.GetLicenseNo(), -1);
        client.TerminalNo = wholeNumberOr(identity.GetTerminalNo(true), -1);
        client.TVId = wholeNumberOr(identity.GetTeamViewerId(), -1);
        // The hook, when set, takes precedence over the name stored in the identity.
        client.Name = Hooks().GetLicenseName ? Hooks().GetLicenseName(identity) : identity.GetLicenseName();
        client.Version = QString::fromLatin1(BuildVersion);
        client.ProgramFolder = identity.GetSrcPathZent();
        return client;
    };
    auto* link = new AssistanceLink(readClient, parent);
    // The hook is looked up when the order arrives, so it may be set after the link was installed.
    link->OnTerminate = [] {
        if (Hooks().TerminateProgram)
            Hooks().TerminateProgram();
    };
    Hooks().ConnectToServer = [link] { link->ConnectToServer(); };
    Hooks().KeepAlive = [link] { link->Timer3Timer(); };
    Hooks().DisconnectFromServer = [link] { link->DisconnectFromServer(); };
    Hooks().AnnounceToServer = [link] { link->AnnounceAfterOptions(); };
    // The hooks hold a bare pointer to the link. They are emptied when it is destroyed, so that a
    // late timer tick or the program's end does not call into a deleted object.
    QObject::connect(link, &QObject::destroyed, [] {
        Hooks().ConnectToServer = nullptr;
        Hooks().KeepAlive = nullptr;
        Hooks().DisconnectFromServer = nullptr;
        Hooks().AnnounceToServer = nullptr;
    });
    return link;
}

} // namespace telvaran
