/*
 * Holds two process-wide strings behind one mutex. Each getter copies its string while the lock is
 * held, so a caller's value stays unchanged when another thread sets a new one.
 */
#include "core/Overrides.h"

#include <QMutex>

namespace telvaran {
namespace {
QMutex overridesLock;
// Returns a bare reference, so the caller must hold overridesLock while using it.
QString& terminalNoValue() {
    static QString value;
    return value;
}
QString& siblingFolderValue() {
    static QString value;
    return value;
}
} // namespace

QString Overrides::terminalNo() {
    QMutexLocker locker(&overridesLock);
    return terminalNoValue();
}

void Overrides::setTerminalNo(const QString& value) {
    QMutexLocker locker(&overridesLock);
    terminalNoValue() = value;
}

QString Overrides::siblingFolder() {
    QMutexLocker locker(&overridesLock);
    return siblingFolderValue();
}

void Overrides::setSiblingFolder(const QString& value) {
    QMutexLocker locker(&overridesLock);
    siblingFolderValue() = value;
}

} // namespace telvaran
