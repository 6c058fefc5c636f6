#pragma once

// The messages of the assistance server link: fields separated by "|", the first one the message's
// name. Every outgoing message has one builder; every incoming one is read into a value of its own.
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace telvaran {

// The fields of a message text: split at every "|"; a field that begins with a double quote runs to
// the next lone double quote ("" stands for one) and may hold "|". A field beyond the end is empty.
class MessageFields {
public:
    explicit MessageFields(const QString& text);
    QString operator[](qsizetype index) const { return fFields.value(index); }
    qsizetype size() const { return fFields.size(); }
    const QStringList& list() const { return fFields; }

private:
    QStringList fFields;
};

// What "AddClient" tells the server about this installation; numbers are -1 while unknown.
struct AssistanceClient {
    QString GUId; // with braces
    int LicenseNo = -1;
    int TerminalNo = -1;
    int TVId = -1;
    QString Name;
    QString Version;
    QString ProgramFolder;
};

// States of "AddClient".
enum class AnnounceState { Leaving = 0, Requesting = 1, Present = 2 };

// Outgoing messages.
QString AddClientMessage(const AssistanceClient& client, AnnounceState state, const QString& description);
QString AddNotifyMessage(const QString& guid, const QString& topic);
QString ReMoveNotifyMessage(const QString& guid, const QString& topic);
QString SetClientStateMessage(const QString& guid, int state);
QString SendCommandToAssistMessage(const QString& assistGuid, const QString& guid, const QString& command);
QString SendMessageToAssistMessage(const QString& assistGuid, const QString& guid, const QString& text);
QString SendFileToAssistMessage(const QString& assistGuid, const QString& guid, const QString& fileName);
QString ReMoveClientMessage(const QString& guid);

inline constexpr char16_t TopicServerList[] = u"GetServerList";
inline constexpr char16_t TopicWaitOrder[] = u"GetWaitOrder";
inline constexpr char16_t CommandStartTeamViewer[] = u"CommandStartTeamViewer";
inline constexpr char16_t CommandLeaveChat[] = u"CommandLeaveChat";

// Incoming messages.

// "SendCommandToClient" with one of the known commands.
struct AssistantCommand {
    enum Kind { Terminate, StartTeamViewer, CloseChat };
    Kind Command;
    QString AssistGUId;
    QString AssistName;
};

// "SendMessageToClient": a chat line. A "|" in the assistant's text shifts the later fields.
struct AssistantChatMessage {
    QString AssistGUId;
    QString AssistName;
    QString Message;
    QString Date;
};

// "SendFileToClient": a file waits in the assistant's folder on the transfer server.
struct AssistantFile {
    QString AssistGUId;
    QString AssistName;
    QString FileName;
};

// "ShowMessageBoxToClient" and "ShowBalloonHintToClient".
struct ServerMessageBox {
    QString Sender;
    QString SenderName;
    QString Text;
};
struct ServerBalloon {
    QString Sender;
    QString SenderName;
    QString Text;
};

// One help channel of the channel list.
struct HelpChannel {
    QString GUId;
    QString IP;
    quint16 Port = 0;
    QString Name;
    int State = 0; // 1 ready, 0 out of service
    int Master = 0;
    int AssistCount = 0;

    bool operator==(const HelpChannel&) const = default;
};

// "GetServerList": the whole list ("{}" for none).
struct ChannelList {
    std::vector<HelpChannel> Channels;
};
// "GetServerList+": one channel added or updated.
struct ChannelUpdate {
    HelpChannel Channel;
};
// "GetServerList-": one channel removed.
struct ChannelRemoval {
    QString GUId;
};
// "GetWaitOrder": the waiting line's text.
struct WaitOrder {
    QString Text;
};

using AssistanceMessage =
    std::variant<AssistantCommand, AssistantChatMessage, AssistantFile, ServerMessageBox, ServerBalloon, ChannelList,
                 ChannelUpdate, ChannelRemoval, WaitOrder>;

// Nothing for names and commands that are not known and for messages that do not read (a channel
// field that should be a number and is not).
std::optional<AssistanceMessage> ParseAssistanceMessage(const QString& text);

} // namespace telvaran
