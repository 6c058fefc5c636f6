/*
 * Keeps one process-wide list of strings, last in first out, under a mutex held for the whole of
 * each push or pop.
 */
#include "framework/TextStack.h"

#include <QMutex>
#include <QStringList>

namespace telvaran {
namespace {
QMutex stackLock;
QStringList& stack() {
    static QStringList texts;
    return texts;
}
} // namespace

void PushText(const QString& text) {
    QMutexLocker locker(&stackLock);
    stack().append(text);
}

QString PopText(bool remove) {
    QMutexLocker locker(&stackLock);
    if (stack().isEmpty())
        return {};
    return remove ? stack().takeLast() : stack().last();
}

} // namespace telvaran
