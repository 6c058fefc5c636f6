/*
 * Pins the texts exchanged over the assistance link: fields parted by "|", the first of which
 * names the message. MessageFields does the splitting, the builder functions are compared with
 * complete expected strings, and ParseAssistanceMessage is checked for the kind and the fields it
 * returns. It gives an optional variant, which is empty for a text it does not know or cannot
 * read; the parsed helper unwraps it for the reading tests.
 */
#include "vendorlink/AssistanceMessages.h"

#include "framework/StringConversions.h"

#include <gtest/gtest.h>

using namespace telvaran;
using namespace Qt::StringLiterals;

namespace {

TEST(AssistanceMessages, SplitsAtEveryBarAndReadsQuotedFields) {
    // A quote counts only as the first character of a field, so a"b keeps its own. Inside quotes a
    // bar is plain text and a doubled quote stands for one; after the closing quote the rest up to
    // the next bar is added, which turns "ab"cd into abcd. An unclosed quote runs to the end of
    // the text. A bar at the end opens one more empty field, while an empty text has no fields at
    // all.
    const struct {
        QString text;
        QStringList fields;
    } cases[] = {
        {u"a|b|c"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"a||b"_s, {u"a"_s, QString(), u"b"_s}},
        {u"a|"_s, {u"a"_s, QString()}},
        {u"|"_s, {QString(), QString()}},
        {QString(), {}},
        {u" a b | c "_s, {u" a b "_s, u" c "_s}},
        {u"\"x|y\"|z"_s, {u"x|y"_s, u"z"_s}},
        {u"\"he said \"\"hi\"\"\"|z"_s, {u"he said \"hi\""_s, u"z"_s}},
        {u"\"\"|z"_s, {QString(), u"z"_s}},
        {u"\"open|to the end"_s, {u"open|to the end"_s}},
        {u"a\"b|c"_s, {u"a\"b"_s, u"c"_s}},
        {u"\"ab\"cd|e"_s, {u"abcd"_s, u"e"_s}},
        {u"a|\"b\""_s, {u"a"_s, u"b"_s}},
    };
    for (const auto& c : cases) {
        const MessageFields fields(c.text);
        EXPECT_EQ(fields.list(), c.fields) << c.text.toStdString();
        // Fields beyond the end read as empty.
        EXPECT_EQ(fields[fields.size()], QString());
        // Reading well past the end must be as harmless as reading the first missing index, so a
        // short message can be read by position without a size check.
        EXPECT_EQ(fields[fields.size() + 5], QString());
    }
}

TEST(AssistanceMessages, BuildsEveryOutgoingMessageExactly) {
    AssistanceClient client;
    client.GUId = u"{0A1B2C3D-0000-4000-8000-00000000ABCD}"_s;
    client.LicenseNo = 1234;
    client.TerminalNo = 1;
    client.TVId = 555666777;
    client.Name = u"Yılmaz Mali Müşavirlik"_s;
    client.Version = u"1.4.0.0"_s;
    client.ProgramFolder = u"C:\\Zent"_s;
    // Only the GUID is set, so this client shows the defaults on the wire: the three numbers are
    // sent as -1 and the three texts as empty fields, giving -1|-1|-1|||| before the fixed 1.
    const AssistanceClient unknown{u"{G}"_s};
    const QString guid = client.GUId;
    const QString assist = u"{A5515700-0000-4000-8000-000000000001}"_s;

    // The field before the last one of AddClient is the state: 2 for Present, 1 for Requesting, 0
    // for Leaving. The bar behind it stays even when no text follows, and SendCommandToAssist also
    // ends in a bar, while ReMoveClient does not. Messages to an assistant carry the assistant's
    // GUID first and the client's second.
    const struct {
        QString built;
        QString expected;
    } cases[] = {
        {AddClientMessage(client, AnnounceState::Present, QString()),
         u"AddClient|{0A1B2C3D-0000-4000-8000-00000000ABCD}|1234|1|555666777|Yılmaz Mali Müşavirlik|1.4.0.0|C:\\Zent|1|2|"_s},
        {AddClientMessage(client, AnnounceState::Requesting, u"Yazıcı çalışmıyor"_s),
         u"AddClient|{0A1B2C3D-0000-4000-8000-00000000ABCD}|1234|1|555666777|Yılmaz Mali Müşavirlik|1.4.0.0|C:\\Zent|1|1|Yazıcı çalışmıyor"_s},
        {AddClientMessage(client, AnnounceState::Leaving, QString()),
         u"AddClient|{0A1B2C3D-0000-4000-8000-00000000ABCD}|1234|1|555666777|Yılmaz Mali Müşavirlik|1.4.0.0|C:\\Zent|1|0|"_s},
        {AddClientMessage(unknown, AnnounceState::Present, QString()), u"AddClient|{G}|-1|-1|-1||||1|2|"_s},
        {AddNotifyMessage(guid, text(TopicServerList)),
         u"AddNotify|{0A1B2C3D-0000-4000-8000-00000000ABCD}|GetServerList"_s},
        {AddNotifyMessage(guid, text(TopicWaitOrder)),
         u"AddNotify|{0A1B2C3D-0000-4000-8000-00000000ABCD}|GetWaitOrder"_s},
        {ReMoveNotifyMessage(guid, text(TopicServerList)),
         u"ReMoveNotify|{0A1B2C3D-0000-4000-8000-00000000ABCD}|GetServerList"_s},
        {SetClientStateMessage(guid, 3), u"SetClientState|{0A1B2C3D-0000-4000-8000-00000000ABCD}|3"_s},
        {SendCommandToAssistMessage(assist, guid, text(CommandStartTeamViewer)),
         u"SendCommandToAssist|{A5515700-0000-4000-8000-000000000001}|{0A1B2C3D-0000-4000-8000-00000000ABCD}|CommandStartTeamViewer|"_s},
        {SendCommandToAssistMessage(assist, guid, text(CommandLeaveChat)),
         u"SendCommandToAssist|{A5515700-0000-4000-8000-000000000001}|{0A1B2C3D-0000-4000-8000-00000000ABCD}|CommandLeaveChat|"_s},
        {SendMessageToAssistMessage(assist, guid, u"{\\rtf1 merhaba}"_s),
         u"SendMessageToAssist|{A5515700-0000-4000-8000-000000000001}|{0A1B2C3D-0000-4000-8000-00000000ABCD}|{\\rtf1 merhaba}"_s},
        {SendFileToAssistMessage(assist, guid, u"Bordro.xls"_s),
         u"SendFileToAssist|{A5515700-0000-4000-8000-000000000001}|{0A1B2C3D-0000-4000-8000-00000000ABCD}|Bordro.xls"_s},
        {ReMoveClientMessage(guid), u"ReMoveClient|{0A1B2C3D-0000-4000-8000-00000000ABCD}"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected);
}

// Unwraps a message that must be of kind T. ASSERT macros cannot be used in a function that
// returns a value, so a mismatch is recorded as a failure and a default T is returned; T therefore
// has to be default constructible, and the calling test runs on.
template <class T> T parsed(const QString& text) {
    const auto message = ParseAssistanceMessage(text);
    EXPECT_TRUE(message.has_value()) << text.toStdString();
    // The empty optional is tested first because dereferencing it would be undefined; the kind is
    // tested before std::get, which would throw on the wrong one.
    if (!message || !std::holds_alternative<T>(*message)) {
        ADD_FAILURE() << "not the expected kind: " << text.toStdString();
        return T{};
    }
    return std::get<T>(*message);
}

TEST(AssistanceMessages, ReadsTheCommandsOfTheAssistants) {
    // The command is the fourth field. The second case has a bar at its end, and the extra empty
    // field this makes is ignored.
    const struct {
        QString text;
        AssistantCommand::Kind kind;
    } cases[] = {
        {u"SendCommandToClient|{A}|Ayşe|CommandTerminate"_s, AssistantCommand::Terminate},
        {u"SendCommandToClient|{A}|Ayşe|CommandStartTeamViewer|"_s, AssistantCommand::StartTeamViewer},
        {u"SendCommandToClient|{A}|Ayşe|CommandCloseChat"_s, AssistantCommand::CloseChat},
    };
    for (const auto& c : cases) {
        const auto command = parsed<AssistantCommand>(c.text);
        EXPECT_EQ(command.Command, c.kind) << c.text.toStdString();
        EXPECT_EQ(command.AssistGUId, u"{A}"_s);
        EXPECT_EQ(command.AssistName, u"Ayşe"_s);
    }
    // Names are compared exactly: other letter case in the message or the command, or a space
    // before the command, makes the text unknown. A bare SendCommandToClient has an empty command
    // field, which matches no command either.
    for (const QString& ignored : {u"SendCommandToClient|{A}|Ayşe|CommandFormatDisk"_s,
                                   u"SendCommandToClient|{A}|Ayşe|commandterminate"_s, u"SendCommandToClient"_s,
                                   u"SendCommandToClient|{A}|Ayşe| CommandTerminate"_s, u"Hello|x"_s, QString(),
                                   u"sendcommandtoclient|{A}|Ayşe|CommandTerminate"_s})
        EXPECT_FALSE(ParseAssistanceMessage(ignored).has_value()) << ignored.toStdString();
}

TEST(AssistanceMessages, ReadsChatsFilesMessageBoxesAndBalloons) {
    const auto chat = parsed<AssistantChatMessage>(u"SendMessageToClient|{A}|Ayşe|Merhaba|17.12.2026 21:40:00"_s);
    EXPECT_EQ(chat.AssistGUId, u"{A}"_s);
    EXPECT_EQ(chat.AssistName, u"Ayşe"_s);
    EXPECT_EQ(chat.Message, u"Merhaba"_s);
    // The date is kept as the text that came; it is not converted.
    EXPECT_EQ(chat.Date, u"17.12.2026 21:40:00"_s);

    // No escaping exists: a "|" in the text moves its rest into the date, and the date drops out.
    const auto shifted = parsed<AssistantChatMessage>(u"SendMessageToClient|{A}|Ayşe|a|b|17.12.2026 21:40:00"_s);
    EXPECT_EQ(shifted.Message, u"a"_s);
    // The fields here are the name, {A}, Ayşe, a, b and the date. Message is taken from the fourth
    // and Date from the fifth, so the sixth is never looked at.
    EXPECT_EQ(shifted.Date, u"b"_s);

    const auto file = parsed<AssistantFile>(u"SendFileToClient|{A}|Ayşe|Kurulum.pdf"_s);
    EXPECT_EQ(file.AssistGUId, u"{A}"_s);
    EXPECT_EQ(file.FileName, u"Kurulum.pdf"_s);

    const auto box = parsed<ServerMessageBox>(u"ShowMessageBoxToClient|{S}|Sunucu|Bakım 22:00'de"_s);
    EXPECT_EQ(box.Text, u"Bakım 22:00'de"_s);
    const auto balloon = parsed<ServerBalloon>(u"ShowBalloonHintToClient|{S}|Sunucu|Yeni sürüm"_s);
    EXPECT_EQ(balloon.Sender, u"{S}"_s);
    EXPECT_EQ(balloon.SenderName, u"Sunucu"_s);
    EXPECT_EQ(balloon.Text, u"Yeni sürüm"_s);
    // Missing fields read as empty.
    EXPECT_EQ(parsed<ServerBalloon>(u"ShowBalloonHintToClient|{S}"_s).Text, QString());
}

TEST(AssistanceMessages, ReadsTheChannelListAndItsChanges) {
    // The values stand in the order of the message fields, seven to a channel, so each can be
    // compared whole with what was parsed.
    const HelpChannel first{u"{C1}"_s, u"10.0.0.5"_s, 8856, u"Muhasebe"_s, 1, 1, 3};
    const HelpChannel second{u"{C2}"_s, u"10.0.0.6"_s, 0, u"Bordro Kanalı"_s, 0, 0, 0};
    // The name is followed by two groups of seven fields, 15 in all. The second channel shows that
    // port 0 is accepted and that a name may contain a space.
    const auto list =
        parsed<ChannelList>(u"GetServerList|{C1}|10.0.0.5|8856|Muhasebe|1|1|3|{C2}|10.0.0.6|0|Bordro Kanalı|0|0|0"_s);
    ASSERT_EQ(list.Channels.size(), 2u);
    EXPECT_EQ(list.Channels[0], first);
    EXPECT_EQ(list.Channels[1], second);

    // A single {} in place of the channels stands for an empty list; it is valid although one
    // field is not a full group of seven.
    EXPECT_TRUE(parsed<ChannelList>(u"GetServerList|{}"_s).Channels.empty());
    EXPECT_EQ(parsed<ChannelUpdate>(u"GetServerList+|{C1}|10.0.0.5|8856|Muhasebe|1|1|3"_s).Channel, first);
    // A removal carries only the GUID, while an added or changed channel repeats all seven fields.
    EXPECT_EQ(parsed<ChannelRemoval>(u"GetServerList-|{C2}"_s).GUId, u"{C2}"_s);
    EXPECT_EQ(parsed<WaitOrder>(u"GetWaitOrder|Muhasebe (3)"_s).Text, u"Muhasebe (3)"_s);

    // A list that does not read is dropped whole, not taken in part.
    for (const QString& broken : {
             // An x as the second channel's port discards the good first channel too. The next
             // cases have one field too many, from the bar at the end, and one too few. Ports
             // 65536 and -1 lie just outside the 16-bit range, and the single-channel update is
             // held to the same rules: a word where a number belongs, or a GUID alone, is refused.
             u"GetServerList|{C1}|10.0.0.5|8856|Muhasebe|1|1|3|{C2}|10.0.0.6|x|Bordro|0|0|0"_s,
             u"GetServerList|{C1}|10.0.0.5|8856|Muhasebe|1|1|3|"_s,
             u"GetServerList|{C1}|10.0.0.5|8856|Muhasebe|1|1"_s,
             u"GetServerList|{C1}|10.0.0.5|65536|Muhasebe|1|1|3"_s,
             u"GetServerList|{C1}|10.0.0.5|-1|Muhasebe|1|1|3"_s,
             u"GetServerList+|{C1}|10.0.0.5|8856|Muhasebe|hazır|1|3"_s,
             u"GetServerList+|{C1}"_s,
         })
        EXPECT_FALSE(ParseAssistanceMessage(broken).has_value()) << broken.toStdString();
}

} // namespace
