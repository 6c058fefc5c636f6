/*
 * Sends a model's messages from a worker thread over one SMTP session. Execute fetches the account
 * and the message count, connects, then alternates between preparing a message on the model's
 * thread and sending it on this one. Progress and errors go back the same way, and SendingFinished
 * ends the run after success and failure alike.
 */
#include "mail/ThreadSendEMails.h"

#include "framework/SmtpSender.h"
#include "mail/EMailSenderModel.h"

#include <QMetaObject>
#include <optional>

namespace telvaran {

TThreadSendEMails::TThreadSendEMails(TEMailSenderModel& model) : TThreadEx({}, true), fModel(&model) {
    setObjectName(QStringLiteral("TThreadSendEMails"));
}

void TThreadSendEMails::Execute() {
    TEMailSenderModel* model = fModel.data();
    if (!model)
        return;
    // Runs on the model's thread; this one waits for it.
    auto notify = [model](auto call) { QMetaObject::invokeMethod(model, call, Qt::BlockingQueuedConnection); };

    // Filled by the call below; capturing by reference works because notify returns only after the
    // call has run.
    SmtpAccount account;
    int count = 0;
    notify([&] {
        account = model->SendingStarted();
        count = static_cast<int>(model->Messages().size());
    });
    SmtpSession session(account, [this] { return IsTerminated(); });
    SmtpResult connected;
    // connected keeps the last attempt's result, whose error is reported if none succeeds.
    for (int attempt = 0; attempt < kConnectAttempts && !session.Connected() && !IsTerminated(); ++attempt)
        connected = session.Connect();

    if (session.Connected()) {
        notify([&] { model->SendingConnected(); });
        for (int i = 0; i < count; ++i) {
            std::optional<TMailMessage> message;
            QString error;
            notify([&] { message = model->PrepareMessage(&error); });
            SmtpResult sent;
            if (message)
                sent = session.Send(*message);
            else
                sent.Error = error;
            // Also reached when PrepareMessage gave no message; the error is then the model's.
            if (!sent.Ok) {
                notify([&] { model->SendingError(sent.Error); });
                break;
            }
            notify([&] { model->MessageSent(); });
        }
        session.Disconnect();
    } else {
        notify([&] { model->SendingError(connected.Error); });
    }
    notify([&] { model->SendingFinished(); });
}

} // namespace telvaran
