/*
 * Builds a complete MIME message as bytes from a message description, or refuses it with an empty
 * result and a reason. ComposeMime first checks the addresses and reads the attachments, and only
 * then assembles headers, HTML part and attachment parts around one random boundary. Text reaches
 * the output through helpers that first blank out controls and then choose between plain ASCII and
 * an encoded form, with the charset settled by FitToCharset. Each value is fitted separately, so
 * one message can mix the requested charset and UTF-8.
 */
#include "framework/MailMessage.h"

#include "framework/FrameworkTexts.h"
#include "framework/MailCharset.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace telvaran {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");
// Encoded words and the parts of a long parameter stay within the line length mail asks for.
constexpr int kWordLength = 75;
constexpr int kParameterChunk = 60;

// Line breaks and other controls become blanks: a header value cannot end its line early.
QString OneLine(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return result.trimmed();
}

bool IsPlainAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    // A reader would take "=?" for the start of an encoded word, so a text containing it is
    // encoded even though it is ASCII.
    return !text.contains(QLatin1String("=?"));
}

// RFC 2047 "B" words of at most 75 characters; a character is never split between two words.
QList<QByteArray> EncodedWords(const CharsetText& fitted) {
    const QByteArray head = "=?" + fitted.Charset + "?B?";
    // Base64 turns 3 bytes into 4 characters, so the room is counted in whole groups. For
    // ISO-8859-9 the head has 15 characters: (75 - 15 - 2) / 4 = 14 groups, or 42 bytes, and a
    // full word is 15 + 56 + 2 = 73 characters long.
    const int room = (kWordLength - static_cast<int>(head.size()) - 2) / 4 * 3;
    QList<QByteArray> words;
    QByteArray chunk;
    for (char32_t c : fitted.Text.toUcs4()) {
        // Characters are encoded one at a time so that the bytes of a multi-byte character are
        // moved to the next word together.
        const QByteArray bytes = EncodeFitted({QString::fromUcs4(&c, 1), fitted.Charset});
        if (!chunk.isEmpty() && chunk.size() + bytes.size() > room) {
            words << head + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
    }
    // An empty text still gives one word with no content, so the result always has at least one
    // element.
    if (!chunk.isEmpty() || words.isEmpty())
        words << head + chunk.toBase64() + "?=";
    return words;
}

// The blank after the line break marks a continuation line. Readers drop white space between
// neighbouring encoded words, so folding adds nothing to the text.
QByteArray Folded(const QList<QByteArray>& words) {
    return words.join(QByteArray(kCrLf + ' '));
}

// For text that passed IsPlainAscii, since toLatin1 would lose other characters. Backslashes are
// doubled before quotes are escaped; the other way round, the backslashes added for the quotes
// would be doubled too.
QByteArray QuotedString(const QString& text) {
    QByteArray quoted = text.toLatin1();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

// An unstructured header (Subject, Organization): as it is when plain and short, else encoded words.
QByteArray TextHeader(const QByteArray& name, const QString& value, const QByteArray& charset) {
    const QString line = OneLine(value);
    // The 2 stands for the colon and blank. For "Subject" this leaves 78 - 7 - 2 = 69 characters
    // before the value is encoded and folded.
    if (IsPlainAscii(line) && name.size() + 2 + line.size() <= 78)
        return name + ": " + line.toLatin1() + kCrLf;
    return name + ": " + Folded(EncodedWords(FitToCharset(line, charset))) + kCrLf;
}

QByteArray Mailbox(const MailAddress& address, const QByteArray& addressBytes, const QByteArray& charset) {
    const QString name = OneLine(address.Name);
    if (name.isEmpty())
        return addressBytes;
    const QByteArray phrase =
        IsPlainAscii(name) ? QuotedString(name) : Folded(EncodedWords(FitToCharset(name, charset)));
    return phrase + " <" + addressBytes + '>';
}

QByteArray DateValue(const QDateTime& now) {
    // The sign is taken off before dividing, because / and % would otherwise both give negative
    // numbers. An offset of -210 minutes becomes 3 and 30, written "-0330". The C locale below
    // keeps day and month names in English.
    const int offset = now.offsetFromUtc() / 60;
    const int absolute = offset < 0 ? -offset : offset;
    return QLocale::c().toString(now, QStringLiteral("ddd, d MMM yyyy HH:mm:ss")).toLatin1() + ' ' +
           (offset < 0 ? '-' : '+') + QByteArray::number(absolute / 60).rightJustified(2, '0') +
           QByteArray::number(absolute % 60).rightJustified(2, '0');
}

// Quoted-printable of text lines already in their charset; a line starting with "." is encoded so
// that no relay sees a lone dot.
QByteArray QuotedPrintable(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& line : lines) {
        int column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            // A blank or tab at the end of a line is encoded, as white space there may be stripped
            // on the way.
            const bool last = i == line.size() - 1;
            // Reads column by reference, so its result depends on where the byte lands and it must
            // be asked again after a soft break.
            auto token = [&]() -> QByteArray {
                const bool literal =
                    (byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last);
                if (literal && !(byte == '.' && column == 0))
                    return QByteArray(1, static_cast<char>(byte));
                return QByteArray('=' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0'));
            };
            QByteArray piece = token();
            // Room for the soft break's "=" keeps every line within 76 characters.
            if (column + piece.size() > 75) {
                out += '=' + kCrLf;
                column = 0;
                // A "." that was literal at column 75 now starts a line and becomes "=2E".
                piece = token();
            }
            out += piece;
            column += static_cast<int>(piece.size());
        }
        out += kCrLf;
    }
    return out;
}

QByteArray Base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Two bytes for each full line's break and two for a shorter last line: 100 characters need
    // 100 + 2 + 2 = 104. Empty data gives no lines at all.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        out += encoded.mid(at, 76) + kCrLf;
    return out;
}

