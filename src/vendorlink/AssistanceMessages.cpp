/*
 * Translates between message texts and typed values. Outgoing messages are built by joining their
 * fields with "|". Incoming text is cut into fields by MessageFields, and ParseAssistanceMessage
 * uses the first field to choose the type and fills it from the others by position. Names it does
 * not know, and channels whose numbers do not read, give no message at all, which the caller has
 * to expect.
 */
#include "vendorlink/AssistanceMessages.h"

namespace telvaran {

using namespace Qt::StringLiterals;

// Splits at "|", except inside quotes, where a doubled quote stands for one. The text a|"b|""c"""|
// gives three fields: a, then b|"c", then an empty one. An empty text gives no fields.
MessageFields::MessageFields(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        QString field;
        // A quote has this meaning only as the first character of a field; further on it is an
        // ordinary character.
        if (text[i] == u'"') {
            ++i;
            // Without a closing quote the field runs to the end of the text, separators included.
            while (i < n) {
                if (text[i] == u'"') {
                    // The pair has to be tested before the closing quote, or the field would end
                    // at its first half.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        }
        // Anything after a closing quote stays with its field up to the separator.
        while (i < n && text[i] != u'|')
            field += text[i++];
        fFields << field;
        // Tells a field that ended with the text from one that ended at a separator; only the
        // latter can be followed by another.
        if (i == n)
            break;
        ++i; // the separator
        if (i == n)
            fFields << QString(); // a text ending in "|" has an empty last field
    }
}

namespace {

QString joined(std::initializer_list<QString> fields) { return QStringList(fields).join(u'|'); }

// Gives nothing for an empty or non-numeric field, so a missing number is not mistaken for 0.
std::optional<int> number(const QString& field) {
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The seven fields of a channel from `first` on.
std::optional<HelpChannel> channelAt(const MessageFields& fields, qsizetype first) {
    const auto port = number(fields[first + 2]);
    const auto state = number(fields[first + 4]);
    const auto master = number(fields[first + 5]);
    const auto assistCount = number(fields[first + 6]);
    // The port's range is tested before the cast, which would turn 65536 into 0. One unreadable
    // number rejects the whole channel.
    if (!port || *port < 0 || *port > 65535 || !state || !master || !assistCount)
        return std::nullopt;
    HelpChannel channel;
    channel.GUId = fields[first];
    channel.IP = fields[first + 1];
    channel.Port = static_cast<quint16>(*port);
    channel.Name = fields[first + 3];
    channel.State = *state;
    channel.Master = *master;
    channel.AssistCount = *assistCount;
    return channel;
}

constexpr qsizetype ChannelFieldCount = 7;

std::optional<AssistanceMessage> channelList(const MessageFields& fields) {
    ChannelList list;
    // "{}" stands for a list without channels; read as a channel, the braces would become its
    // GUID.
    if (fields.size() == 2 && fields[1] == u"{}"_s)
        return list;
    // A list that does not read to its end is not taken in part.
    for (qsizetype first = 1; first < fields.size(); first += ChannelFieldCount) {
        // Channels start at fields 1, 8, 15 and so on, because field 0 is the message name. One
        // bad channel discards those already read.
        const auto channel = channelAt(fields, first);
        if (!channel)
            return std::nullopt;
        list.Channels.push_back(*channel);
    }
    return list;
}

// The order is named in field 3, while fields 1 and 2 are passed on with it. A name outside the
// table gives no message, so nothing is carried out for it.
std::optional<AssistanceMessage> clientCommand(const MessageFields& fields) {
    static const std::pair<const char16_t*, AssistantCommand::Kind> commands[] = {
        {u"CommandTerminate", AssistantCommand::Terminate},
        {CommandStartTeamViewer, AssistantCommand::StartTeamViewer},
        {u"CommandCloseChat", AssistantCommand::CloseChat},
    };
    for (const auto& [name, kind] : commands)
        if (fields[3] == QStringView(name))
            return AssistantCommand{kind, fields[1], fields[2]};
    return std::nullopt;
}

} // namespace

// Makes eleven fields, with the state at index 9 and the description last. An empty description
// still gets its separator, so the number of fields stays the same.
QString AddClientMessage(const AssistanceClient& client, AnnounceState state, const QString& description) {
    return joined({u"AddClient"_s, client.GUId, QString::number(client.LicenseNo), QString::number(client.TerminalNo),
                   QString::number(client.TVId), client.Name, client.Version, client.ProgramFolder, u"1"_s,
                   QString::number(static_cast<int>(state)), description});
}

QString AddNotifyMessage(const QString& guid, const QString& topic) { return joined({u"AddNotify"_s, guid, topic}); }

QString ReMoveNotifyMessage(const QString& guid, const QString& topic) {
    return joined({u"ReMoveNotify"_s, guid, topic});
}

QString SetClientStateMessage(const QString& guid, int state) {
    return joined({u"SetClientState"_s, guid, QString::number(state)});
}

QString SendCommandToAssistMessage(const QString& assistGuid, const QString& guid, const QString& command) {
    // The empty last field makes the text end in "|".
    return joined({u"SendCommandToAssist"_s, assistGuid, guid, command, QString()});
}

QString SendMessageToAssistMessage(const QString& assistGuid, const QString& guid, const QString& text) {
    return joined({u"SendMessageToAssist"_s, assistGuid, guid, text});
}

QString SendFileToAssistMessage(const QString& assistGuid, const QString& guid, const QString& fileName) {
    return joined({u"SendFileToAssist"_s, assistGuid, guid, fileName});
}

QString ReMoveClientMessage(const QString& guid) { return joined({u"ReMoveClient"_s, guid}); }

// Names are compared exactly, including upper and lower case. Apart from the command name and the
// numbers of a channel, field contents are passed on unchecked.
std::optional<AssistanceMessage> ParseAssistanceMessage(const QString& text) {
    const MessageFields fields(text);
    const QString name = fields[0];
    if (name == u"SendCommandToClient"_s)
        return clientCommand(fields);
    if (name == u"SendMessageToClient"_s)
        return AssistantChatMessage{fields[1], fields[2], fields[3], fields[4]};
    if (name == u"SendFileToClient"_s)
        return AssistantFile{fields[1], fields[2], fields[3]};
    if (name == u"ShowMessageBoxToClient"_s)
        return ServerMessageBox{fields[1], fields[2], fields[3]};
    if (name == u"ShowBalloonHintToClient"_s)
        return ServerBalloon{fields[1], fields[2], fields[3]};
    if (name == QStringView(TopicServerList))
        return channelList(fields);
    if (name == u"GetServerList+"_s) {
        // Reads a single channel by the same rules as the list; if it is unreadable, the update is
        // dropped.
        if (const auto channel = channelAt(fields, 1))
            return ChannelUpdate{*channel};
        return std::nullopt;
    }
    // A removal takes only field 1, so no channel numbers have to be readable for it.
    if (name == u"GetServerList-"_s)
        return ChannelRemoval{fields[1]};
    if (name == QStringView(TopicWaitOrder))
        return WaitOrder{fields[1]};
    return std::nullopt;
}

} // namespace telvaran
