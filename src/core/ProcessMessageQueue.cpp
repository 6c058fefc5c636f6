/*
 * Turns each handler call into a stored function that can run at once, wait for a target or go
 * through the event loop. handle() chooses between these, and setTarget() empties the kept
 * messages through post(). The members have no lock, so the calls belong on the queue's own
 * thread.
 */
#include "core/ProcessMessageQueue.h"

#include <QMetaObject>

namespace telvaran {

void ProcessMessageQueue::setTarget(ProcessMessageHandler* target) {
    fTarget = target;
    while (!fPending.empty()) {
        // post() only queues an event, so no message runs inside this loop and fPending cannot
        // change under it.
        post(std::move(fPending.front()));
        fPending.pop_front();
    }
}

void ProcessMessageQueue::post(Message message) {
    ++fInFlight;
    QMetaObject::invokeMethod(
        this,
        [this, message = std::move(message)] {
            --fInFlight; // before it runs: what arrives while it runs may pass straight through
            // The target is read when the event runs, so the message goes to whichever one is set
            // at that moment.
            if (fTarget)
                message(*fTarget);
        },
        Qt::QueuedConnection);
}

// With three kept messages setTarget() raises fInFlight to 3. A message arriving while the first
// runs finds 2 and is posted behind the others; called directly, it would overtake them.
void ProcessMessageQueue::handle(Message message) {
    if (!fTarget)
        fPending.push_back(std::move(message));
    else if (fInFlight > 0)
        post(std::move(message)); // behind the kept ones
    else
        message(*fTarget);
}

void ProcessMessageQueue::closeWithoutAsking() {
    handle([](ProcessMessageHandler& target) { target.closeWithoutAsking(); });
}

void ProcessMessageQueue::showWaitWindow(const QString& header, const QString& information) {
    // Captured by value, because a kept message can run long after the caller's strings are gone.
    handle([=](ProcessMessageHandler& target) { target.showWaitWindow(header, information); });
}

void ProcessMessageQueue::setWaitHeader(const QString& header) {
    handle([=](ProcessMessageHandler& target) { target.setWaitHeader(header); });
}

void ProcessMessageQueue::setWaitInformation(const QString& information) {
    handle([=](ProcessMessageHandler& target) { target.setWaitInformation(information); });
}

void ProcessMessageQueue::setWaitPosition(int position) {
    handle([=](ProcessMessageHandler& target) { target.setWaitPosition(position); });
}

void ProcessMessageQueue::setWaitMaximum(int maximum) {
    handle([=](ProcessMessageHandler& target) { target.setWaitMaximum(maximum); });
}

void ProcessMessageQueue::closeWaitWindow() {
    handle([](ProcessMessageHandler& target) { target.closeWaitWindow(); });
}

void ProcessMessageQueue::runRequest(const ProcessRunRequest& request, ProcessMessageReply reply) {
    // The reply travels with the message: a waiting sender stays blocked until the run is over.
    handle([request, reply](ProcessMessageHandler& target) { target.runRequest(request, reply); });
}

void ProcessMessageQueue::networkExit() {
    handle([](ProcessMessageHandler& target) { target.networkExit(); });
}

} // namespace telvaran