bool IsAttributeChar(unsigned char c) {
    // "*", "'" and "%" are left out because they are part of the RFC 2231 syntax itself and must
    // be percent-encoded inside a value.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayLiteral("!#$&+-.^_`|~").contains(static_cast<char>(c));
}

// A file-name parameter: quoted when plain and short, else RFC 2231 with continuations (an encoded
// word inside quotes is not allowed there, and strict readers drop it).
QByteArray NameParameter(const QByteArray& parameter, const CharsetText& fitted, bool plain) {
    // The caller sets plain only for ASCII names without quotes or backslashes.
    if (plain && fitted.Text.size() <= kParameterChunk)
        return parameter + '=' + QuotedString(fitted.Text);
    QByteArray percent;
    for (char c : EncodeFitted(fitted)) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAttributeChar(byte))
            percent += c;
        else
            percent += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
    }
    // The language between the two single quotes is left empty.
    const QByteArray lead = fitted.Charset + "''";
    if (percent.size() <= kParameterChunk)
        return parameter + "*=" + lead + percent;
    QList<QByteArray> parts;
    qsizetype at = 0;
    while (at < percent.size()) {
        // With at = 0 the cut is planned at 60. A "%" at index 59 moves it to 59 and one at index
        // 58 moves it to 58, so the whole triplet starts the next part. A part is shortened by 2
        // at most, so the loop always advances.
        qsizetype end = std::min(at + kParameterChunk, percent.size());
        // A "%XX" stays whole.
        if (end < percent.size() && percent[end - 1] == '%')
            end -= 1;
        else if (end < percent.size() && end >= 2 && percent[end - 2] == '%')
            end -= 2;
        const int index = static_cast<int>(parts.size());
        // Parts are numbered from 0, and the star after the number marks the part as
        // percent-encoded. Only part 0 carries the charset.
        parts << parameter + '*' + QByteArray::number(index) + "*=" + (index == 0 ? lead : QByteArray()) +
                     percent.mid(at, end - at);
        at = end;
    }
    return parts.join(QByteArray(";" + kCrLf + ' '));
}

