#pragma once

#include <QString>
#include <QStringList>

namespace telvaran {

// The commands running right now, by handler name ("CmdZIPZent"). Keeps a command from
// starting twice and keeps the exit item disabled while any runs. Process-wide, thread-safe.
class RunningCommands {
public:
    // False when the command already runs.
    static bool add(const QString& name);
    static void remove(const QString& name);
    static bool contains(const QString& name);
    static bool isEmpty();
    static QStringList names();
};

// Marks a command running for the lifetime of the guard; `acquired()` is false when it already ran.
class RunningCommandGuard {
public:
    explicit RunningCommandGuard(const QString& name);
    ~RunningCommandGuard();
    RunningCommandGuard(const RunningCommandGuard&) = delete;
    RunningCommandGuard& operator=(const RunningCommandGuard&) = delete;
    bool acquired() const { return fAcquired; }

private:
    QString fName;
    bool fAcquired;
};

// Set while the update window is busy; disables the window-opening tray items.
class UpdateRunning {
public:
    static bool get();
    static void set(bool value);
};

} // namespace telvaran
