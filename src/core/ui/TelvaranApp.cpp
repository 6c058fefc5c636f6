#include "core/ui/TelvaranApp.h"

#include "core/Backups.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/ui/DialogTelvaranOptions.h"
#include "core/Dispatcher.h"
#include "core/ui/FormTelvaran.h"
#include "core/InstallationId.h"
#include "core/Overrides.h"
#include "core/ProcessMessageQueue.h"
#include "core/StartupRules.h"
#include "core/ui/TerminationWatch.h"
#include "core/CoreTexts.h"
#include "framework/Closing.h"
#include "framework/DataModuleCommon.h"
#include "framework/DialogHold.h"
#include "framework/ui/FormBehaviour.h"
#include "framework/ui/Skins.h"
#include "framework/ui/WindowPresenter.h"
#include "framework/FormatSettings.h"
#include "framework/InstallSettings.h"
#include "framework/LocalLog.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "platform/AppDir.h"
#include "platform/InstallConfig.h"
#include "platform/SessionLock.h"
#include "platform/TerminalSettings.h"

#include <QApplication>
#include <QSessionManager>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace telvaran {
namespace {

// Exceptions that reach the event loop are written to the local log, not shown.
class TelvaranApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            LogToLocalLog(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            LogToLocalLog(text(core_texts::UnknownFailure));
        }
        return false;
    }
};

// Without the run-time folder there is neither the single-instance lock nor the launcher's socket, so the
// program cannot run; it says why instead of ending like a second copy.
int reportUnusableRuntimeDir(int argc, char** argv, const RuntimeDirCheck& runtime) {
    std::fprintf(stderr, "Telvaran: run-time folder %s cannot be used: %s\n",
                 runtime.folder.empty() ? "(none)" : runtime.folder.c_str(), runtime.problem.c_str());
    InstallDialogRelease();
    TelvaranApplication app(argc, argv);
    InstallWindowPresenter();
    QApplication::setApplicationName(QStringLiteral("Telvaran"));
    QApplication::setApplicationDisplayName(text(core_texts::ApplicationTitle));
    ShowError(text(core_texts::RuntimeFolderUnusable).replace(u'|', QString::fromStdString(runtime.folder)),
              text(core_texts::RuntimeFolderUnusableContent));
    return 1;
}

} // namespace

int RunTelvaran(int argc, char** argv, const InstallSubsystems& installSubsystems) {
    // The session lock stands in for the named mutex: a second copy ends at once, showing nothing.
    // The launcher may have been started with pipes that are gone by the time we write to them.
    std::signal(SIGPIPE, SIG_IGN);
    const RuntimeDirCheck runtime = checkRuntimeDir();
    if (!runtime.usable())
        return reportUnusableRuntimeDir(argc, argv, runtime);
    SessionLock instanceLock("Zent_News");
    if (!instanceLock.tryAcquire())
        return 0;
    InstallDialogRelease();

    TelvaranApplication app(argc, argv);
    InstallWindowPresenter();
    QApplication::setApplicationName(QStringLiteral("Telvaran"));
    QApplication::setApplicationDisplayName(text(core_texts::ApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    FormatSettings::initFromLocale();

    // The window is reachable as soon as the lock is held: whoever finds the lock must be served, so
    // what the launcher hands over during the start-up steps below is kept until the window exists.
    ProcessMessageQueue handOvers;
    ProcessMessageServer messageServer(handOvers);
    messageServer.listen();

    const StartArguments arguments(QApplication::arguments().mid(1));

    // The data modules, in their order: common, local log, the application's module.
    // Telvaran.Conf is read once, here; what it left at the defaults is logged once the log is open.
    UseInstallConfig(InstallConfig::load(AppDir()));
    TDataModuleCommon::instance().Initialize();
    ApplyStoredSkin();
    TDataModuleCommonTelvaran module(IdentityContext::fromEnvironment());
    InstallDispatcher(module);
    InstallBackups(module);
    if (installSubsystems)
        installSubsystems(module);
    TLocalLog log(Identity::nativePath(module.identity().context().programFile) + QStringLiteral(".Log"));
    log.Open();
    TLocalLog::SetProgram(&log);
    LogIgnoredSettings(CurrentInstallConfig());

    if (arguments.role() == TelvaranRole::Resident) {
        Identity& identity = module.identity();
        CleanRunKey(identity.context().programFile);
        module.GUId = LoadOrCreateInstallationId();
        if (identity.GetTerminalNo(false).isEmpty())
            ShowWarning(text(core_texts::NoTerminalNumber), QString(), 10);
        const TerminalSettings settings(Identity::nativePath(identity.GetTelvaranIniFileName()).toStdString(),
                                        identity.context().ansiCodePage);
        if (!settings.isConfigured()) {
            ShowWarning(text(core_texts::FirstRunSettings), QString(), 10);
            ShowOptionsDialog(identity, true);
        }
    } else if (arguments.twoArguments()) {
        Overrides::setTerminalNo(arguments.arguments().at(1));
    }

    TFormTelvaran form(module, arguments);
    FormBehaviour::SetMainWindow(&form);
    handOvers.setTarget(&form);
    CloseOnTermination(form);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.CloseWithoutAsking(); });

    const int result = form.IsClosing() ? 0 : app.exec();
    messageServer.close();
    const QStringList stuck = TThreadMgr::instance().StopAll(ClosingLimit);
    if (!stuck.isEmpty()) {
        // A job that never returns would keep the process, and the data it uses, alive.
        log.dxMemDataLogsInsert(text(core_texts::JobsNotStopped) + stuck.join(QStringLiteral(", ")));
        std::_Exit(result);
    }
    TLocalLog::SetProgram(nullptr);
    return result;
}

} // namespace telvaran
