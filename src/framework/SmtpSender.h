#pragma once

#include "framework/MailMessage.h"

#include <QString>
#include <functional>
#include <memory>

namespace telvaran {

// How the connection to the SMTP server is protected.
enum class SmtpTls {
    None,             // plain, never STARTTLS
    Implicit,         // TLS from the first byte (smtps, usually port 465)
    RequireStartTls,  // STARTTLS after EHLO; a server that does not offer it is refused
    ExplicitStartTls, // STARTTLS when the server offers it, else plain
};

struct SmtpAccount {
    QString Host; // a name or address; a leading "smtp://" or "smtps://" is ignored
    int Port = 465;
    QString User; // empty: no login
    QString Password;
    SmtpTls Tls = SmtpTls::Implicit;
    // A server that does not answer within these ends the send instead of hanging it.
    int ConnectTimeoutSecs = 20;
    int ResponseTimeoutSecs = 60;
};

struct SmtpResult {
    bool Ok = false;
    QString Error; // Turkish, for the user; never holds the password
};

// Connects, logs in with AUTH LOGIN when the account has a user, sends the message to every To
// address and disconnects. TLS always checks the server's certificate and name, against
// System/CaBundle of Telvaran.Conf when set, else the system's authorities. cancelled is asked
// while the send runs (from the calling thread); true ends it with an error. Blocks: call it on
// a worker thread.
SmtpResult SendMail(const SmtpAccount& account, const TMailMessage& message,
                    const std::function<bool()>& cancelled = {});

// Several messages over one connection, with the same checks as SendMail. Connect() opens the
// connection and logs in (and proves it with a NOOP); each Send() goes over it, and libcurl opens
// a new one by itself when the server has closed it meanwhile. The destructor ends the connection
// (QUIT). One thread at a time; blocks.
class SmtpSession {
public:
    explicit SmtpSession(SmtpAccount account, std::function<bool()> cancelled = {});
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    const SmtpAccount& Account() const;
    SmtpResult Connect();
    bool Connected() const;
    SmtpResult Send(const TMailMessage& message);
    void Disconnect();

private:
    struct Handles;
    SmtpResult perform(const QString& where);

    SmtpAccount fAccount;
    std::function<bool()> fCancelled;
    std::unique_ptr<Handles> fHandles;
    bool fConnected = false;
};

} // namespace telvaran
