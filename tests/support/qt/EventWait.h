#pragma once

// Waiting in tests without fixed sleeps: the event loop runs until a condition holds, with a
// generous limit that only turns a hang into a failure. Posted deletions are carried out too, so
// tests can wait for a self-freeing object to go. (Names differ from WidgetTestUtil.h on purpose:
// two inline functions of one name would silently merge.)
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace telvaran::test {

inline bool SpinEventsUntil(const std::function<bool()>& Condition, int LimitMs = 30000) {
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
inline void FlushPostedEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace telvaran::test
