#pragma once

// A program folder for the real programs: drive C: with a Zent folder, loopback-only settings, a
// private run-time folder, registry and configuration, unattended dialogs and a notify log.
#include "support/Ports.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <functional>
#include <thread>

namespace telvaran::test {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"app", "run", "config", "registry", "c/Zent"})
            std::filesystem::create_directories(fDir / folder);
        std::filesystem::permissions(fDir / "run", std::filesystem::perms::owner_all);
        fExitPort = freeUdpPort();
        fDir.write("app/Telvaran.Drives", "[Drives]\nC=" + (fDir / "c").string() + "\nZ=/\n");
        fDir.write("app/Telvaran.Conf", "[Network]\nExitBind=127.0.0.1\nExitBroadcast=127.0.0.1\nExitPort=" +
                                            std::to_string(fExitPort) + "\n");
        // The weekly backup counts as done today, so a start on a Tuesday does not back up.
        fDir.write("app/Telvaran.001", "[Settings]\r\nStartWithOS=0\r\nMinutes=180\r\nSourceDriveZent=C:\\\r\n"
                                       "SourceDriveZentBri=C:\\\r\nDestinationDrive=C:\\\r\nLastTuesday=" +
                                           QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toStdString() +
                                           "\r\n");
        fEnvironment = QProcessEnvironment::systemEnvironment();
        fEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        fEnvironment.insert(QStringLiteral("TELVARAN_APPDIR"), path("app"));
        fEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        fEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        fEnvironment.insert(QStringLiteral("TELVARAN_REGISTRY_DIR"), path("registry"));
        fEnvironment.insert(QStringLiteral("TELVARAN_NOTIFY_LOG"), path("notify.log"));
        fEnvironment.insert(QStringLiteral("TELVARAN_DIALOGS"), QStringLiteral("default"));
        fEnvironment.insert(QStringLiteral("Zent"), QStringLiteral("001"));
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "SystemRoot", "WinDir", "ZENT"})
            fEnvironment.remove(QString::fromLatin1(name));
    }

    QString path(const char* name) const { return QString::fromStdString((fDir / name).string()); }

    // Starts a built program (by default the copy in the program folder when there is one).
    void start(QProcess& process, const QString& program, const QStringList& arguments = {}) const {
        process.setProcessEnvironment(fEnvironment);
        process.setProgram(program);
        process.setArguments(arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted()) << program.toStdString();
    }
    QString built(const char* name) const { return QString::fromStdString(builtProgram(name).string()); }

    QStringList notifyLines() const {
        const std::string text = readFileBytes(fDir / "notify.log");
        return QString::fromStdString(text).split(u'\n', Qt::SkipEmptyParts);
    }
    bool noticed(const QString& text) const {
        for (const QString& line : notifyLines())
            if (line.contains(text))
                return true;
        return false;
    }

    // Polls the file system or the log (up to a generous limit) until `done`.
    static bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    }

    TempDir fDir;
    QProcessEnvironment fEnvironment;
    int fExitPort = 0;
};

} // namespace telvaran::test