QByteArray AttachmentPart(const QString& fileName, const QByteArray& data, const QByteArray& charset) {
    // A name may hold anything but "/" on this system; controls never reach the header.
    const QString name = OneLine(fileName);
    const bool plain =
        IsPlainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\'));
    // Names are kept exactly: in the charset when it holds them, else in UTF-8.
    const CharsetText fitted = FitToCharset(name, charset, false);
    // The type is chosen from the file name alone; the content is not examined.
    const QByteArray type =
        QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name().toLatin1();
    // The name is given both as "name" and as "filename", since mail readers differ in which of
    // the two they use.
    return "Content-Type: " + (type.isEmpty() ? QByteArrayLiteral("application/octet-stream") : type) + ";" +
           kCrLf + ' ' + NameParameter("name", fitted, plain) + kCrLf + "Content-Transfer-Encoding: base64" +
           kCrLf + "Content-Disposition: attachment;" + kCrLf + ' ' +
           NameParameter("filename", fitted, plain) + kCrLf + kCrLf + Base64Lines(data);
}

QByteArray HtmlPart(const QString& html, const QByteArray& charset) {
    QString text = html;
    // "\r\n" must be replaced before a lone "\r", or each such break would become two lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const CharsetText fitted = FitToCharset(text, charset);
    // Splitting after encoding needs a charset that writes "\n" as the single byte 0x0A.
    // QuotedPrintable puts a CRLF back after each line.
    QList<QByteArray> lines = EncodeFitted(fitted).split('\n');
    return "Content-Type: text/html; charset=\"" + fitted.Charset + '"' + kCrLf +
           "Content-Transfer-Encoding: quoted-printable" + kCrLf + kCrLf + QuotedPrintable(lines);
}

QByteArray RandomHex(int bytes) {
    QByteArray raw(bytes, '\0');
    for (char& c : raw)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

void Refuse(QString* error, const QString& reason) {
    if (error)
        *error = reason;
}

} // namespace

std::optional<QByteArray> MailAddressBytes(const QString& address) {
    const QString trimmed = address.trimmed();
    const qsizetype at = trimmed.indexOf(QLatin1Char('@'));
    // indexOf gives -1 without an "@" and 0 with an empty local part, and both are refused.
    // "a@b@c" has its first "@" at 1 and its last at 3, so it is refused too.
    if (at <= 0 || at != trimmed.lastIndexOf(QLatin1Char('@')) || at == trimmed.size() - 1)
        return std::nullopt;
    // Trimming removes blanks and line breaks only at the ends; one inside the address refuses it.
    for (QChar c : trimmed) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == 0x7F || (u >= 0x80 && u <= 0xA0) || c.isSpace() ||
            QStringLiteral("<>()[]\\,;:\"").contains(c))
            return std::nullopt;
    }
    const QString local = trimmed.left(at);
    for (QChar c : local)
        if (c.unicode() > 0x7E)
            return std::nullopt;
    if (local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')) ||
        local.contains(QLatin1String("..")))
        return std::nullopt;
    // toAce gives an empty result for a domain it cannot convert, and turns "bücher" into
    // "xn--bcher-kva". The checks below look at this converted form because it is the one that
    // goes out.
    const QByteArray domain = QUrl::toAce(trimmed.mid(at + 1));
    if (domain.isEmpty() || domain.startsWith('.') || domain.endsWith('.') || domain.contains("..") ||
        domain.startsWith('-'))
        return std::nullopt;
    for (char c : domain)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '.'))
            return std::nullopt;
    return QByteArray(local.toLatin1() + '@' + domain);
}

QByteArray ComposeMime(const TMailMessage& message) {
    return ComposeMime(message, nullptr);
}

