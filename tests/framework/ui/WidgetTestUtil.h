#pragma once

// Small helpers for the widget tests: driving modal dialogs and waiting for signals without moc.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

namespace telvaran::test {

// Runs Action on the modal dialog once its exec() loop runs.
inline void OnModal(std::function<void(QDialog*)> Action) {
    QTimer::singleShot(0, qApp,
                       [Action] { Action(qobject_cast<QDialog*>(QApplication::activeModalWidget())); });
}

inline void PressKey(QWidget* Target, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
    QApplication::sendEvent(Target, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Modifiers);
    QApplication::sendEvent(Target, &release);
}

// The widget that holds the focus inside the window (whether or not the window is active).
inline QWidget* FocusIn(QWidget* Window) {
    return Window->focusWidget() ? Window->focusWidget() : Window;
}

// Runs the event loop until Done() holds; gives up after LimitMs so a fault fails instead of hanging.
inline bool WaitUntil(const std::function<bool()>& Done, int LimitMs = 10000) {
    QEventLoop loop;
    QTimer poll, limit;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (Done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    limit.start(LimitMs);
    if (!Done())
        loop.exec();
    return Done();
}

} // namespace telvaran::test
