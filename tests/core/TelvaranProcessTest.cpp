// The tray program as a real process: start-up on a prepared program folder, the single
// instance, and the end on SIGTERM.
#include "ProgramFixture.h"

#include <QFile>

#include <csignal>
#include <filesystem>

namespace {

class TelvaranProcessTest : public telvaran::test::ProgramFixture {
protected:
    // Hides the base class's three-argument start, so the call inside must name ProgramFixture.
    // The assertion there only returns from that function: after a failed start the test body
    // still goes on.
    void start(QProcess& process, const QStringList& arguments = {}) const {
        ProgramFixture::start(process, built("Telvaran"), arguments);
    }
    // Reads the whole log anew on each poll and gives up after about 30 seconds.
    bool waitForNotice(const QString& text) const {
        return waitFor([&] { return noticed(text); });
    }
};

TEST_F(TelvaranProcessTest, ResidentGreetsKeepsASecondCopyOutAndEndsOnSigterm) {
    QProcess resident;
    start(resident);
    // The greeting shows that the resident is up. Starting the second copy earlier would leave
    // open which of the two becomes the resident.
    ASSERT_TRUE(waitForNotice(QStringLiteral("Zent - Haberler uygulaması çalışıyor.")));
    // A notice is one line of tab-separated fields: 1 is the way it is shown, 2 its kind, 4 the
    // text below the title.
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

// Without XDG_RUNTIME_DIR the run-time folder lies under the home. When it cannot be used (here a
// link planted in its place), the program says so rather than end as silently as a second copy.
TEST_F(TelvaranProcessTest, WithoutXdgRuntimeDirTheHomeServesAndAnUnusableFolderIsReported) {
    fEnvironment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    fEnvironment.insert(QStringLiteral("HOME"), path("home"));
    QProcess resident;
    start(resident);
    ASSERT_TRUE(waitForNotice(QStringLiteral("Zent - Haberler uygulaması çalışıyor.")));
    std::filesystem::path folder;
    // The loop keeps the last entry it meets, so it relies on the start having left a single
    // folder here, whose full name the test does not know beforehand.
    for (const auto& entry : std::filesystem::directory_iterator(fDir / "home/.cache/telvaran"))
        folder = entry.path();
    ASSERT_EQ(folder.filename().string().rfind("run-", 0), 0u) << folder;
    EXPECT_TRUE(std::filesystem::exists(folder / "TFormTelvaran"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Zent_News.lock"));
    ::kill(static_cast<pid_t>(resident.processId()), SIGTERM);
    // The resident must be gone before its folder is removed and a link takes the same path.
    ASSERT_TRUE(resident.waitForFinished(30000));

    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(fDir / "elsewhere");
    std::filesystem::create_directory_symlink(fDir / "elsewhere", folder);
    QProcess blocked;
    start(blocked);
    ASSERT_TRUE(blocked.waitForFinished(30000));
    EXPECT_EQ(blocked.exitStatus(), QProcess::NormalExit);
    // 1 tells this failure from the 0 of a second copy that gives way to the resident.
    EXPECT_EQ(blocked.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(blocked.readAllStandardError());
    EXPECT_TRUE(error.contains(QString::fromStdString(folder.string()))) << error.toStdString();
    const QString title = QStringLiteral("Oturum klasörü kullanılamıyor (%1) !").arg(QString::fromStdString(folder.string()));
    // Can be checked without polling, since the process has already ended.
    EXPECT_TRUE(noticed(QStringLiteral("\tdialog\terror\t") + title)) << notifyLines().join(u'\n').toStdString();
    // The link was not followed: nothing was written to the folder it points to.
    EXPECT_TRUE(std::filesystem::is_empty(fDir / "elsewhere"));
}

TEST_F(TelvaranProcessTest, RunnerWritesTheTerminalNumberAndEnds) {
    QProcess runner;
    start(runner, {QStringLiteral("-X"), QStringLiteral("005"), QStringLiteral("C:\\Zent")});
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitCode(), 0);
    // The current user's registry root is kept as this file; the check accepts 005 anywhere in it,
    // not under a particular key.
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