// Any refusal returns an empty array, so callers must test for that before sending. error may be
// null.
QByteArray ComposeMime(const TMailMessage& message, QString* error) {
    using namespace framework_texts;
    auto refuseAddress = [&](const QString& address) {
        Refuse(error, MailAddressInvalid().replace(u'|', OneLine(address)));
        return QByteArray();
    };
    const QByteArray charset = message.Charset.isEmpty() ? QByteArrayLiteral("UTF-8") : message.Charset;

    const auto from = MailAddressBytes(message.From.Address);
    if (!from)
        return refuseAddress(message.From.Address);
    if (message.To.isEmpty()) {
        Refuse(error, MailNoRecipient());
        return {};
    }
    QList<QByteArray> recipients;
    for (const MailAddress& to : message.To) {
        const auto address = MailAddressBytes(to.Address);
        if (!address)
            return refuseAddress(to.Address);
        recipients << Mailbox(to, *address, charset);
    }
    QByteArray replyTo;
    // A blank reply address leaves the header out, but one that is filled in and malformed refuses
    // the whole message.
    if (!message.ReplyTo.Address.trimmed().isEmpty()) {
        const auto address = MailAddressBytes(message.ReplyTo.Address);
        if (!address)
            return refuseAddress(message.ReplyTo.Address);
        replyTo = "Reply-To: " + Mailbox(message.ReplyTo, *address, charset) + kCrLf;
    }

    // Attachments are read before anything is built: one that exists but cannot be read refuses
    // the message rather than sending it without the file.
    QList<QByteArray> attachments;
    for (const QString& path : message.Attachments) {
        const QFileInfo info(path);
        // A path that does not exist or is a folder is skipped without a reason being reported,
        // unlike a file that fails to open.
        if (!info.exists() || !info.isFile())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Refuse(error, MailAttachmentUnreadable().replace(u'|', OneLine(path)));
            return {};
        }
        const QByteArray data = file.readAll();
        // readAll can return partial data when reading fails, so the file's error state decides,
        // not the size of the data.
        if (file.error() != QFileDevice::NoError) {
            Refuse(error, MailAttachmentUnreadable().replace(u'|', OneLine(path)));
            return {};
        }
        attachments << AttachmentPart(info.fileName(), data, charset);
    }

    // Quoted-printable writes "=" only before hex digits or a line break, and base64 only as
    // padding at the end, so "=_" cannot occur in an encoded body. The 16 random bytes add 32 hex
    // digits.
    const QByteArray boundary = "=_Telvaran_" + RandomHex(16);
    QByteArray mime;
    mime += "From: " + Mailbox(message.From, *from, charset) + kCrLf;
    mime += "To: " + recipients.join("," + kCrLf + ' ') + kCrLf;
    mime += replyTo;
    if (!OneLine(message.Organization).isEmpty())
        mime += TextHeader("Organization", message.Organization, charset);
    mime += TextHeader("Subject", message.Subject, charset);
    mime += "Date: " + DateValue(QDateTime::currentDateTime()) + kCrLf;
    // The sender's domain is reused in its checked ASCII form, so the identifier needs no
    // encoding.
    mime += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
            from->mid(from->indexOf('@') + 1) + '>' + kCrLf;
    if (message.HighestPriority)
        mime += "X-Priority: 1 (Highest)" + kCrLf + "X-MSMail-Priority: High" + kCrLf + "Importance: high" +
                kCrLf;
    mime += "MIME-Version: 1.0" + kCrLf;
    mime += "Content-Type: multipart/mixed;" + kCrLf + " boundary=\"" + boundary + '"' + kCrLf;
    mime += kCrLf + "This is a multi-part message in MIME format." + kCrLf;
    // Each part brings its own headers and blank line and ends with a CRLF, which puts the next
    // boundary at the start of a line.
    mime += "--" + boundary + kCrLf + HtmlPart(message.HtmlBody, charset);
    for (const QByteArray& part : attachments)
        mime += "--" + boundary + kCrLf + part;
    mime += "--" + boundary + "--" + kCrLf;
    // Clears a reason left from an earlier call, so an empty error goes with a composed message.
    if (error)
        error->clear();
    return mime;
}

} // namespace telvaran
