#pragma once

// Keeps the launcher's messages while the tray program starts. The window socket listens from the moment
// the single-instance lock is held, but the main window (and with it the dispatcher) exists only after the
// first-run dialogs, the weekly backups and the update check. Messages that arrive meanwhile are kept in
// order and handed to the window once it exists; from then on they pass straight through. A sender
// without the wait flag is answered at once, as always; one with it only after its commands ran.

#include "core/ProcessMessages.h"

#include <QObject>
#include <deque>
#include <functional>

namespace telvaran {

class ProcessMessageQueue : public QObject, public ProcessMessageHandler {
    Q_OBJECT

public:
    explicit ProcessMessageQueue(QObject* parent = nullptr) : QObject(parent) {}

    // The window that handles the messages from now on; must outlive the queue's use. The kept messages
    // are handed over from the event loop, in the order they came, each as its own event (so a command
    // run that waits lets the next one start as a nested run, as with any hand-over during a command).
    void setTarget(ProcessMessageHandler* target);
    std::size_t pending() const { return fPending.size() + std::size_t(fInFlight); }

    void closeWithoutAsking() override;
    void showWaitWindow(const QString& header, const QString& information) override;
    void setWaitHeader(const QString& header) override;
    void setWaitInformation(const QString& information) override;
    void setWaitPosition(int position) override;
    void setWaitMaximum(int maximum) override;
    void closeWaitWindow() override;
    void runRequest(const ProcessRunRequest& request, ProcessMessageReply reply) override;
    void networkExit() override;

private:
    using Message = std::function<void(ProcessMessageHandler&)>;
    void handle(Message message);
    void post(Message message);

    ProcessMessageHandler* fTarget = nullptr;
    std::deque<Message> fPending; // before there is a target
    int fInFlight = 0;            // handed over but not started yet
};

} // namespace telvaran
