// The programs and trust anchors of Telvaran.Conf reach the program only from a file nobody else
// may change, and only as absolute paths; what was left out is in the local log.
#include "framework/InstallSettings.h"

#include "framework/LocalLog.h"
#include "framework/Shell.h"
#include "support/TempDir.h"
#include "support/qt/EventWait.h"
#include "support/qt/InstallConfigGuard.h"

#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>

using namespace telvaran;
namespace fs = std::filesystem;

namespace {

// Makes a log in the temporary folder the program's log, so that the tests can read the lines
// written while settings are loaded.
class InstallSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fLog.Open();
        TLocalLog::SetProgram(&fLog);
    }
    // The log is destroyed with the fixture, so the program must not keep a pointer to it.
    void TearDown() override { TLocalLog::SetProgram(nullptr); }

    QStringList logged() const {
        QStringList lines;
        for (const TLocalLog::TRow& row : fLog.Rows())
            lines << row.Description;
        return lines;
    }

    // Declared first: the members below are built from its path.
    test::TempDir fDir;
    test::EnvGuard fAppDir{"TELVARAN_APPDIR", fDir.path().c_str()};
    TLocalLog fLog{QString::fromStdString((fDir / "Telvaran.Log").string())};
};

TEST_F(InstallSettingsTest, ABrowserFromAFileOthersMayWriteIsNeverUsed) {
    const auto browser = fDir.write("browser", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
    fs::permissions(browser, fs::perms::owner_all);
    const auto conf = fDir.write("Telvaran.Conf", "[Web]\nBrowser=" + browser.string() + "\n");
    test::InstallConfigGuard install;

    // Control case: with the same content and no foreign write right, the browser is accepted and
    // nothing is logged.
    UseInstallConfig(LoadInstallConfig());
    EXPECT_EQ(ConfiguredBrowser(), QString::fromStdString(browser.string()));
    EXPECT_TRUE(logged().isEmpty());

    // Only the group's write right changes, so the different result below can come from nothing
    // else.
    fs::permissions(conf, fs::perms::group_write, fs::perm_options::add);
    UseInstallConfig(LoadInstallConfig());
    // The refused setting falls back to the default, not to an empty name.
    EXPECT_EQ(ConfiguredBrowser(), QStringLiteral("chromium"));
    EXPECT_EQ(
        logged(),
        QStringList{QStringLiteral(
            "Telvaran.Conf başka kullanıcılarca değiştirilebildiği için kullanılmayan ayar: Web/Browser")});
}

// The file is read once at start; later uses take what was loaded then.
TEST_F(InstallSettingsTest, UsesTheSettingsGivenAtStartNotTheFileAsItIsNow) {
    test::InstallConfigGuard install;
    // Sets the defaults before the file exists; the file written next must have no effect until it
    // is loaded.
    UseInstallConfig(InstallConfig());
    const auto browser = fDir.write("browser", "#!/bin/sh\n");
    fs::permissions(browser, fs::perms::owner_all);
    fDir.write("Telvaran.Conf", "[Web]\nBrowser=" + browser.string() + "\n");
    EXPECT_EQ(ConfiguredBrowser(), QStringLiteral("chromium"));
    EXPECT_EQ(CurrentInstallConfig().Web.Browser, "chromium");

    install.load(fDir.path());
    EXPECT_EQ(ConfiguredBrowser(), QString::fromStdString(browser.string()));
    EXPECT_TRUE(logged().isEmpty()) << "only the start-up logs";
}

TEST_F(InstallSettingsTest, ARelativeProgramIsLoggedAndLeftAtItsDefault) {
    // Neither "browser" nor "inxi -F" starts with a full path. Each is refused by itself and gets
    // its own line in the log.
    fDir.write("Telvaran.Conf", "[Web]\nBrowser=browser\n[System]\nSystemInfoCommand=inxi -F\n");
    const InstallConfig config = LoadInstallConfig();
    EXPECT_EQ(config.Web.Browser, "chromium");
    EXPECT_EQ(config.System.SystemInfoCommand, "");
    EXPECT_EQ(
        logged(),
        (QStringList{QStringLiteral("Tam yol olmadığı için kullanılmayan ayar: Web/Browser"),
                     QStringLiteral("Tam yol olmadığı için kullanılmayan ayar: System/SystemInfoCommand")}));
}

TEST_F(InstallSettingsTest, AWorkerHandsItsLinesToTheMainThread) {
    // The path is absolute, so the write right added below is the only reason for leaving it out.
    const auto conf = fDir.write("Telvaran.Conf", "[System]\nCaBundle=/etc/telvaran/ca.pem\n");
    fs::permissions(conf, fs::perms::others_write, fs::perm_options::add);
    // Differs from the expected empty text, so the check below also shows that the worker has
    // assigned its result.
    std::string caBundle = "unset";
    QThread* worker = QThread::create([&] { caBundle = LoadInstallConfig().System.CaBundle; });
    worker->start();
    // Blocks this thread without handling events. Once it returns, the worker has ended, so
    // deleting it and reading caBundle are free of races.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_EQ(caBundle, "");
    // The worker's line arrives as an event of this thread, so it enters the log only while events
    // are processed.
    ASSERT_TRUE(test::SpinEventsUntil([&] { return !fLog.Rows().empty(); }, 5000));
    EXPECT_EQ(logged(), QStringList{QStringLiteral("Telvaran.Conf başka kullanıcılarca değiştirilebildiği "
                                                   "için kullanılmayan ayar: System/CaBundle")});
}

} // namespace
