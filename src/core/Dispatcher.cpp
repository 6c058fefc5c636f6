#include "core/Dispatcher.h"

#include "core/CommandKeys.h"
#include "core/CoreCommands.h"
#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/RunningCommands.h"
#include "core/CoreTexts.h"
#include "framework/Closing.h"
#include "framework/DataModuleCommon.h"
#include "framework/LocalLog.h"
#include "framework/StringConversions.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

#include <QHash>
#include <exception>
#include <memory>

namespace telvaran {
namespace {

QHash<QString, CommandHandler>& handlers() {
    static QHash<QString, CommandHandler> registered;
    return registered;
}

std::unique_ptr<CommandDispatcher>& installed() {
    static std::unique_ptr<CommandDispatcher> dispatcher;
    return dispatcher;
}

// Counts the runs in progress, also when a run ends by an exception.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : fDepth(depth) { ++fDepth; }
    ~DepthGuard() { --fDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& fDepth;
};

} // namespace

void RegisterCommandHandler(const QString& handlerName, CommandHandler handler) {
    if (handler)
        handlers().insert(handlerName, std::move(handler));
    else
        handlers().remove(handlerName);
}

void UnregisterCommandHandler(const QString& handlerName) {
    handlers().remove(handlerName);
}

bool IsCommandHandlerRegistered(const QString& handlerName) {
    return handlers().contains(handlerName);
}

QString CommandMessage(const QString& word, const QString& message) {
    return u'[' + word + QStringLiteral("] ") + message;
}

void ShowCommandError(const QString& message) {
    TDataModuleCommon::instance().ShowBalloonHint(text(core_texts::ErrorTitle), message, 20,
                                                  TBalloonIconType::bitError);
}

void CommandDispatcher::ExecuteCommands() {
    const DepthGuard depth(fDepth);
    try {
        const Identity& identity = fModule.identity();
        const QString path = Identity::nativePath(identity.GetRavelkinIniFileName());
        if (path.isEmpty())
            return;
        // One reading per run: every hand-over runs every section of the file as it is now.
        const BoundedFile read = readFileBounded(path.toStdString(), kCommandFileMaxBytes);
        if (read.status == BoundedFile::Status::Unreadable)
            return;
        std::shared_ptr<const IniFile> file;
        std::vector<std::string> sections;
        if (read.status == BoundedFile::Status::Read) {
            file = std::make_shared<const IniFile>(path.toStdString(), read.bytes,
                                                   identity.context().ansiCodePage);
            sections = file->sectionNames();
        }
        // A file past the bounds is no request a program writes: none of it runs, rather than
        // an arbitrary first part of it.
        if (read.status == BoundedFile::Status::TooLarge || sections.size() > kCommandFileMaxSections) {
            const QString message = text(core_texts::CommandFileTooLarge).replace(u'|', path);
            LogToLocalLog(message);
            ShowCommandError(message);
            return;
        }
        for (const std::string& name : sections) {
            // The program is ending: what has not started stays in the file for the next run.
            if (ProgramClosing::IsClosing())
                return;
            fCurrSec = QString::fromStdString(name);
            const CommandWord* command = MatchCommand(fCurrSec);
            if (!command) {
                ShowCommandError(text(core_texts::UnknownCommand));
                continue;
            }
            if (RunningCommands::contains(command->Handler())) {
                ShowCommandError(CommandMessage(command->Word(), text(core_texts::CommandRunning)));
                continue;
            }
            Dispatch(CommandContext(fModule, *command, fCurrSec, file));
        }
    } catch (const std::exception& error) {
        // A failure that escaped a handler ends this run; the file is only read, so nothing is
        // left open, but what ended it is kept.
        LogToLocalLog(CommandMessage(fCurrSec, QString::fromLocal8Bit(error.what())));
    } catch (...) {
        LogToLocalLog(CommandMessage(fCurrSec, text(core_texts::UnknownFailure)));
    }
}

void CommandDispatcher::Dispatch(const CommandContext& context) {
    const CommandWord& command = context.command();
    // A copy: a nested run may replace the registration while this handler runs.
    const CommandHandler handler = handlers().value(command.Handler());
    if (!handler) {
        ShowCommandError(CommandMessage(command.Word(), text(core_texts::CommandNotAvailable)));
        return;
    }
    CommandContext own = context;
    if (command.marksItself) {
        handler(own);
        return;
    }
    const RunningCommandGuard running(command.Handler());
    handler(own);
}

CommandDispatcher& InstallDispatcher(TDataModuleCommonTelvaran& module) {
    RegisterCoreCommands(false);
    RegisterCoreCommandKeys();
    auto& dispatcher = installed();
    dispatcher = std::make_unique<CommandDispatcher>(module);
    CommandDispatcher* current = dispatcher.get();
    Hooks().ExecuteCommands = [current] { current->ExecuteCommands(); };
    Hooks().DispatcherBusy = [current] { return current->Busy(); };
    return *current;
}

bool DispatcherBusy() {
    return installed() && installed()->Busy();
}

} // namespace telvaran
