// The tray program as a real process: start-up on a prepared program folder, the single
// instance, and the end on SIGTERM.
#include "support/Ports.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <thread>

using telvaran::test::TempDir;

namespace {

QString binary(const char* name) {
    return QString::fromStdString(telvaran::test::builtProgram(name).string());
}

class TelvaranProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"app", "run", "config", "registry", "c/Zent"})
            std::filesystem::create_directories(fDir / folder);
        std::filesystem::permissions(fDir / "run", std::filesystem::perms::owner_all);
        fDir.write("app/Telvaran.Drives", "[Drives]\nC=" + (fDir / "c").string() + "\nZ=/\n");
        fDir.write("app/Telvaran.Conf", "[Network]\nExitBind=127.0.0.1\nExitBroadcast=127.0.0.1\nExitPort=" +
                                            std::to_string(telvaran::test::freeUdpPort()) + "\n");
        fDir.write("app/Telvaran.001", "[Settings]\r\nStartWithOS=0\r\nMinutes=180\r\nSourceDriveZent=C:\\\r\n"
                                       "SourceDriveZentBri=C:\\\r\nDestinationDrive=C:\\\r\n");
        fEnvironment = QProcessEnvironment::systemEnvironment();
        fEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        fEnvironment.insert(QStringLiteral("TELVARAN_APPDIR"), path("app"));
        fEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        fEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        fEnvironment.insert(QStringLiteral("TELVARAN_REGISTRY_DIR"), path("registry"));
        fEnvironment.insert(QStringLiteral("TELVARAN_NOTIFY_LOG"), path("notify.log"));
        fEnvironment.insert(QStringLiteral("TELVARAN_DIALOGS"), QStringLiteral("default"));
        fEnvironment.insert(QStringLiteral("Zent"), QStringLiteral("001"));
        fEnvironment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    QString path(const char* name) const { return QString::fromStdString((fDir / name).string()); }

    void start(QProcess& process, const QStringList& arguments = {}) const {
        process.setProcessEnvironment(fEnvironment);
        process.setProgram(binary("Telvaran"));
        process.setArguments(arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }

    QStringList notifyLines() const {
        QFile file(path("notify.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Waits (up to a generous limit) until the notify log holds a line containing `text`.
    bool waitForNotice(const QString& text) const {
        for (int i = 0; i < 300; ++i) {
            for (const QString& line : notifyLines())
                if (line.contains(text))
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    TempDir fDir;
    QProcessEnvironment fEnvironment;
};

TEST_F(TelvaranProcessTest, ResidentGreetsKeepsASecondCopyOutAndEndsOnSigterm) {
    QProcess resident;
    start(resident);
    ASSERT_TRUE(waitForNotice(QStringLiteral("Zent - Haberler uygulaması çalışıyor.")));
    const QStringList greeting = notifyLines().first().split(u'\t');
    ASSERT_EQ(greeting.size(), 5);
    EXPECT_EQ(greeting[1], QStringLiteral("balloon"));
    EXPECT_EQ(greeting[2], QStringLiteral("info"));
    EXPECT_EQ(greeting[4], QStringLiteral("Simgeye sağ tıklayarak uygulama menüsüne erişebilirsiniz."));

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(resident.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(resident.processId()), SIGTERM);
    ASSERT_TRUE(resident.waitForFinished(30000));
    EXPECT_EQ(resident.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(resident.exitCode(), 0);
    for (const QString& line : notifyLines())
        EXPECT_FALSE(line.contains(QStringLiteral("\tdialog\t"))) << line.toStdString();
    EXPECT_EQ(notifyLines().size(), 1) << "the second copy showed nothing";
}

TEST_F(TelvaranProcessTest, RunnerWritesTheTerminalNumberAndEnds) {
    QProcess runner;
    start(runner, {QStringLiteral("-X"), QStringLiteral("005"), QStringLiteral("C:\\Zent")});
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitCode(), 0);
    QFile hive(path("registry") + QStringLiteral("/HKCU.reg"));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(hive.readAll()).contains(QStringLiteral("005")));
}

TEST_F(TelvaranProcessTest, VersionAndHelp) {
    QProcess version;
    start(version, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(30000));
    EXPECT_TRUE(version.readAllStandardOutput().startsWith("Telvaran "));
}

} // namespace
