/*
 * Checks TerminalSettings, typed access to one terminal's ini file. The tests write raw file bytes
 * and read them through the getters, or call setters and compare the saved bytes. Getters follow
 * the file as it is now, so an object may be built before its file exists or changes. Date parsing
 * and the fallback to the previous day are covered as well.
 */
#include "platform/TerminalSettings.h"

#include "platform/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using telvaran::CodePage;
using telvaran::TerminalSettings;
using telvaran::test::TempDir;

namespace {

class TerminalSettingsTest : public ::testing::Test {
protected:
    // Builds a new object each time, so nothing remembered by an earlier one can affect the
    // result.
    TerminalSettings settings() const { return TerminalSettings((dir / "Telvaran.001").string()); }
    TempDir dir;
};

TEST_F(TerminalSettingsTest, DefaultsWhenTheFileIsMissing) {
    const TerminalSettings s = settings();
    EXPECT_FALSE(s.isConfigured());
    EXPECT_TRUE(s.startWithOS());
    EXPECT_EQ(s.minutes(), 180);
    EXPECT_EQ(s.sourceDriveZent(), "");
    EXPECT_EQ(s.description(), "");
    EXPECT_EQ(s.token(), "");
    EXPECT_FALSE(s.useUnderScore());
    // Without a stored date the answer is the day before the given one, across month and year
    // ends: 1 March 2024 gives 29 February, as 2024 is a leap year.
    EXPECT_EQ(s.lastTuesday(2024y / March / 1d), 2024y / February / 29d);
    EXPECT_EQ(s.lastTuesday(2025y / January / 1d), 2024y / December / 31d);
    EXPECT_EQ(s.lastTuesday(), year_month_day(sys_days(TerminalSettings::localToday()) - days(1)));
}

TEST_F(TerminalSettingsTest, ConfiguredOnlyWithAllFiveKeys) {
    // SourceDriveZentBri is empty on purpose: a key has to be present, not filled.
    const std::string five = "[Settings]\r\nStartWithOS=1\r\nMinutes=60\r\nSourceDriveZent=C:\\\r\n"
                             "SourceDriveZentBri=\r\nDestinationDrive=D:\\\r\n";
    dir.write("Telvaran.001", five);
    EXPECT_TRUE(settings().isConfigured());
    for (const char* missing :
         {"StartWithOS", "Minutes", "SourceDriveZent", "SourceDriveZentBri", "DestinationDrive"}) {
        TerminalSettings s = settings();
        // Restores all five keys before one is taken out, so exactly one is missing in each pass.
        dir.write("Telvaran.001", five);
        telvaran::IniFile ini((dir / "Telvaran.001").string());
        ini.deleteKey("Settings", missing);
        ASSERT_TRUE(ini.save());
        EXPECT_FALSE(s.isConfigured()) << missing;
    }
}

TEST_F(TerminalSettingsTest, SettersSaveAtOnceAndKeepTheRestOfTheFile) {
    // The TaxValues section holds a raw non-ASCII byte that the setters must carry through
    // unchanged.
    dir.write("Telvaran.001", "[Settings]\r\nMinutes=60\r\n[TaxValues]\r\nTaxValue2024=\xDD\r\n");
    TerminalSettings s = settings();
    ASSERT_TRUE(s.setStartWithOS(false));
    ASSERT_TRUE(s.setMinutes(30));
    ASSERT_TRUE(s.setSourceDriveZent("C:\\"));
    ASSERT_TRUE(s.setSourceDriveZentBri("D:\\"));
    ASSERT_TRUE(s.setDestinationDrive("E:\\"));
    ASSERT_TRUE(s.setDescription("Öz Muhasebe"));
    ASSERT_TRUE(s.setLastTuesday(2024y / June / 4d));
    ASSERT_TRUE(s.setToken("DP1:c2VjcmV0"));
    ASSERT_TRUE(s.setDefaultBDPDrive("A:\\"));
    ASSERT_TRUE(s.setUseUnderScore(true));
    // Minutes is changed in place, while new keys follow in the order of the calls, still ahead of
    // the next section. The text is stored in a single-byte page, so Ö becomes the one byte D6.
    EXPECT_EQ(dir.read("Telvaran.001"),
              "[Settings]\r\nMinutes=30\r\nStartWithOS=0\r\nSourceDriveZent=C:\\\r\n"
              "SourceDriveZentBri=D:\\\r\nDestinationDrive=E:\\\r\n"
              "Description=\xD6z Muhasebe\r\nLastTuesday=04.06.2024\r\n"
              "Token=DP1:c2VjcmV0\r\nDefaultBDPDrive=A:\\\r\nUseUnderScore=1\r\n"
              "[TaxValues]\r\nTaxValue2024=\xDD\r\n");
    const TerminalSettings again = settings();
    EXPECT_TRUE(again.isConfigured());
    EXPECT_FALSE(again.startWithOS());
    EXPECT_EQ(again.minutes(), 30);
    EXPECT_EQ(again.destinationDrive(), "E:\\");
    EXPECT_EQ(again.description(), "Öz Muhasebe");
    // The stored date wins, so the day passed in has no effect.
    EXPECT_EQ(again.lastTuesday(2000y / January / 1d), 2024y / June / 4d);
    EXPECT_EQ(again.token(), "DP1:c2VjcmV0");
    EXPECT_EQ(again.defaultBDPDrive(), "A:\\");
    EXPECT_TRUE(again.useUnderScore());
}

TEST_F(TerminalSettingsTest, ReadsWhatOthersWroteMeanwhile) {
    // Built before the file exists; both values below must still be seen through this one object.
    // The first file also shows that letter case in section and key names is ignored.
    const TerminalSettings s = settings();
    dir.write("Telvaran.001", "[settings]\nminutes=45\n");
    EXPECT_EQ(s.minutes(), 45);
    dir.write("Telvaran.001", "[Settings]\nMinutes=15\n");
    EXPECT_EQ(s.minutes(), 15);
}

TEST_F(TerminalSettingsTest, UsesTheAnsiPageGiven) {
    dir.write("Telvaran.001", "[Settings]\nDescription=\x8D\x98\n");
    // With the page given explicitly, the same two raw bytes must decode as "ıİ".
    EXPECT_EQ(TerminalSettings((dir / "Telvaran.001").string(), CodePage::Cp857).description(), "ıİ");
}

TEST(TerminalSettingsDate, ParseAndFormat) {
    // Dots and slashes mean day first, hyphens mean year first. Days that do not exist, such as 29
    // February 2023 or 31 April, are refused, as are two-digit years, missing parts and signs.
    const std::pair<const char*, std::optional<year_month_day>> cases[] = {
        {"04.06.2024", 2024y / June / 4d},
        {"4.6.2024", 2024y / June / 4d},
        {"29/02/2024", 2024y / February / 29d},
        {"2024-06-04", 2024y / June / 4d},
        {"29.02.2023", std::nullopt},
        {"31.04.2024", std::nullopt},
        {"2024.06.04", std::nullopt},
        {"04.06.24", std::nullopt},
        {"04.06", std::nullopt},
        {"", std::nullopt},
        {"a.b.c", std::nullopt},
        {"-4.06.2024", std::nullopt},
    };
    for (const auto& [text, date] : cases)
        EXPECT_EQ(TerminalSettings::parseDate(text), date) << text;
    EXPECT_EQ(TerminalSettings::formatDate(2024y / June / 4d), "04.06.2024");
    // The year is padded to four digits, so 987 is written as 0987.
    EXPECT_EQ(TerminalSettings::formatDate(987y / December / 31d), "31.12.0987");
}

TEST_F(TerminalSettingsTest, UnreadableDateGivesYesterday) {
    dir.write("Telvaran.001", "[Settings]\nLastTuesday=gestern\n");
    // A text that is no date counts like a missing one: 5 June gives 4 June.
    EXPECT_EQ(settings().lastTuesday(2024y / June / 5d), 2024y / June / 4d);
}

} // namespace
