/*
 * Carries the process from the single-instance lock to its exit code. The data modules come first,
 * then the log, then the steps that depend on the role, and last the main form, whose constructor
 * already starts the role's work. Three ways of ending, the two termination signals and the
 * session manager's request, all lead to the form's CloseWithoutAsking(). The locals are destroyed
 * in reverse order, so the form goes before the log and the module it works with.
 */
#include "core/TelvaranApp.h"

#include "core/Backups.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/DialogTelvaranOptions.h"
#include "core/Dispatcher.h"
#include "core/FormTelvaran.h"
#include "core/InstallationId.h"
#include "core/Overrides.h"
#include "core/StartupRules.h"
#include "core/Texts.h"
#include "framework/DataModuleCommon.h"
#include "framework/FormBehaviour.h"
#include "framework/FormatSettings.h"
#include "framework/LocalLog.h"
#include "framework/Messages.h"
#include "framework/Threads.h"
#include "platform/SessionLock.h"
#include "platform/TerminalSettings.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <typeinfo>
#include <unistd.h>

namespace telvaran {
namespace {

QString text(const char16_t* value) { return QString::fromUtf16(value); }

// Exceptions that reach the event loop are written to the local log, not shown.
class TelvaranApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Borrowed, not owned. While it is null, before the log is open and after the loop has ended,
    // exceptions are swallowed without a record.
    TLocalLog* log = nullptr;

    // Qt does not support exceptions passing through its event loop, so they stop here and the
    // event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            record(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            record(QStringLiteral("Bilinmeyen hata"));
        }
        return false;
    }

private:
    void record(const QString& message) {
        if (log)
            log->dxMemDataLogsInsert(message);
    }
};

// SIGTERM and SIGHUP (the session ending) reach the event loop through a socket pair.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where hardly any call is allowed; write() is, so the real work is left
// to the notifier.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void watchTermination(TFormTelvaran& form) {
    // Without the pair no handler is installed and the signals keep their default effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
        char byte = 0;
        // One byte per call is enough: the notifier fires again while bytes remain, and closing a
        // second time does nothing.
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        form.CloseWithoutAsking();
    });
    // Installed last, so onSignal() cannot run before the pair and its reader exist.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

int RunTelvaran(int argc, char** argv, const InstallSubsystems& installSubsystems) {
    // The session lock stands in for the named mutex: a second copy ends at once, showing nothing.
    // The launcher may have been started with pipes that are gone by the time we write to them.
    std::signal(SIGPIPE, SIG_IGN);
    SessionLock instanceLock("Zent_News");
    if (!instanceLock.tryAcquire())
        return 0;

    TelvaranApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvaran"));
    QApplication::setApplicationDisplayName(text(texts::ApplicationTitle));
    // The main window stays hidden; otherwise closing the options dialog or another last visible
    // window would end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    FormatSettings::initFromLocale();

    const StartArguments arguments(QApplication::arguments().mid(1));

    // The data modules, in their order: common, local log, the application's module.
    TDataModuleCommon::instance().Initialize();
    TDataModuleCommonTelvaran module(IdentityContext::fromEnvironment());
    InstallDispatcher(module);
    InstallBackups(module);
    if (installSubsystems)
        installSubsystems(module);
    TLocalLog log(Identity::nativePath(module.identity().context().programFile) + QStringLiteral(".Log"));
    log.Open();
    app.log = &log;

    if (arguments.role() == TelvaranRole::Resident) {
        Identity& identity = module.identity();
        CleanRunKey(identity.context().programFile);
        module.GUId = LoadOrCreateInstallationId();
        if (identity.GetTerminalNo(false).isEmpty())
            ShowWarning(text(texts::NoTerminalNumber), QString(), 10);
        const TerminalSettings settings(Identity::nativePath(identity.GetTelvaranIniFileName()).toStdString(),
                                        identity.context().ansiCodePage);
        if (!settings.isConfigured()) {
            ShowWarning(text(texts::FirstRunSettings), QString(), 10);
            ShowOptionsDialog(identity, true);
        }
    } else if (arguments.twoArguments()) {
        // For a start such as "-X 012". With a third argument this is skipped, and the form takes
        // over the number together with the folder.
        Overrides::setTerminalNo(arguments.arguments().at(1));
    }

    TFormTelvaran form(module, arguments);
    FormBehaviour::SetMainWindow(&form);
    form.ListenForProcessMessages();
    watchTermination(form);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.CloseWithoutAsking(); });

    // A form that is already closing has asked to quit before any loop ran. That request has no
    // effect, so exec() would not return.
    const int result = form.IsClosing() ? 0 : app.exec();
    // The threads stop while the form, the log and the module still exist.
    TThreadMgr::instance().StopAll();
    app.log = nullptr;
    return result;
}

} // namespace telvaran
