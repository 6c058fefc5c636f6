/*
 * Sends mail over SMTP with libcurl and keeps the connection open between messages. Send composes
 * the message, connects if needed, puts envelope and body on the easy handle and runs it through
 * perform; Connect sets up that handle and proves the login with a NOOP. The curl state lives in
 * Handles, which Connect creates and Disconnect destroys. A failed transfer disconnects, so the
 * next Send starts afresh. Failures come back as text in SmtpResult.
 */
#include "framework/SmtpSender.h"

#include "framework/CurlTransfer.h"
#include "framework/FrameworkTexts.h"
#include "framework/InstallSettings.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <memory>

namespace telvaran {

namespace {

// A read position in bytes it does not own; Data must stay in place until the transfer ends.
struct Upload {
    const QByteArray* Data = nullptr;
    qsizetype Sent = 0;
};

// Called by curl for the next piece of the message. With 100000 bytes and a buffer of 65536, the
// first call gives 65536 and the second 34464; a further call gives 0, which curl takes as the end
// of the data.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* target) {
    auto* upload = static_cast<Upload*>(target);
    const auto left = static_cast<size_t>(upload->Data->size() - upload->Sent);
    const size_t bytes = std::min(left, size * count);
    std::memcpy(buffer, upload->Data->constData() + upload->Sent, bytes);
    upload->Sent += static_cast<qsizetype>(bytes);
    return bytes;
}

// The host as it goes into the URL: a name or address only, so that nothing in the setting can
// add a user, path or port of its own.
QString UrlHost(QString host) {
    host = host.trimmed();
    // A prefix in the setting is only dropped. It does not choose the encryption, which comes from
    // the account's Tls value.
    for (const char* scheme : {"smtps://", "smtp://"})
        if (host.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            host = host.mid(static_cast<qsizetype>(std::strlen(scheme)));
    if (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // Letters, digits, dots and hyphens, with a letter or digit at both ends: "mail-1" passes,
    // while "mail:25" and "user@mail" do not.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    const QHostAddress address(bare);
    // The colons of an IPv6 address would be confused with the port, so "::1" becomes "[::1]". One
    // with a scope, such as "%eth0", goes on to the name test and fails there.
    if (address.protocol() == QAbstractSocket::IPv6Protocol && !bare.contains(QLatin1Char('%')))
        return QLatin1Char('[') + address.toString() + QLatin1Char(']');
    // International names are turned into their ASCII form first, as the pattern knows no other
    // letters.
    const QString ace = QString::fromLatin1(QUrl::toAce(host));
    if (!ace.isEmpty() && name.match(ace).hasMatch())
        return ace;
    return {};
}

// The password, plain or as AUTH LOGIN sends it, never reaches the user's screen or a log,
// whatever a server echoes back in its replies.
QString WithoutSecret(QString text, const QString& password) {
    // Replacing an empty string would put stars around every character of the text.
    if (password.isEmpty())
        return text;
    const QString stars = QStringLiteral("***");
    text.replace(password, stars);
    text.replace(QString::fromLatin1(password.toUtf8().toBase64()), stars);
    return text;
}

// Chooses the message for a curl error and puts the server and the detail in place of its "|".
// With port 25 on host "mail", that reads "mail:25: " and then the detail.
QString ErrorFor(CURLcode code, long response, const QString& where, const QString& detail) {
    using namespace framework_texts;
    const QString value = detail.isEmpty() ? where : QString(where + QStringLiteral(": ") + detail);
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return SmtpCancelled();
    case CURLE_URL_MALFORMAT:
        return SmtpHostInvalid().replace(u'|', value);
    case CURLE_COULDNT_RESOLVE_HOST:
        return SmtpHostNotFound().replace(u'|', value);
    case CURLE_COULDNT_CONNECT:
        return SmtpConnectFailed().replace(u'|', value);
    case CURLE_OPERATION_TIMEDOUT:
        return SmtpTimedOut().replace(u'|', value);
    case CURLE_LOGIN_DENIED:
        return SmtpLoginDenied().replace(u'|', value);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return SmtpCertificateRejected().replace(u'|', value);
    case CURLE_SSL_CONNECT_ERROR:
        return SmtpTlsFailed().replace(u'|', value);
    case CURLE_USE_SSL_FAILED:
        return SmtpStartTlsMissing().replace(u'|', value);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        // A reply code means the server said no (to the sender, a recipient or the content).
        return (response >= 400 ? SmtpRefused() : SmtpConnectionLost()).replace(u'|', value);
    default:
        return SmtpFailed().replace(u'|', value);
    }
}

// Claims all bytes as taken and drops them. Without a write function curl would print them to
// standard output, and a smaller count would make it fail the transfer.
size_t DiscardReply(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Uses the host as set in the account, not the form UrlHost makes, so an error shows the setting
// itself.
QString Where(const SmtpAccount& account) {
    return account.Host.trimmed() + QLatin1Char(':') + QString::number(account.Port);
}

} // namespace

// Keeps in one place what the easy handle refers to. curl stores only pointers to the recipient
// list, the upload and the error buffer, so these must live as long as the handle may use them.
struct SmtpSession::Handles {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* recipients = nullptr;
    QByteArray url, user, password, from, mime;
    Upload upload;
    char detail[CURL_ERROR_SIZE] = {};
    ~Handles() {
        // The cleanup calls accept null, so this also works when one of the init calls failed.
        curl_slist_free_all(recipients);
        // Taking the easy handle down first lets the multi handle's cache end the connection
        // with QUIT.
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }
};

SmtpSession::SmtpSession(SmtpAccount account, std::function<bool()> cancelled)
    : fAccount(std::move(account)), fCancelled(std::move(cancelled)) {}

// Defined here because Handles is a complete type only in this file, and the owning pointer needs
// that to delete it.
SmtpSession::~SmtpSession() = default;

const SmtpAccount& SmtpSession::Account() const {
    return fAccount;
}

bool SmtpSession::Connected() const {
    return fConnected;
}

void SmtpSession::Disconnect() {
    fHandles.reset();
    fConnected = false;
}

// Starts over even when a connection is open: the old handles go first. On failure no handles are
// left, so fConnected is true only while fHandles is set.
SmtpResult SmtpSession::Connect() {
    using namespace framework_texts;
    SmtpResult result;
    const QString host = UrlHost(fAccount.Host);
    const QString where = Where(fAccount);
    if (host.isEmpty() || fAccount.Port < 1 || fAccount.Port > 65535) {
        result.Error = SmtpHostInvalid().replace(u'|', where);
        return result;
    }
    // Comes before Handles is made, since its members call curl's init functions.
    curl_transfer::GlobalInit();
    Disconnect();
    fHandles = std::make_unique<Handles>();
    CURL* easy = fHandles->easy;
    if (!easy || !fHandles->multi) {
        Disconnect();
        result.Error = SmtpFailed().replace(u'|', where);
        return result;
    }
    fHandles->url = (fAccount.Tls == SmtpTls::Implicit ? "smtps://" : "smtp://") + host.toLatin1() + ':' +
                    QByteArray::number(fAccount.Port);
    curl_easy_setopt(easy, CURLOPT_URL, fHandles->url.constData());
    switch (fAccount.Tls) {
    case SmtpTls::None:
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
        break;
    case SmtpTls::Implicit:
    // With ALL, a server that does not offer STARTTLS fails the connection before any login.
    case SmtpTls::RequireStartTls:
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        break;
    // TRY switches to TLS when the server offers it and otherwise carries on in plain text.
    case SmtpTls::ExplicitStartTls:
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        break;
    }
    curl_transfer::RequireVerifiedTls(easy, CurrentInstallConfig().System.CaBundle);

    fHandles->user = fAccount.User.toUtf8();
    fHandles->password = fAccount.Password.toUtf8();
    // An empty user means no login at all, even when a password is set.
    if (!fHandles->user.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, fHandles->user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, fHandles->password.constData());
        curl_easy_setopt(easy, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    // Keeps curl from using signals for its timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(fAccount.ConnectTimeoutSecs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(fAccount.ResponseTimeoutSecs));
    // A server that stops taking data ends the send too.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(fAccount.ResponseTimeoutSecs));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, fHandles->detail);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardReply);

    // Greeting, EHLO, TLS and login happen on the way to the NOOP; the connection then stays in
    // the multi handle's cache for the messages.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "NOOP");
    result = perform(where);
    // The custom command would otherwise stay on the handle and affect the messages that follow.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    fConnected = result.Ok;
    if (!fConnected)
        Disconnect();
    return result;
}

SmtpResult SmtpSession::Send(const TMailMessage& message) {
    using namespace framework_texts;
    SmtpResult result;
    QString error;
    // Composed before connecting, so a message that cannot be built opens no connection and leaves
    // an open one alone.
    QByteArray mime = ComposeMime(message, &error);
    if (mime.isEmpty()) {
        result.Error = error;
        return result;
    }
    if (!fConnected) {
        result = Connect();
        if (!result.Ok)
            return result;
        result = {};
    }
    CURL* easy = fHandles->easy;
    // The composer checked every address; the envelope takes them in the same form.
    fHandles->from = '<' + *MailAddressBytes(message.From.Address) + '>';
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, fHandles->from.constData());
    // The previous message's list is still set on the handle, so no transfer may run between here
    // and the new CURLOPT_MAIL_RCPT below.
    curl_slist_free_all(fHandles->recipients);
    fHandles->recipients = nullptr;
    for (const MailAddress& to : message.To) {
        const QByteArray recipient = '<' + *MailAddressBytes(to.Address) + '>';
        // curl_slist_append copies the string, so the local one may go.
        fHandles->recipients = curl_slist_append(fHandles->recipients, recipient.constData());
    }
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, fHandles->recipients);

    fHandles->mime = std::move(mime);
    // Every message needs a new position at 0; the old one stands at the end of the previous
    // message.
    fHandles->upload = Upload{&fHandles->mime, 0};
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(easy, CURLOPT_READDATA, &fHandles->upload);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(fHandles->mime.size()));
    result = perform(Where(fAccount));
    // After a failure it is unclear where the exchange with the server stopped, so the connection
    // is not used again.
    if (!result.Ok)
        Disconnect();
    return result;
}

