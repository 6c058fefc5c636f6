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

struct Upload {
    const QByteArray* Data = nullptr;
    qsizetype Sent = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* target) {
    auto* upload = static_cast<Upload*>(target);
    const auto left = static_cast<size_t>(upload->Data->size() - upload->Sent);
    const size_t bytes = std::min(left, size * count);
    std::memcpy(buffer, upload->Data->constData() + upload->Sent, bytes);
    upload->Sent += static_cast<qsizetype>(bytes);
    return bytes;
}

struct Handles {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* recipients = nullptr;
    ~Handles() {
        curl_slist_free_all(recipients);
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }
};

// The host as it goes into the URL: a name or address only, so that nothing in the setting can
// add a user, path or port of its own.
QString UrlHost(QString host) {
    host = host.trimmed();
    for (const char* scheme : {"smtps://", "smtp://"})
        if (host.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            host = host.mid(static_cast<qsizetype>(std::strlen(scheme)));
    if (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    const QHostAddress address(bare);
    if (address.protocol() == QAbstractSocket::IPv6Protocol && !bare.contains(QLatin1Char('%')))
        return QLatin1Char('[') + address.toString() + QLatin1Char(']');
    const QString ace = QString::fromLatin1(QUrl::toAce(host));
    if (!ace.isEmpty() && name.match(ace).hasMatch())
        return ace;
    return {};
}

// The password, plain or as AUTH LOGIN sends it, never reaches the user's screen or a log,
// whatever a server echoes back in its replies.
QString WithoutSecret(QString text, const QString& password) {
    if (password.isEmpty())
        return text;
    const QString stars = QStringLiteral("***");
    text.replace(password, stars);
    text.replace(QString::fromLatin1(password.toUtf8().toBase64()), stars);
    return text;
}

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

} // namespace

SmtpResult SendMail(const SmtpAccount& account, const TMailMessage& message,
                    const std::function<bool()>& cancelled) {
    using namespace framework_texts;
    SmtpResult result;
    QString error;
    const QByteArray mime = ComposeMime(message, &error);
    if (mime.isEmpty()) {
        result.Error = error;
        return result;
    }
    const QString host = UrlHost(account.Host);
    const QString where = account.Host.trimmed() + QLatin1Char(':') + QString::number(account.Port);
    if (host.isEmpty() || account.Port < 1 || account.Port > 65535) {
        result.Error = SmtpHostInvalid().replace(u'|', where);
        return result;
    }
    if (cancelled && cancelled()) {
        result.Error = SmtpCancelled();
        return result;
    }

    curl_transfer::GlobalInit();
    Handles handles;
    CURL* easy = handles.easy;
    if (!easy || !handles.multi) {
        result.Error = SmtpFailed().replace(u'|', where);
        return result;
    }
    const QByteArray url = (account.Tls == SmtpTls::Implicit ? "smtps://" : "smtp://") + host.toLatin1() +
                           ':' + QByteArray::number(account.Port);
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    switch (account.Tls) {
    case SmtpTls::None:
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
        break;
    case SmtpTls::Implicit:
    case SmtpTls::RequireStartTls:
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        break;
    case SmtpTls::ExplicitStartTls:
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        break;
    }
    curl_transfer::RequireVerifiedTls(easy, CurrentInstallConfig().System.CaBundle);

    const QByteArray user = account.User.toUtf8();
    const QByteArray password = account.Password.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(easy, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    // The composer checked every address; the envelope takes them in the same form.
    const QByteArray from = '<' + *MailAddressBytes(message.From.Address) + '>';
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, from.constData());
    for (const MailAddress& to : message.To) {
        const QByteArray recipient = '<' + *MailAddressBytes(to.Address) + '>';
        handles.recipients = curl_slist_append(handles.recipients, recipient.constData());
    }
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, handles.recipients);

    Upload upload{&mime, 0};
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(easy, CURLOPT_READDATA, &upload);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mime.size()));

    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(account.ConnectTimeoutSecs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(account.ResponseTimeoutSecs));
    // A server that stops taking data ends the send too.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(account.ResponseTimeoutSecs));
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);

    const CURLcode code = curl_transfer::Perform(easy, handles.multi, cancelled);
    if (code == CURLE_OK) {
        result.Ok = true;
        return result;
    }
    long response = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response);
    QString why = QString::fromUtf8(detail).trimmed();
    if (why.isEmpty())
        why = QString::fromUtf8(curl_easy_strerror(code));
    result.Error = ErrorFor(code, response, where, WithoutSecret(why, account.Password));
    return result;
}

} // namespace telvaran
