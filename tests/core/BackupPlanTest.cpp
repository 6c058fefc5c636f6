/*
 * Checks how a backup plan names its monthly archives, how the menu caption reports the last
 * backup, and how the newest archive is picked from a folder. The separators and the drive map are
 * process-wide, so each test that changes them sets them back at its end.
 */
#include "core/BackupPlan.h"

#include "core/Identity.h"
#include "core/Overrides.h"
#include "framework/FormatSettings.h"
#include "platform/DriveMap.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace telvaran;
using telvaran::test::TempDir;

namespace {

TEST(BackupPlan, MonthlyArchiveNames) {
    const QDate march(2018, 3, 31);
    EXPECT_EQ(backupPlan(BackupKind::Zent).archiveName(march), QStringLiteral("2018.03.Zent.ZIP"));
    EXPECT_EQ(backupPlan(BackupKind::ZentBri).archiveName(march), QStringLiteral("2018.03.ZentBri.ZIP"));
    EXPECT_EQ(backupPlan(BackupKind::ZentBriSQL).archiveName(march), QStringLiteral("2018.03.WinBrimsel.ZIP"));
}

TEST(BackupPlan, CaptionShowsTheLastBackupOrNone) {
    FormatSettings::setSeparators(u'.', u':');
    const QDateTime time(QDate(2018, 3, 5), QTime(9, 7, 1));
    EXPECT_EQ(BackupMenuCaption(QStringLiteral("&Zent'yı Yedekle..."), time),
              QStringLiteral("&Zent'yı Yedekle...\t\t\t(Son Yedekleme: 05.03.2018 09:07:01)"));
    // Without a time the caption still has the bracket, with the word for "not backed up" in it.
    EXPECT_EQ(BackupMenuCaption(QStringLiteral("X"), std::nullopt), QStringLiteral("X\t\t\t(Son Yedekleme: Yedeklenmemiş)"));
    FormatSettings::setSeparators(u'/', u':');
}

TEST(BackupPlan, NewestArchiveIsTheLastNameOfItsFolder) {
    TempDir dir;
    DriveMap map;
    // C: points into the temporary folder, so "C:\ZentYedek\Zent" is ZentYedek/Zent there.
    map.set('C', dir.path().string());
    DriveMap::setActive(map);
    Overrides::setSiblingFolder({});
    IdentityContext context;
    context.programFile = QStringLiteral("C:\\Zent\\Telvaran");
    const Identity identity(context);
    const BackupPlan& plan = backupPlan(BackupKind::Zent);

    EXPECT_EQ(plan.archiveFolder(identity), QStringLiteral("C:\\ZentYedek\\Zent"));
    // Nothing is written yet: an empty name and no time, not an error.
    EXPECT_EQ(plan.newestArchive(identity), QString());
    EXPECT_FALSE(plan.lastBackupTime(identity));

    for (const char* name : {"2018.03.Zent.ZIP", "2019.01.Zent.ZIP", "2018.12.Zent.ZIP", "2020.01.ZentBri.ZIP"})
        dir.write(std::string("ZentYedek/Zent/") + name, "x");
    // By name 2019.01 comes after 2018.12; 2020.01 would be later still but belongs to the ZentBri
    // plan, so it must not count.
    EXPECT_TRUE(plan.newestArchive(identity).endsWith(QStringLiteral("/2019.01.Zent.ZIP")));
    EXPECT_TRUE(plan.lastBackupTime(identity));
    DriveMap::setActive(DriveMap());
}

} // namespace
