/*
 * Checks the start-up decisions: when the weekly backup is due, when the Run key is cleared, and
 * the greeting text. Only the Run key test touches storage, a registry kept in a temporary folder.
 */
#include "core/StartupRules.h"

#include "platform/Registry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

TEST(StartupRules, WeeklyBackupOnlyOnALaterTuesday) {
    const QDate tuesday(2026, 12, 15);
    ASSERT_EQ(tuesday.dayOfWeek(), Qt::Tuesday);
    EXPECT_TRUE(WeeklyBackupDue(tuesday.addDays(-7), tuesday));
    EXPECT_TRUE(WeeklyBackupDue(tuesday.addDays(-1), tuesday)) << "the default: yesterday";
    EXPECT_FALSE(WeeklyBackupDue(tuesday, tuesday)) << "already done today";
    // The last backup is on 7 December and the day asked about is 16 December: nine days have
    // passed, yet only a Tuesday counts.
    EXPECT_FALSE(WeeklyBackupDue(tuesday.addDays(-8), tuesday.addDays(1))) << "a Wednesday";
}

TEST(StartupRules, RunKeyIsClearedOnlyWhenItNamesThisProgram) {
    TempDir dir;
    EnvGuard registryDir("TELVARAN_REGISTRY_DIR", dir.path().c_str());
    const char* key = "\\SoftWare\\MicroSoft\\Windows\\CurrentVersion\\Run";
    Registry registry(RegistryRoot::CurrentUser);

    EXPECT_FALSE(CleanRunKey(QStringLiteral("C:\\Zent\\Telvaran")));

    registry.writeString(key, "", "C:\\Diger\\Program.Exe");
    EXPECT_FALSE(CleanRunKey(QStringLiteral("C:\\Zent\\Telvaran")));
    EXPECT_EQ(registry.readString(key, ""), "C:\\Diger\\Program.Exe");

    // Differs from the path asked about in case, quotes, the .exe ending and an argument, and must
    // still count as this program.
    registry.writeString(key, "", "\"c:\\zent\\telvaran.exe\" -q");
    registry.writeString(key, "Zent - Haberler", "C:\\Zent\\Telvaran.Exe");
    EXPECT_TRUE(CleanRunKey(QStringLiteral("C:\\Zent\\Telvaran")));
    EXPECT_EQ(registry.readString(key, ""), "");
    EXPECT_EQ(registry.readString(key, "Zent - Haberler"), "C:\\Zent\\Telvaran.Exe") << "named values stay";
}

TEST(StartupRules, GreetingTitleNamesTheApplication) {
    EXPECT_EQ(GreetingTitle(), QStringLiteral("Zent - Haberler uygulaması çalışıyor."));
}

} // namespace
