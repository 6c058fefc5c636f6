/*
 * The member initialisers point the environment into a temporary folder, then SetUp fills that
 * folder, swaps the drive map, starts the server, writes the configuration and creates the data
 * module last. The order matters: the configuration needs the server's port, and the module starts
 * with the environment, drives and settings in place. A test may call configure again for other
 * settings, and reads results through app, ftp and noticed.
 */
#pragma once

// The tray program's side of updates and system information: a program folder with Telvaran.Conf
// pointing at a loopback FTP server, drive C: with a Zent folder, unattended dialogs and a notify log.
#include "support/FtpTestServer.h"
#include "core/DataModuleCommonTelvaran.h"
#include "platform/DriveMap.h"
#include "support/TempDir.h"
#include "support/qt/InstallConfigGuard.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace telvaran::test {

class UpdateProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"app", "config", "registry", "c/Zent", "ftp/UpDates", "ftp/Nfos"})
            std::filesystem::create_directories(fDir / folder);
        // Both settings name drive C:, which the map set below sends to the temporary c folder.
        fDir.write("app/Telvaran.001", "[Settings]\r\nSourceDriveZent=C:\\\r\nSourceDriveZentBri=C:\\\r\n");
        DriveMap drives;
        drives.set('C', (fDir / "c").string());
        // The active map outlives the test, so it is saved for TearDown. This comes before the
        // ASSERT, because googletest runs TearDown even when SetUp stops there.
        fOldDrives = DriveMap::active();
        DriveMap::setActive(drives);
        fServer = std::make_unique<FtpTestServer>((fDir / "ftp").string(), "tester", "secret", true,
                                                  uploadBytesPerSecond());
        ASSERT_TRUE(fServer->running());
        configure("");
        fModule = std::make_unique<TDataModuleCommonTelvaran>(IdentityContext::fromEnvironment());
    }
    void TearDown() override { DriveMap::setActive(fOldDrives); }

    // Called from SetUp and not from a constructor, so a derived fixture's override takes effect.
    virtual int uploadBytesPerSecond() const { return 0; }

    // Each call writes the complete text, so leaving out updateKey gives an empty UpdateKey line
    // even after a call that set one.
    void configure(const std::string& systemInfoCommand, const std::string& updateKey = "") const {
        const std::string port = std::to_string(fServer->port());
        fDir.write("app/Telvaran.Conf", "[Transfer]\r\nHost=127.0.0.1\r\nPort=" + port +
                                            "\r\nUser=tester\r\nPassword=secret\r\nUpdateKey=" + updateKey +
                                            "\r\n[Assistance]\r\nHost=127.0.0.1\r\n"
                                            "[System]\r\nSystemInfoCommand=" +
                                            systemInfoCommand + "\r\n");
        fInstall.load(fDir / "app");
    }

    std::string app(const std::string& name) const { return readFileBytes(fDir / "app" / name); }
    std::string ftp(const std::string& name) const { return readFileBytes(fDir / "ftp" / name); }

    bool noticed(const QString& text) const {
        const QString log = QString::fromStdString(readFileBytes(fDir / "notify.log"));
        return log.contains(text);
    }

    // Runs the event loop until `done` (the windows' own work decides how long that takes).
    static void processUntil(const std::function<bool()>& done) {
        // The condition is tested before each pass, so one that already holds returns without
        // dispatching events. The loop has no time limit: pass a condition that the event loop
        // will bring about.
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }

    // Must stay first, since the guards below build their paths from it while they are
    // initialised.
    TempDir fDir;
    EnvGuard fAppDir{"TELVARAN_APPDIR", (fDir / "app").c_str()};
    InstallConfigGuard fInstall;
    EnvGuard fConfig{"XDG_CONFIG_HOME", (fDir / "config").c_str()};
    EnvGuard fRegistry{"TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str()};
    EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    EnvGuard fDialogs{"TELVARAN_DIALOGS", "default"};
    EnvGuard fTerminal{"Zent", "001"};
    DriveMap fOldDrives;
    std::unique_ptr<FtpTestServer> fServer;
    // Declared last, so it is destroyed first, while the server, the environment guards and the
    // folder still exist.
    std::unique_ptr<TDataModuleCommonTelvaran> fModule;
};

} // namespace telvaran::test
