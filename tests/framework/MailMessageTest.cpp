/*
 * Builds messages with ComposeMime and reads the bytes back through a separate test reader, so the
 * checks look at what a recipient would see and not at how the encoder works. Most tests start
 * from BaseMessage, change a few fields, pass the result through ComposeAndRead and first ask
 * ExpectWellFormed for the rules common to every message. Text is expected to come back in
 * ISO-8859-9 with near equivalents for what that charset lacks, or in UTF-8 when there is no
 * equivalent or the message asks for it. Refusals are tested on ComposeMime directly: an empty
 * result together with an error text.
 */
#include "framework/MailMessage.h"

#include "support/TempDir.h"
#include "support/qt/MailReader.h"

#include <QDir>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

using test::ParseMail;
using test::ReadMail;
using test::TempDir;

// The smallest message the tests send: a sender, one recipient, a subject and a body. Its names
// and subject are plain ASCII, and the subject test relies on that when it searches the whole
// header block for encoded words.
TMailMessage BaseMessage() {
    TMailMessage message;
    message.From = {QStringLiteral("Zent Destek"), QStringLiteral("destek@example.test")};
    message.To = {{QStringLiteral("Ali Veli"), QStringLiteral("ali@example.test")}};
    message.Subject = QStringLiteral("Konu");
    message.HtmlBody = QStringLiteral("<p>Merhaba</p>");
    return message;
}