// Runs the handle as it is currently set up, so fHandles must exist. A cancel is checked once
// before anything is sent, and the same callback then goes along with the transfer.
SmtpResult SmtpSession::perform(const QString& where) {
    SmtpResult result;
    if (fCancelled && fCancelled()) {
        result.Error = framework_texts::SmtpCancelled();
        return result;
    }
    CURL* easy = fHandles->easy;
    // curl does not fill the buffer on every failure, so text from an earlier transfer has to be
    // cleared.
    fHandles->detail[0] = '\0';
    const CURLcode code = curl_transfer::Perform(easy, fHandles->multi, fCancelled);
    if (code == CURLE_OK) {
        result.Ok = true;
        return result;
    }
    long response = 0;
    // The server's last reply code, or 0 when there was none. After a receive error, 550 leads to
    // the refusal text and 0 to the one for a lost connection.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response);
    QString why = QString::fromUtf8(fHandles->detail).trimmed();
    if (why.isEmpty())
        why = QString::fromUtf8(curl_easy_strerror(code));
    result.Error = ErrorFor(code, response, where, WithoutSecret(why, fAccount.Password));
    return result;
}

// Opens a connection for this one message; the session's destructor closes it on return, whether
// or not the mail went out.
SmtpResult SendMail(const SmtpAccount& account, const TMailMessage& message,
                    const std::function<bool()>& cancelled) {
    SmtpSession session(account, cancelled);
    return session.Send(message);
}

} // namespace telvaran
