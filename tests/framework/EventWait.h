#pragma once

// Waiting in tests without fixed sleeps: the event loop runs until a condition holds, with a
// generous limit that only turns a hang into a failure.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace telvaran::test {

inline bool WaitUntil(const std::function<bool()>& Condition, int LimitMs = 30000) {
    QDeadlineTimer deadline(LimitMs);
    while (!Condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Lets everything already posted run once.
inline void ProcessPending() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace telvaran::test
