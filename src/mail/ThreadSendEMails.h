#pragma once

#include "framework/Threads.h"

#include <QPointer>

namespace telvaran {

class TEMailSenderModel;

// Sends the sender's messages, first to last, over one SMTP connection (up to three tries to
// connect) and stops at the first message that fails. It reads the messages and the account only
// through the model's notifications, which run on the model's thread while this one waits, so the
// model is never touched from two threads. Registered with TThreadMgr like every worker; ends early
// when the program closes.
class TThreadSendEMails : public TThreadEx {
    Q_OBJECT

public:
    static constexpr int kConnectAttempts = 3;

    explicit TThreadSendEMails(TEMailSenderModel& model);

protected:
    void Execute() override;

private:
    QPointer<TEMailSenderModel> fModel;
};

} // namespace telvaran