// Takes its argument by value because replace() works in place. Only CR LF pairs are turned into
// LF, so a lone CR left in a decoded body survives and makes the comparison fail.
QString Lines(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The checks every composed message must pass, whatever it carries.
void ExpectWellFormed(const ReadMail& mail) {
    // ASSERT leaves only this helper, not the test that called it. Callers therefore still check
    // sizes themselves before they index Parts or the address lists.
    ASSERT_TRUE(mail.Parsed) << mail.Error.toStdString();
    EXPECT_TRUE(mail.Defects.isEmpty()) << mail.Defects.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(mail.LoneLineBreaks);
    // Far below the 998 characters that mail standards permit, so long subjects, names, file names
    // and body lines all have to be folded or wrapped to pass.
    EXPECT_LE(mail.LongestLine, 100);
    // The container is multipart/mixed even without attachments, which is why the tests always
    // find the body in Parts[0].
    EXPECT_EQ(mail.ContentType, QStringLiteral("multipart/mixed"));
    EXPECT_FALSE(mail.header(QStringLiteral("Date")).isEmpty());
    // Every sender in these tests is at example.test, the domain the Message-ID has to end with.
    EXPECT_TRUE(mail.header(QStringLiteral("Message-ID")).endsWith(QLatin1String("@example.test>")));
    EXPECT_EQ(mail.header(QStringLiteral("MIME-Version")), QStringLiteral("1.0"));
}

// Composes, expects success and parses the result. The checks are EXPECT and not ASSERT because
// gtest allows ASSERT only in functions returning void; after a failure the empty bytes still go
// to the parser, and ExpectWellFormed reports on them.
ReadMail ComposeAndRead(const TMailMessage& message, QByteArray* raw = nullptr) {
    QString error;
    const QByteArray mime = ComposeMime(message, &error);
    EXPECT_FALSE(mime.isEmpty()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // The bytes as composed, for tests that must see the encoding itself, which the parsed form no
    // longer shows.
    if (raw)
        *raw = mime;
    return ParseMail(mime);
}

// One subject with what must become of it. The same text is also used as the organization, so a
// case covers two headers.
struct SubjectCase {
    // Turned into the test's name by the generator below, so labels must stay distinct after
    // punctuation and spaces have become underscores.
    const char* Label;
    QString Subject;
    // Differs from Subject where the charset has no such character: "10 €" is read back as "10
    // EUR", and each CR or LF as one space.
    QString Expected;         // as a reader decodes it
    QByteArray HeaderCharset; // the charset of its encoded words; empty: written as it is
};

class MailSubjectTest : public ::testing::TestWithParam<SubjectCase> {};

// Checks one text three ways: the decoded value in two headers, the raw form of the encoding, and
// the complete list of header names.
TEST_P(MailSubjectTest, ReadsBackAsExpected) {
    const SubjectCase& c = GetParam();
    TMailMessage message = BaseMessage();
    message.Subject = c.Subject;
    message.Organization = c.Subject;
    QByteArray raw;
    const ReadMail mail = ComposeAndRead(message, &raw);
    ExpectWellFormed(mail);
    EXPECT_EQ(mail.header(QStringLiteral("Subject")), c.Expected);
    EXPECT_EQ(mail.header(QStringLiteral("Organization")), c.Expected);
    // Cuts at the first empty line, so that only headers are searched for encoded words and never
    // the body.
    const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    // With no charset expected, no header at all may hold an encoded word. Otherwise the Subject
    // must begin with one in base64 (B) and in the named charset.
    if (c.HeaderCharset.isEmpty())
        EXPECT_FALSE(head.contains("=?"));
    else
        EXPECT_TRUE(head.contains(QByteArray("Subject: =?" + c.HeaderCharset + "?B?"))) << head.toStdString();
    // Whatever the subject held, no header but ours.
    EXPECT_EQ(mail.HeaderNames,
              QStringList({QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Organization"),
                           QStringLiteral("Subject"), QStringLiteral("Date"), QStringLiteral("Message-ID"),
                           QStringLiteral("MIME-Version"), QStringLiteral("Content-Type")}));
}

// 31 characters repeated 8 times make 248, and trimming the last space leaves 247. At one byte
// each that is over 300 characters of base64, so the header cannot fit on one line and has to be
// split without losing a letter.
const QString kLongTurkish = QString(QStringLiteral("Çağrı Şükrü Işıklı Öğün İnşaat ")).repeated(8).trimmed();

// In "accented", á stays because ISO-8859-9 has it, while ř, Ł and ý fall back to their base
// letters. In "decomposed", S with a combining cedilla joins into Ş, but q with an acute has no
// joined form and loses the accent. "nothing near" sends the whole text as UTF-8, so even € is
// kept. "looks encoded" and "long ascii" are pure ASCII and still get encoded: the first so that a
// reader does not decode it, the second because 199 characters exceed a line. "header injection"
// turns its two and four line-break characters into as many spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailSubjectTest,
    ::testing::Values(
        SubjectCase{"plain", QStringLiteral("Destek talebi"), QStringLiteral("Destek talebi"), {}},
        SubjectCase{"turkish", QStringLiteral("Şubat 2024 KDV beyannamesi ve İĞÜŞÖÇ ığüşöç"),
                    QStringLiteral("Şubat 2024 KDV beyannamesi ve İĞÜŞÖÇ ığüşöç"), "ISO-8859-9"},
        SubjectCase{"euro", QStringLiteral("Ödeme 10 €"), QStringLiteral("Ödeme 10 EUR"), "ISO-8859-9"},
        SubjectCase{"quotes and dashes", QStringLiteral("“Tırnak” ‘tek’ – uzun — …"),
                    QStringLiteral("\"Tırnak\" 'tek' - uzun - ..."), "ISO-8859-9"},
        SubjectCase{"accented", QStringLiteral("Dvořák Łukasz Čapek ő ý"),
                    QStringLiteral("Dvorák Lukasz Capek o y"), "ISO-8859-9"},
        SubjectCase{"decomposed", QStringLiteral("S\u0327irket q\u0301 O\u0308"),
                    QStringLiteral("Şirket q Ö"), "ISO-8859-9"},
        SubjectCase{"nothing near", QStringLiteral("Merhaba 世界 10 €"), QStringLiteral("Merhaba 世界 10 €"),
                    "UTF-8"},
        SubjectCase{"looks encoded", QStringLiteral("=?UTF-8?B?SGFjaw==?="),
                    QStringLiteral("=?UTF-8?B?SGFjaw==?="), "ISO-8859-9"},
        SubjectCase{"long", kLongTurkish, kLongTurkish, "ISO-8859-9"},
        SubjectCase{"long ascii", QString(QStringLiteral("Beyanname ")).repeated(20).trimmed(),
                    QString(QStringLiteral("Beyanname ")).repeated(20).trimmed(), "ISO-8859-9"},
        SubjectCase{"header injection", QStringLiteral("Konu\r\nBcc: kurban@example.test\r\n\r\nGövde"),
                    QStringLiteral("Konu  Bcc: kurban@example.test    Gövde"), "ISO-8859-9"},
        SubjectCase{"lone line feed",
                    QStringLiteral("Konu\nTo: kurban@example.test"),
                    QStringLiteral("Konu To: kurban@example.test"),
                    {}}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in a parameter's name: "quotes and
        // dashes" becomes "quotes_and_dashes".
        std::string name = info.param.Label;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Covers display names in From, To and Reply-To, which need both charset conversion and quoting,
// and the conversion of a non-ASCII domain.
TEST(MailMessageTest, AddressesWithTurkishNamesReadBack) {
    TMailMessage message = BaseMessage();
    message.From = {QStringLiteral("Işık Müşavirlik – Ödeme"), QStringLiteral("isik@example.test")};
    // In turn: a name with quotation marks, a name with a comma, no name at all, and a name with a
    // line break at a non-ASCII domain.
    message.To = {
        {QStringLiteral("Öz & Şahin \"Ltd\""), QStringLiteral("oz@example.test")},
        {QStringLiteral("Plain, Name"), QStringLiteral("plain@example.test")},
        {QString(), QStringLiteral("bare@example.test")},
        {QStringLiteral("Bilgi\r\nBcc: kurban@example.test"), QStringLiteral("bilgi@şirket.com.tr")}};
    message.ReplyTo = {QStringLiteral("Çağla Gümüş"), QStringLiteral("cagla@example.test")};
    const ReadMail mail = ComposeAndRead(message);
    ExpectWellFormed(mail);
    ASSERT_EQ(mail.From.size(), 1);
    // The en dash is not in ISO-8859-9 and comes back as a hyphen, as it does in subjects.
    EXPECT_EQ(mail.From[0].Name, QStringLiteral("Işık Müşavirlik - Ödeme"));
    EXPECT_EQ(mail.From[0].Address, QStringLiteral("isik@example.test"));
    // Still four: the comma in "Plain, Name" must not split one recipient into two.
    ASSERT_EQ(mail.To.size(), 4);
    EXPECT_EQ(mail.To[0].Name, QStringLiteral("Öz & Şahin \"Ltd\""));
    EXPECT_EQ(mail.To[0].Address, QStringLiteral("oz@example.test"));
    EXPECT_EQ(mail.To[1].Name, QStringLiteral("Plain, Name"));
    EXPECT_EQ(mail.To[1].Address, QStringLiteral("plain@example.test"));
    EXPECT_EQ(mail.To[2].Name, QString());
    EXPECT_EQ(mail.To[2].Address, QStringLiteral("bare@example.test"));
    // CR and LF each became a space, hence two of them. The rest of the text remains part of the
    // name.
    EXPECT_EQ(mail.To[3].Name, QStringLiteral("Bilgi  Bcc: kurban@example.test"));
    // The domain goes out in its ASCII form.
    EXPECT_TRUE(mail.To[3].Address.startsWith(QLatin1String("bilgi@xn--")))
        << mail.To[3].Address.toStdString();
    EXPECT_TRUE(mail.To[3].Address.endsWith(QLatin1String(".com.tr")));
    ASSERT_EQ(mail.ReplyTo.size(), 1);
    EXPECT_EQ(mail.ReplyTo[0].Name, QStringLiteral("Çağla Gümüş"));
    EXPECT_EQ(mail.ReplyTo[0].Address, QStringLiteral("cagla@example.test"));
    // The other half of that check: the text after the line break did not turn into a header of
    // its own.
    EXPECT_FALSE(mail.HeaderNames.contains(QStringLiteral("Bcc")));
}

// Tries every bad address as sender, as second recipient and as reply-to. One of them is enough to
// refuse the whole message; it is not sent to the remaining good recipients.
TEST(MailMessageTest, BadAddressesAreRefusedWhereverTheyStand) {
    // Covers a missing or doubled @, an empty local part or domain, spaces, line breaks, angle
    // brackets, a second address, an empty domain label and a stray semicolon. Non-ASCII letters
    // are refused before the @, although a non-ASCII domain is accepted and converted.
    const QStringList bad{QStringLiteral("ali.example.test"),
                          QStringLiteral("ali@"),
                          QStringLiteral("@example.test"),
                          QStringLiteral("ali@@example.test"),
                          QStringLiteral("a@b@example.test"),
                          QStringLiteral("ali veli@example.test"),
                          QStringLiteral("ali@example.test\r\nBcc: kurban@example.test"),
                          QStringLiteral("ali@example.test\nRCPT TO:<kurban@example.test>"),
                          QStringLiteral("<ali@example.test>"),
                          QStringLiteral("ali@example.test>, kurban@example.test"),
                          QStringLiteral("ali@exa mple.test"),
                          QStringLiteral("ali@example..test"),
                          QStringLiteral("ali@example.test;x"),
                          QStringLiteral("çağla@example.test"),
                          QStringLiteral("")};
    for (const QString& address : bad) {
        // 0 is the sender, 1 an extra recipient, 2 the reply-to. In case 1 the valid first
        // recipient stays, so the refusal has to come from checking the later entry too.
        for (int where = 0; where < 3; ++where) {
            TMailMessage message = BaseMessage();
            if (where == 0)
                message.From.Address = address;
            else if (where == 1)
                message.To << MailAddress{QStringLiteral("İkinci"), address};
            else if (address.isEmpty())
                continue; // an empty reply-to is simply left out
            else
                message.ReplyTo.Address = address;
            QString error;
            EXPECT_TRUE(ComposeMime(message, &error).isEmpty()) << address.toStdString() << " at " << where;
            // Only the beginning is compared, so the rest of the text may vary with the address.
            EXPECT_TRUE(error.startsWith(QStringLiteral("Geçersiz e-posta adresi"))) << error.toStdString();
            // Some of the addresses contain CR or LF, and the error text must stay on one line
            // even for those.
            EXPECT_FALSE(error.contains(QLatin1Char('\n')) || error.contains(QLatin1Char('\r')));
            // The address check on its own must agree with ComposeMime, also for the empty
            // address.
            EXPECT_FALSE(MailAddressBytes(address).has_value()) << address.toStdString();
        }
    }
}

// Everything else in the message is valid, so the empty recipient list alone causes the refusal.
TEST(MailMessageTest, NoRecipientIsRefused) {
    TMailMessage message = BaseMessage();
    message.To.clear();
    QString error;
    EXPECT_TRUE(ComposeMime(message, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("E-Postanın alıcısı yok !"));
}

// Optional headers must be absent, not empty, while their fields are unset. The same message is
// then composed again with the fields filled in.
TEST(MailMessageTest, PriorityAndReplyToOnlyWhenAsked) {
    TMailMessage message = BaseMessage();
    ReadMail mail = ComposeAndRead(message);
    ExpectWellFormed(mail);
    EXPECT_FALSE(mail.HeaderNames.contains(QStringLiteral("X-Priority")));
    EXPECT_FALSE(mail.HeaderNames.contains(QStringLiteral("Importance")));
    EXPECT_FALSE(mail.HeaderNames.contains(QStringLiteral("Reply-To")));
    EXPECT_FALSE(mail.HeaderNames.contains(QStringLiteral("Organization")));

    // This one flag produces two headers, X-Priority and Importance.
    message.HighestPriority = true;
    // The name is left empty, so the header below is the bare address without angle brackets.
    message.ReplyTo.Address = QStringLiteral("yanit@example.test");
    mail = ComposeAndRead(message);
    ExpectWellFormed(mail);
    EXPECT_EQ(mail.header(QStringLiteral("X-Priority")), QStringLiteral("1 (Highest)"));
    EXPECT_EQ(mail.header(QStringLiteral("Importance")), QStringLiteral("high"));
    EXPECT_EQ(mail.header(QStringLiteral("Reply-To")), QStringLiteral("yanit@example.test"));
}

// The message is unchanged between the two calls, so the difference must come from composing. The
// calls follow each other at once, so an ID made only from the time in seconds would usually
// repeat.
TEST(MailMessageTest, EachMessageHasItsOwnIdentity) {
    const TMailMessage message = BaseMessage();
    const ReadMail first = ComposeAndRead(message);
    const ReadMail second = ComposeAndRead(message);
    EXPECT_NE(first.header(QStringLiteral("Message-ID")), second.header(QStringLiteral("Message-ID")));
}

// The body must survive quoted-printable with nothing changed but its line endings and the
// characters its charset lacks.
TEST(MailMessageTest, HtmlBodyKeepsItsTextInTheCharset) {
    TMailMessage message = BaseMessage();
    // 18 characters repeated 30 times give a line of 540, which has to be wrapped for transport
    // and joined again by the reader. It also ends in a space.
    const QString longLine = QString(QStringLiteral("Uzun satır ğüşiöç ")).repeated(30);
    // Mixes LF, CR LF and a lone CR. It also holds a line with only a dot, which ends the data in
    // SMTP, a line starting with a dot, spaces before a line end, and "=", the escape character of
    // quoted-printable.
    message.HtmlBody =
        QStringLiteral("<html>\n<p>Sayın Işıl Öztürk,</p>\r\n.\n.nokta ile başlar\n") + longLine +
        QStringLiteral("\nsonda boşluk   \n<p>Tutar: 10 € – “onaylı”</p>\rbitti=tamam\n</html>");
    const ReadMail mail = ComposeAndRead(message);
    ExpectWellFormed(mail);
    ASSERT_EQ(mail.Parts.size(), 1);
    const auto& part = mail.Parts[0];
    EXPECT_EQ(part.ContentType, QStringLiteral("text/html"));
    // BaseMessage sets no charset, so this is the default one.
    EXPECT_EQ(part.Charset, QStringLiteral("iso-8859-9"));
    EXPECT_EQ(part.TransferEncoding, QStringLiteral("quoted-printable"));
    // Every kind of line break is expected as one LF once Lines has run. € became EUR, the en dash
    // a hyphen and the curly quotes straight ones; the spaces at line ends are all still there.
    const QString expected =
        QStringLiteral("<html>\n<p>Sayın Işıl Öztürk,</p>\n.\n.nokta ile başlar\n") + longLine +
        QStringLiteral("\nsonda boşluk   \n<p>Tutar: 10 EUR - \"onaylı\"</p>\nbitti=tamam\n</html>");
    EXPECT_EQ(Lines(part.Text), expected);
}

// One character without a near equivalent moves the whole body to UTF-8. Nothing is then replaced:
// € and the en dash stay, although they would have been converted in an ISO-8859-9 body.
TEST(MailMessageTest, BodyWithCharactersNoCharsetNearsGoesOutInUtf8) {
    TMailMessage message = BaseMessage();
    message.HtmlBody = QStringLiteral("<p>Şube: 東京 – 10 €</p>");
    const ReadMail mail = ComposeAndRead(message);
    ExpectWellFormed(mail);
    ASSERT_EQ(mail.Parts.size(), 1);
    EXPECT_EQ(mail.Parts[0].Charset, QStringLiteral("utf-8"));
    EXPECT_EQ(Lines(mail.Parts[0].Text), QStringLiteral("<p>Şube: 東京 – 10 €</p>"));
}

TEST(MailMessageTest, Utf8MessagesKeepEverything) {
    TMailMessage message = BaseMessage();
    // Asked for explicitly, UTF-8 is used even though this text could be approximated in
    // ISO-8859-9, so subject and body are compared with the input itself.
    message.Charset = "UTF-8";
    message.Subject = QStringLiteral("Ödeme 10 € – “onay”");
    message.HtmlBody = QStringLiteral("<p>10 € – “onay”</p>\n"); // the last line break is kept too
    const ReadMail mail = ComposeAndRead(message);
    ExpectWellFormed(mail);
    EXPECT_EQ(mail.header(QStringLiteral("Subject")), message.Subject);
    ASSERT_EQ(mail.Parts.size(), 1);
    EXPECT_EQ(mail.Parts[0].Charset, QStringLiteral("utf-8"));
    EXPECT_EQ(Lines(mail.Parts[0].Text), message.HtmlBody);
}

// Writes files under awkward names, attaches them and checks that name, type and bytes return in
// the same order.
TEST(MailMessageTest, AttachmentsKeepNamesAndBytes) {
    TempDir folder;
    QByteArray binary;
    // 7 and 256 have no common factor, so every run of 256 bytes contains each byte value once,
    // including NUL, CR and LF.
    for (int i = 0; i < 5000; ++i)
        binary += static_cast<char>(i * 7 % 256);
    struct File {
        QString Name;
        QByteArray Data;
        QString Type;
    };
    // The long name is 5 times 30 characters plus the extension, or 194 bytes in UTF-8, which
    // stays below the usual limit of 255 for a file name. The quoted name has no data: an empty
    // file must still arrive as a part.
    const QList<File> files{
        {QStringLiteral("Beyanname Şubat 2024.pdf"), binary, QStringLiteral("application/pdf")},
        {QStringLiteral("plain.xml"), QByteArray("<a>ğ</a>\n"), QStringLiteral("application/xml")},
        {QStringLiteral("Özet – 10 €.txt"), QByteArray("metin"), QStringLiteral("text/plain")},
        {QString(QStringLiteral("Çok uzun bir dosya adı ğüşıöç ")).repeated(5) + QStringLiteral(".bin"),
         QByteArray("x"), QStringLiteral("application/octet-stream")},
        {QStringLiteral("tırnak \"ve\" ters\\bölü.dat"), QByteArray(),
         QStringLiteral("application/octet-stream")},
        {QStringLiteral("satır\nBcc: kurban@example.test.txt"), QByteArray("y"),
         QStringLiteral("text/plain")},
    };
    TMailMessage message = BaseMessage();
    for (const File& file : files) {
        const auto path = folder.write(file.Name.toStdString(), file.Data.toStdString());
        message.Attachments << QString::fromStdString(path.string());
    }
    // Missing files and folders are left out; the rest still goes.
    message.Attachments.insert(1, QString::fromStdString((folder / "yok.pdf").string()));
    // The folder itself comes last and the missing file second, so skipping is tested both between
    // good files and at the end.
    message.Attachments << QString::fromStdString(folder.path().string());

    const ReadMail mail = ComposeAndRead(message);
    ExpectWellFormed(mail);
    // Six files and the body make seven parts, although eight paths were attached.
    ASSERT_EQ(mail.Parts.size(), files.size() + 1);
    for (int i = 0; i < files.size(); ++i) {
        // Part 0 is the body, so file i is part i + 1.
        const auto& part = mail.Parts[i + 1];
        // Only the line break is replaced. Unlike in subjects, € and the en dash are expected
        // unchanged in file names.
        const QString expectedName = QString(files[i].Name).replace(QLatin1Char('\n'), QLatin1Char(' '));
        EXPECT_EQ(part.FileName, expectedName) << i;
        EXPECT_EQ(part.Disposition, QStringLiteral("attachment"));
        EXPECT_EQ(part.TransferEncoding, QStringLiteral("base64"));
        EXPECT_EQ(part.Data, files[i].Data) << i;
        EXPECT_EQ(part.ContentType, files[i].Type) << i;
    }
    EXPECT_FALSE(mail.HeaderNames.contains(QStringLiteral("Bcc")));
}

// A file that exists but cannot be read is treated differently from a missing one: it is not
// skipped, the whole message is refused and the error names the path.
TEST(MailMessageTest, AnUnreadableAttachmentRefusesTheMessage) {
    // A file that opens but fails on reading (the address 0 of our own memory), for root as well.
    TMailMessage message = BaseMessage();
    message.Attachments << QStringLiteral("/proc/self/mem");
    QString error;
    EXPECT_TRUE(ComposeMime(message, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("Ek dosya okunamadı (/proc/self/mem) !"));
}

} // namespace
} // namespace telvaran
