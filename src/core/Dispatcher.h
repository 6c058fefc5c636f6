#pragma once

#include "core/CommandContext.h"

#include <QString>
#include <cstddef>
#include <functional>

namespace telvaran {

class TDataModuleCommonTelvaran;

using CommandHandler = std::function<void(CommandContext&)>;

// Handlers by name ("CmdGIBEBeyanname"); subsystems register theirs at start-up, a later
// registration replaces an earlier one. A command whose handler is missing is still recognised
// and reported as not available in this build. Main thread.
//
// Contract for handlers: the dispatcher puts the command into the running-command set around the
// call (except the backups, which mark themselves), so a handler does not mark itself. A handler
// reports its own errors (balloons); an exception that escapes it ends the dispatcher's run.
void RegisterCommandHandler(const QString& handlerName, CommandHandler handler);
void UnregisterCommandHandler(const QString& handlerName);
bool IsCommandHandlerRegistered(const QString& handlerName);

// Bounds of a command file: the sibling programs write a handful of sections of a few lines each.
inline constexpr std::size_t kCommandFileMaxBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kCommandFileMaxSections = 1000;

// Reads the command file of this terminal and runs its sections in file order; a file past the
// bounds runs nothing and is reported. Runs may nest: a
// handler that lets events through while it works can see a new hand-over start another run.
class CommandDispatcher {
public:
    explicit CommandDispatcher(TDataModuleCommonTelvaran& module) : fModule(module) {}

    void ExecuteCommands();
    // The section being (or last) dispatched.
    const QString& CurrSec() const { return fCurrSec; }
    // A run is in progress (possibly with nested runs inside it).
    bool Busy() const { return fDepth > 0; }

private:
    void Dispatch(const CommandContext& context);

    TDataModuleCommonTelvaran& fModule;
    QString fCurrSec;
    int fDepth = 0;
};

// Makes the module's dispatcher the one the tray window calls (Hooks().ExecuteCommands,
// Hooks().DispatcherBusy) and registers the core's own handlers where none is registered yet.
CommandDispatcher& InstallDispatcher(TDataModuleCommonTelvaran& module);

// Whether a dispatcher run of this process is in progress.
bool DispatcherBusy();

// The error balloon every command report uses: "Hata", 20 seconds.
void ShowCommandError(const QString& text);
// "[" + word + "] " + text.
QString CommandMessage(const QString& word, const QString& text);

} // namespace telvaran
