/*
 * Turns a raw message, and the JSON record stored beside a received one, into plain Qt structs
 * that tests can compare. ParseMail pipes the bytes through a Python script, which answers with
 * one JSON object that is then copied field by field; ReadEnvelope reads its JSON straight from
 * disk. Neither throws on bad input: ParseMail reports through Parsed and Error, while
 * ReadEnvelope returns default values.
 */
#pragma once

// Reads a mail message back the way a receiving program would: Python's own e-mail package
// (Debian's python3) parses it, so the test does not check our composer against itself.
#include "support/ReadyServerProcess.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace telvaran::test {

struct ReadMailAddress {
    QString Name;
    QString Address;
};

// Data is filled for text parts too: the bytes after transfer decoding but before the charset is
// applied. Text is the same content as characters and stays empty for parts of other types.
struct ReadMailPart {
    QString ContentType; // lower case, e.g. "text/html"
    QString Charset;     // lower case; empty when none
    QString TransferEncoding;
    QString Disposition; // "attachment", or empty
    QString FileName;    // decoded
    QByteArray Data;     // the decoded bytes
    QString Text;        // decoded text of text parts
    QStringList Defects;
};

// Check Parsed first: when it is false the other fields hold defaults, which look like a message
// without headers or parts.
struct ReadMail {
    bool Parsed = false;
    QString Error;
    QStringList HeaderNames;        // in order, as they stand
    QMap<QString, QString> Headers; // lower-case name -> decoded value (the first of a name)
    QList<ReadMailAddress> From, To, ReplyTo;
    QString ContentType;
    QList<ReadMailPart> Parts;   // leaves of the MIME tree, in order
    QStringList Defects;         // of the message, its headers and its parts
    int LongestLine = 0;         // octets, without CR LF
    bool LoneLineBreaks = false; // a CR or LF that is not part of CR LF

    // Headers is keyed by lower-case names, so the lookup ignores case. An absent header gives an
    // empty string, the same as a header with an empty value; HeaderNames tells them apart.
    QString header(const QString& name) const { return Headers.value(name.toLower()); }
};

