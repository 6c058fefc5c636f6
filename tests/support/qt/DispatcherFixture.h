#pragma once

// A terminal 001 whose sibling folder is C:\Zent on a temporary drive, a private registry and
// autostart folder, a visible tray icon and a notify log, and the dispatcher of a fresh module.

#include "core/CoreCommands.h"
#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/Dispatcher.h"
#include "core/Overrides.h"
#include "core/RunningCommands.h"
#include "support/qt/TestTrayIcon.h"
#include "framework/DataModuleCommon.h"
#include "support/qt/TestPresenter.h"
#include "platform/DriveMap.h"
#include "support/TempDir.h"
#include "support/qt/InstallConfigGuard.h"
#include "support/qt/NotifyLog.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace telvaran::test {

class DispatcherFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"SystemRoot", "WinDir", "Zent", "ZENT"})
            fEnv.push_back(std::make_unique<EnvGuard>(name, nullptr));
        std::filesystem::create_directories(fDir / "C/Zent");
        DriveMap map;
        map.set('C', (fDir / "C").string());
        DriveMap::setActive(map);
        Overrides::setTerminalNo(QStringLiteral("001"));
        Overrides::setSiblingFolder(QStringLiteral("C:\\Zent"));
        Hooks() = CoreHooks();

        TDataModuleCommon::instance().SetTrayIcon(&fIcon);
        TDataModuleCommon::instance().ShowTrayIcon();

        IdentityContext context;
        context.programFile = QStringLiteral("C:\\Zent\\Telvaran");
        fModule = std::make_unique<TDataModuleCommonTelvaran>(context);
        RegisterCoreCommands(true);
        fDispatcher = &InstallDispatcher(*fModule);
    }

    void TearDown() override {
        for (const QString& name : fRegistered)
            UnregisterCommandHandler(name);
        RegisterCoreCommands(true);
        TDataModuleCommon::instance().ExpireBalloonHint();
        TDataModuleCommon::instance().SetTrayIcon(nullptr);
        Hooks() = CoreHooks();
        DriveMap::setActive(DriveMap());
        Overrides::setTerminalNo({});
        Overrides::setSiblingFolder({});
    }

    // The command file C:\Zent\Ravelkin.001, bytes as given (the sibling programs write the ANSI page).
    void commandFile(const std::string& bytes) const { fDir.write("C/Zent/Ravelkin.001", bytes); }

    void run() { fDispatcher->ExecuteCommands(); }

    // A handler that records "<handler> <CurrSec>" for each call.
    void record(const QString& handlerName, std::function<void(CommandContext&)> also = {}) {
        fRegistered << handlerName;
        RegisterCommandHandler(handlerName, [this, handlerName, also](CommandContext& context) {
            fCalls << handlerName + u' ' + context.CurrSec();
            if (also)
                also(context);
        });
    }

    QStringList balloons() const { return NotifyLogBalloons(fDir / "notify.log"); }

    static QString error(const QString& text) { return QStringLiteral("error|Hata|") + text; }

    TempDir fDir;
    std::vector<std::unique_ptr<EnvGuard>> fEnv;
    EnvGuard fRegistry{"TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str()};
    EnvGuard fAppDir{"TELVARAN_APPDIR", (fDir / "C/Zent").c_str()}; // window places stay in the test's folder
    EnvGuard fConfig{"XDG_CONFIG_HOME", (fDir / "config").c_str()};
    EnvGuard fLog{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    InstallConfigGuard fInstall;
    test::TestTrayIcon fIcon;
    // Commands that need the tray window see one once a test sets MainWindow.
    MainWindowPresenter fPresenter;
    std::unique_ptr<TDataModuleCommonTelvaran> fModule;
    CommandDispatcher* fDispatcher = nullptr;
    QStringList fRegistered;
    QStringList fCalls;
};

} // namespace telvaran::test
