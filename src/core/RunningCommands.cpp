/*
 * Records the names of running commands under one mutex and, apart from them, an atomic flag for
 * the update. RunningCommandGuard ties a name to a scope by adding it on construction and removing
 * it on destruction.
 */
#include "core/RunningCommands.h"

#include <QMutex>
#include <QSet>

#include <atomic>

namespace telvaran {
namespace {
QMutex runningLock;
QStringList& running() {
    static QStringList names;
    return names;
}
std::atomic<bool> updateRunning{false};
} // namespace

bool RunningCommands::add(const QString& name) {
    QMutexLocker locker(&runningLock);
    // Check and append share one lock, so two threads adding the same name cannot both get true.
    if (running().contains(name))
        return false;
    running().append(name);
    return true;
}

void RunningCommands::remove(const QString& name) {
    QMutexLocker locker(&runningLock);
    running().removeAll(name);
}

bool RunningCommands::contains(const QString& name) {
    QMutexLocker locker(&runningLock);
    return running().contains(name);
}

bool RunningCommands::isEmpty() {
    QMutexLocker locker(&runningLock);
    return running().isEmpty();
}

QStringList RunningCommands::names() {
    QMutexLocker locker(&runningLock);
    return running();
}

RunningCommandGuard::RunningCommandGuard(const QString& name) : fName(name), fAcquired(RunningCommands::add(name)) {}

RunningCommandGuard::~RunningCommandGuard() {
    // A refused guard must leave the name alone, as it belongs to the guard that added it.
    if (fAcquired)
        RunningCommands::remove(fName);
}

bool UpdateRunning::get() { return updateRunning.load(); }
void UpdateRunning::set(bool value) { updateRunning.store(value); }

} // namespace telvaran
