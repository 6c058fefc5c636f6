/*
 * Exercises the loading and saving of a terminal's options, and the drive lists and preselection
 * that go with them, on mapped drives in a temporary folder. LoadOptions fills an OptionsValues
 * from the settings file and the Identity; SaveOptions writes it back and also updates autostart
 * and the cached licence name. Whether the office name is visible depends on the customer number,
 * which tests set by writing Lisans.Set on D: and pointing the sibling folder at that drive. The
 * sibling folder is shared by the whole process, so tests that set it clear it again.
 */
#include "core/OptionsModel.h"

#include "core/CoreHooks.h"
#include "core/Identity.h"
#include "core/Overrides.h"
#include "platform/Autostart.h"
#include "platform/DriveMap.h"
#include "platform/TerminalSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// Drives C:, D: and E:; only D: holds a Zent folder, only E: a ZentBri folder.
class OptionsModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (char letter : {'C', 'D', 'E'}) {
            std::filesystem::create_directories(fDir / std::string(1, letter));
            fMap.set(letter, (fDir / std::string(1, letter)).string());
        }
        std::filesystem::create_directories(fDir / "D/Zent");
        std::filesystem::create_directories(fDir / "E/ZentBri");
        DriveMap::setActive(fMap);
        Overrides::setSiblingFolder({});
        Overrides::setTerminalNo({});
    }
    void TearDown() override { DriveMap::setActive(DriveMap()); }

    Identity identity() const {
        IdentityContext context;
        context.programFile = QStringLiteral("C:\\Zent\\Telvaran");
        return Identity(context);
    }

    TempDir fDir;
    DriveMap fMap;
    // Both guards take their paths from fDir and so must be declared after it. They are also
    // destroyed before it, so the variables are released while the folder still exists.
    EnvGuard fConfig{"XDG_CONFIG_HOME", (fDir / "config").c_str()};
    EnvGuard fRegistry{"TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str()};
};

TEST_F(OptionsModelTest, DriveListsFollowTheFolders) {
    const DriveLists lists = BuildDriveLists(fMap);
    EXPECT_EQ(lists.zent, QStringList{QStringLiteral("D:\\")});
    EXPECT_EQ(lists.zentBri, QStringList{QStringLiteral("E:\\")});
    // Backups need no existing folder on the drive, so all three mapped drives are offered.
    EXPECT_EQ(lists.backup, (QStringList{QStringLiteral("C:\\"), QStringLiteral("D:\\"), QStringLiteral("E:\\")}));
}

