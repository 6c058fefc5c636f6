// The tray program as a real process: start-up on a prepared program folder, the single
// instance, and the end on SIGTERM.
#include "ProgramFixture.h"

#include <QFile>

#include <csignal>

namespace {

class TelvaranProcessTest : public telvaran::test::ProgramFixture {
protected:
    void start(QProcess& process, const QStringList& arguments = {}) const {
        ProgramFixture::start(process, built("Telvaran"), arguments);
    }
    bool waitForNotice(const QString& text) const {
        return waitFor([&] { return noticed(text); });
    }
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
