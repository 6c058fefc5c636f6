#pragma once

#include "framework/MailMessage.h"
#include "framework/SmtpSender.h"
#include "framework/Threads.h"
#include "vendorlink/SupportMail.h"

#include <QDateTime>
#include <QString>
#include <atomic>

namespace telvaran {

struct SupportMailConfig;

// The support account of Telvaran.Conf: implicit TLS, the password in clear.
SmtpAccount SupportMailAccount(const SupportMailConfig& Config);

// The message of the e-mail window: from the configured sender to the vendor's support address
// (or, in the support window, to the recipient field under the reseller's name), the filled
// template as ISO-8859-9 HTML, the attachments that exist, reply-to e-mail 1 else 2, highest
// priority.
TMailMessage BuildSupportMessage(const TSendEMail& Mail, const TSendPlan& Plan,
                                 const SupportMailConfig& Config, const QDateTime& Now);

// What keeps the message from being sent at all (no server or no recipient in the settings), as
// the error text for the user; empty when it can go.
QString SupportMailSetupProblem(const SmtpAccount& Account, const TMailMessage& Message);

// The text a failed send shows: the mail layer's reason (Turkish), never the password.
QString SupportMailFailureText(const SmtpResult& Result, const SmtpAccount& Account);

// The sending thread of the e-mail window: connects, sends and disconnects on its own worker
// (registered with TThreadMgr like every worker) and reports Sent to the thread that made it.
// Cancel (the window closing, the program ending) ends a running send at the mail layer's next
// look, and no Sent arrives after the window is gone (the connection goes with its receiver).
class TThread1 : public TThreadEx {
    Q_OBJECT

public:
    TThread1(SmtpAccount Account, TMailMessage Message, QObject* Parent = nullptr);

    // Any thread.
    void Cancel() { fCancelled = true; }

signals:
    // Error: the text for the user (SupportMailFailureText), empty after a success.
    void Sent(bool Ok, const QString& Error);

protected:
    void Execute() override;

private:
    SmtpAccount fAccount;
    TMailMessage fMessage;
    std::atomic<bool> fCancelled{false};
};

} // namespace telvaran
