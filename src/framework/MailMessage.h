#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace telvaran {

struct MailAddress {
    QString Name;
    QString Address;
};

// One outgoing e-mail: multipart/mixed with one HTML part and the attachments.
struct TMailMessage {
    MailAddress From;
    QList<MailAddress> To;
    MailAddress ReplyTo;  // left out when its address is empty
    QString Organization; // left out when empty
    QString Subject;
    QString HtmlBody;
    QStringList Attachments; // native paths; only existing files are attached
    bool HighestPriority = false;
    // Of the HTML part and of the encoded header words.
    QByteArray Charset = "ISO-8859-9";
};

// The whole message (RFC 5322, CRLF line ends, MIME) ready for the SMTP DATA command; empty when
// the message is refused: an address that is not one (no "@", a line break, a blank, ...), no
// recipient, or an existing attachment that cannot be read. Line breaks in names, subject and
// organisation become blanks, so no value can start a header of its own.
QByteArray ComposeMime(const TMailMessage& message);
// The same; on refusal *error holds the Turkish reason.
QByteArray ComposeMime(const TMailMessage& message, QString* error);

// The address as it goes into a header and the SMTP envelope: trimmed, a local part and a domain
// around one "@", no blank, control or special character, the local part in ASCII and the domain
// in its ASCII (IDNA) form. nullopt when it is not such an address.
std::optional<QByteArray> MailAddressBytes(const QString& address);

} // namespace telvaran