TEST_F(OptionsModelTest, DriveSelection) {
    const QStringList all{QStringLiteral("C:\\"), QStringLiteral("D:\\"), QStringLiteral("E:\\")};
    struct Case {
        QStringList list;
        const char* setting;
        const char* fallback;
        int expected;
    };
    const Case cases[] = {
        {{QStringLiteral("D:\\")}, "C:\\", "C:\\Zent\\Telvaran", 0},  // the only Zent drive wins
        {all, "E:\\Data\\Zent", "", 2},                               // a full path counts by its root
        {all, "  d:\\ ", "", 1},
        {all, "", "E:\\X\\Telvaran", 2},                              // empty: the program's drive
        {all, "", "", 0},
        {all, "Q:\\", "", 0},
        {{}, "C:\\", "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectDrive(c.list, QString::fromLatin1(c.setting), QString::fromLatin1(c.fallback)), c.expected)
            << c.setting;
}

TEST_F(OptionsModelTest, DefaultsWithoutASettingsFile) {
    Identity id = identity();
    const OptionsValues values = LoadOptions(id);
    EXPECT_TRUE(values.startWithOS);
    EXPECT_EQ(values.minutes, 180);
    EXPECT_FALSE(values.descriptionVisible);
}

TEST_F(OptionsModelTest, OfficeNameOnlyForCustomerNumberOne) {
    // The stored 999 lies above the permitted range and must be loaded as MinutesMaximum.
    fDir.write("C/Zent/Telvaran.001", "[Settings]\r\nMinutes=999\r\n");
    fDir.write("D/Zent/Lisans.Set", "7\r\n");
    std::filesystem::create_directories(fDir / "C/Zent");
    // Only the drive of the sibling folder matters: D:\Apps leads to D:\Zent, where Lisans.Set was
    // written.
    Overrides::setSiblingFolder(QStringLiteral("D:\\Apps"));
    Identity id = identity();
    id.setLicenseNameCache(QStringLiteral("Önbellekteki Ad"));
    OptionsValues values = LoadOptions(id);
    EXPECT_FALSE(values.descriptionVisible);
    EXPECT_EQ(values.description, QString()) << "hidden: written back unchanged";
    EXPECT_EQ(values.minutes, MinutesMaximum);

    // The same Identity is loaded again, so the licence number has to be read anew and not
    // remembered from the first load.
    fDir.write("D/Zent/Lisans.Set", "1\r\n");
    values = LoadOptions(id);
    EXPECT_TRUE(values.descriptionVisible);
    EXPECT_EQ(values.description, QStringLiteral("Önbellekteki Ad"));
    Overrides::setSiblingFolder({});
}

// The office name shown for customer number 1 comes from the full licence-name look-up, the vendor
// database's customer row included, when neither the settings nor the cache know it.
TEST_F(OptionsModelTest, OfficeNameFallsBackToTheCustomerLookUp) {
    fDir.write("D/Zent/Lisans.Set", "1\r\n");
    Overrides::setSiblingFolder(QStringLiteral("D:\\Apps"));
    // Hooks are shared by the process, and the replacement below refers to the local lookUps, so
    // the saved copy must be put back before the test ends.
    const CoreHooks saved = Hooks();
    int lookUps = 0;
    Hooks().GetLicenseName = [&](Identity& id) {
        ++lookUps;
        id.setLicenseNameCache(QStringLiteral("Zent Bilgisayar"));
        return id.GetLicenseName();
    };
    Identity id = identity();
    EXPECT_EQ(LoadOptions(id).description, QStringLiteral("Zent Bilgisayar"));
    EXPECT_EQ(lookUps, 1);

    // The first load left a name in the cache. The description in the settings file has to win
    // over it, and without calling the hook again.
    fDir.write("C/Zent/Telvaran.001", "[Settings]\r\nDescription=Elle Yazilan\r\n");
    EXPECT_EQ(LoadOptions(id).description, QStringLiteral("Elle Yazilan"));
    EXPECT_EQ(lookUps, 1) << "the stored name needs no look-up";
    Hooks() = saved;
    Overrides::setSiblingFolder({});
}

// For any other customer the field is hidden and saves back the stored, usually empty, name; the
// name the look-up found stays in the cache for the rest of the run.
TEST_F(OptionsModelTest, AHiddenEmptyOfficeNameKeepsTheCachedName) {
    fDir.write("D/Zent/Lisans.Set", "7\r\n");
    std::filesystem::create_directories(fDir / "C/Zent");
    Overrides::setSiblingFolder(QStringLiteral("D:\\Apps"));
    Identity id = identity();
    id.setLicenseNameCache(QStringLiteral("Örnek Mali Müşavirlik"));
    OptionsValues values = LoadOptions(id);
    ASSERT_FALSE(values.descriptionVisible);
    // Changing another value shows that the save does take place, and that leaving the cached name
    // alone is not just the result of a save that did nothing.
    values.minutes = 60;
    SaveOptions(id, values);
    EXPECT_EQ(id.licenseNameCache(), QStringLiteral("Örnek Mali Müşavirlik"));
    EXPECT_EQ(id.GetLicenseName(), QStringLiteral("Örnek Mali Müşavirlik"));
    EXPECT_EQ(TerminalSettings((fDir / "C/Zent/Telvaran.001").string()).minutes(), 60);

    // A visible field is what the user typed, even when emptied.
    values.descriptionVisible = true;
    // The same empty description now clears the cache; the visible flag alone decides whether an
    // empty name is taken as the user's choice.
    values.description = QString();
    SaveOptions(id, values);
    EXPECT_EQ(id.licenseNameCache(), QString());
    Overrides::setSiblingFolder({});
}

TEST_F(OptionsModelTest, SavingWritesSettingsAutostartAndTheCache) {
    Identity id = identity();
    OptionsValues values;
    values.startWithOS = false;
    values.minutes = 30;
    values.sourceDriveZent = QStringLiteral("D:\\");
    values.destinationDrive = QStringLiteral("E:\\");
    values.description = QStringLiteral("Ayşe YILMAZ");
    std::filesystem::create_directories(fDir / "C/Zent");
    // An entry must exist beforehand, or its absence after saving with startWithOS off would prove
    // nothing.
    Autostart::create("/opt/telvaran/Telvaran");
    SaveOptions(id, values);

    // The file is opened afresh, so the values checked are those on disk. A field that was never
    // set, such as the ZentBri drive, reads back empty.
    const TerminalSettings settings((fDir / "C/Zent/Telvaran.001").string());
    EXPECT_TRUE(settings.isConfigured());
    EXPECT_FALSE(settings.startWithOS());
    EXPECT_EQ(settings.minutes(), 30);
    EXPECT_EQ(settings.sourceDriveZent(), "D:\\");
    EXPECT_EQ(settings.sourceDriveZentBri(), "");
    EXPECT_EQ(settings.description(), "Ayşe YILMAZ");
    EXPECT_EQ(id.licenseNameCache(), QStringLiteral("Ayşe YILMAZ"));
    EXPECT_FALSE(Autostart::exists());

    // Saving again with the flag on must create the entry that the first save removed, so
    // autostart follows the option in both directions.
    values.startWithOS = true;
    SaveOptions(id, values);
    EXPECT_TRUE(Autostart::exists());
}

} // namespace