inline ReadMail ParseMail(const QByteArray& bytes) {
    // Part data travels as base64 because JSON cannot carry raw bytes, and the sender key is from_
    // because "from" is a reserved word in Python. Line checks split the raw bytes at CR LF, so a
    // CR or LF still inside a piece stands alone: "a\r\nb\nc" gives the pieces "a" and "b\nc",
    // hence longest 3 and lone true.
    static const char* const script = R"PY(
import sys, json, base64, email
from email import policy
raw = sys.stdin.buffer.read()
msg = email.message_from_bytes(raw, policy=policy.default)
defects = [repr(d) for d in msg.defects]
headers = {}
for name, value in msg.items():
    defects += [repr(d) for d in getattr(value, 'defects', [])]
    headers.setdefault(name.lower(), str(value))
def addresses(name):
    value = msg[name]
    if value is None:
        return []
    return [[a.display_name, a.addr_spec] for a in value.addresses]
parts = []
for part in msg.walk():
    if part.is_multipart():
        continue
    for name, value in part.items():
        defects += [repr(d) for d in getattr(value, 'defects', [])]
    data = part.get_payload(decode=True) or b''
    entry = dict(content_type=part.get_content_type(), charset=part.get_content_charset() or '',
                 cte=str(part.get('Content-Transfer-Encoding', '')), disposition=part.get_content_disposition() or '',
                 filename=part.get_filename() or '', data=base64.b64encode(data).decode(),
                 defects=[repr(d) for d in part.defects])
    if part.get_content_maintype() == 'text':
        entry['text'] = part.get_content()
    parts.append(entry)
lines = raw.split(b'\r\n')
print(json.dumps(dict(header_names=list(msg.keys()), headers=headers, defects=defects,
    from_=addresses('From'), to=addresses('To'), reply_to=addresses('Reply-To'),
    content_type=msg.get_content_type(), parts=parts, longest=max(len(l) for l in lines),
    lone=any(b'\r' in l or b'\n' in l for l in lines))))
)PY";
    ReadMail mail;
    QProcess python;
    python.start(QString::fromLatin1(kDebianPython), {QStringLiteral("-c"), QString::fromUtf8(script)});
    if (!python.waitForStarted(15000)) {
        mail.Error = QStringLiteral("python3 did not start");
        return mail;
    }
    python.write(bytes);
    // The script reads standard input to its end, so without this close it would wait until the
    // time limit below.
    python.closeWriteChannel();
    // An uncaught Python exception ends with a non-zero code and its traceback becomes Error. On a
    // timeout the process is still running, so it is killed and waited for before the QProcess
    // goes out of scope; Error may then be empty.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        mail.Error = QString::fromUtf8(python.readAllStandardError());
        python.kill();
        python.waitForFinished();
        return mail;
    }
    // Output that is not valid JSON gives an empty object here, which leaves Parsed false at the
    // end.
    const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    auto strings = [](const QJsonValue& value) {
        QStringList list;
        for (const QJsonValue& item : value.toArray())
            list << item.toString();
        return list;
    };
    auto addressList = [](const QJsonValue& value) {
        QList<ReadMailAddress> list;
        for (const QJsonValue& item : value.toArray())
            list << ReadMailAddress{item.toArray().at(0).toString(), item.toArray().at(1).toString()};
        return list;
    };
    mail.HeaderNames = strings(root.value(QStringLiteral("header_names")));
    // QJsonObject is ordered by key, not by position in the message; this is why the script sends
    // header_names as a separate array.
    const QJsonObject headers = root.value(QStringLiteral("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        mail.Headers.insert(it.key(), it.value().toString());
    mail.From = addressList(root.value(QStringLiteral("from_")));
    mail.To = addressList(root.value(QStringLiteral("to")));
    mail.ReplyTo = addressList(root.value(QStringLiteral("reply_to")));
    mail.ContentType = root.value(QStringLiteral("content_type")).toString();
    mail.Defects = strings(root.value(QStringLiteral("defects")));
    mail.LongestLine = root.value(QStringLiteral("longest")).toInt();
    mail.LoneLineBreaks = root.value(QStringLiteral("lone")).toBool();
    for (const QJsonValue& item : root.value(QStringLiteral("parts")).toArray()) {
        const QJsonObject object = item.toObject();
        ReadMailPart part;
        part.ContentType = object.value(QStringLiteral("content_type")).toString();
        part.Charset = object.value(QStringLiteral("charset")).toString();
        part.TransferEncoding = object.value(QStringLiteral("cte")).toString();
        part.Disposition = object.value(QStringLiteral("disposition")).toString();
        part.FileName = object.value(QStringLiteral("filename")).toString();
        part.Data = QByteArray::fromBase64(object.value(QStringLiteral("data")).toString().toLatin1());
        part.Text = object.value(QStringLiteral("text")).toString();
        part.Defects = strings(object.value(QStringLiteral("defects")));
        // A message that is not multipart is its own single part, so one defect can be listed more
        // than once. Test whether the list is empty rather than how long it is.
        mail.Defects += part.Defects;
        mail.Parts << part;
    }
    mail.Parsed = !root.isEmpty();
    return mail;
}

// The envelope record that SmtpTestServer wrote beside a received message.
struct ReceivedEnvelope {
    QString MailFrom;
    QStringList Recipients;
    bool Tls = false;
    QString TlsVersion;
    QString AuthMechanism;
    QString Login;
    int PeerPort = 0; // the client's side of the connection
};

// messageBase is a path without extension, as SmtpTestServer::received() returns it. A record that
// cannot be opened or parsed gives an envelope with empty strings, no recipients and port 0, not
// an error.
inline ReceivedEnvelope ReadEnvelope(const std::string& messageBase) {
    QFile file(QString::fromStdString(messageBase + ".json"));
    ReceivedEnvelope envelope;
    if (!file.open(QIODevice::ReadOnly))
        return envelope;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    envelope.MailFrom = root.value(QStringLiteral("mail_from")).toString();
    for (const QJsonValue& item : root.value(QStringLiteral("rcpt_tos")).toArray())
        envelope.Recipients << item.toString();
    envelope.Tls = root.value(QStringLiteral("tls")).toBool();
    envelope.TlsVersion = root.value(QStringLiteral("tls_version")).toString();
    envelope.AuthMechanism = root.value(QStringLiteral("auth_mechanism")).toString();
    envelope.Login = root.value(QStringLiteral("login")).toString();
    envelope.PeerPort = root.value(QStringLiteral("peer_port")).toInt();
    return envelope;
}

} // namespace telvaran::test
