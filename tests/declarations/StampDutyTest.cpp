// Stamp duty of a declaration: the filing year, then the settings cache, the vendor database's
// answer and that answer cached back.
#include "declarations/StampDuty.h"

#include "core/CoreHooks.h"
#include "platform/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Checks which year's stamp duty applies to a filing and where the amount for that year comes
// from. The year cases are a plain table of type, year and month. The amount cases run against a
// settings file in a temporary folder and the global TaxValueOfYear hook, which stands in for the
// vendor database. A nonzero cached amount ends the lookup, otherwise the hook is asked and its
// answer goes back into the file.
TEST(StampDutyYear, OneMonthOnThreeForQuartersNextYearForYears) {
    const struct {
        const char *tip, *yil, *ay;
        int year;
    } cases[] = {
        {"aylik", "2018", "11", 2018}, {"aylik", "2018", "12", 2019},  {"3aylik", "2018", "9", 2018},
        {"3aylik", "2018", "10", 2019}, {"3aylik", "2018", "12", 2019}, {"yillik", "2018", "", 2019},
        {"yillik", "2018", "12", 2019}, {"gecici", "2018", "12", 2019}, {"KDV", "2018", "1", 2018},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tip) + " " + c.yil + "/" + c.ay);
        // A December month filing falls in the next January, so 2018/12 gives 2019. A quarter
        // moves three months: 9 becomes 12 and stays in 2018, 10 becomes 13 and rolls into 2019.
        EXPECT_EQ(StampDutyYear(QString::fromLatin1(c.tip), QString::fromLatin1(c.yil), QString::fromLatin1(c.ay)),
                  c.year);
    }
    // A month beyond 12 or an empty year gives no year at all rather than a guessed one.
    EXPECT_FALSE(StampDutyYear(QStringLiteral("aylik"), QStringLiteral("2018"), QStringLiteral("13")));
    EXPECT_FALSE(StampDutyYear(QStringLiteral("aylik"), QString(), QStringLiteral("1")));
}

class StampDutyCache : public ::testing::Test {
protected:
    // The hooks are global, so they are reset on both sides of a test; a lambda left behind would
    // still capture the finished fixture.
    void SetUp() override { Hooks() = CoreHooks(); }
    void TearDown() override { Hooks() = CoreHooks(); }
    std::string file() const { return (fDir / "Telvaran.001").string(); }
    test::TempDir fDir;
    std::vector<int> fAsked;
};

TEST_F(StampDutyCache, CachedValueFirstThenTheDatabaseWhoseAnswerIsKept) {
    fDir.write("Telvaran.001", "[Settings]\r\nMinutes=180\r\n[TaxValues]\r\nTaxValue2018=45,20\r\nTaxValue2019=0\r\n");
    Hooks().TaxValueOfYear = [this](int year) -> std::optional<double> {
        fAsked.push_back(year);
        if (year == 2019)
            return 53.5;
        return std::nullopt;
    };
    TStampDuty duty(QString::fromStdString(file()));
    EXPECT_DOUBLE_EQ(duty.ValueOfYear(2018), 45.2);
    EXPECT_TRUE(fAsked.empty());
    // Zero counts as not known.
    EXPECT_DOUBLE_EQ(duty.ValueOfYear(2019), 53.5);
    EXPECT_EQ(fAsked, std::vector<int>{2019});
    // The answer is stored with a point and two decimals, although the seeded 2018 entry uses a
    // comma.
    EXPECT_EQ(IniFile(file()).readString("TaxValues", "TaxValue2019"), "53.50");
    // Writing the amount back must leave the file's other sections as they were.
    EXPECT_EQ(IniFile(file()).readString("Settings", "Minutes"), "180");
    EXPECT_DOUBLE_EQ(duty.ValueOfYear(2019), 53.5);
    // Still one question in total, so the second 2019 lookup was met without the database.
    EXPECT_EQ(fAsked.size(), 1u);
    // Nobody knows 2020: zero, and nothing cached.
    EXPECT_DOUBLE_EQ(duty.ValueOfYear(2020), 0);
    EXPECT_FALSE(IniFile(file()).valueExists("TaxValues", "TaxValue2020"));
}

TEST_F(StampDutyCache, WithoutTheVendorLinkOnlyTheCacheAnswers) {
    TStampDuty duty(QString::fromStdString(file()));
    EXPECT_DOUBLE_EQ(duty.ValueOfYear(2018), 0);
}

} // namespace
} // namespace telvaran
