/*
 * Checks the local log through both its rows in memory and the file it writes. An insert works
 * only between Open and Close and writes the header and all rows anew; opening again starts with
 * an empty log.
 */
#include "framework/LocalLog.h"

#include "framework/FormatSettings.h"
#include "support/TempDir.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::TempDir;

namespace {

class LocalLogTest : public ::testing::Test {
protected:
    // Fixes the separators, so the time stamp matches the pattern below under any locale.
    void SetUp() override { FormatSettings::setSeparators(u'.', u':'); }
    void TearDown() override { FormatSettings::initFromLocale(); }
    QStringList Lines() const { return QString::fromStdString(dir.read("Telvaran.Log")).split(u'\n'); }

    TempDir dir;
    TLocalLog log{QString::fromStdString((dir / "Telvaran.Log").string())};
};

TEST_F(LocalLogTest, ClosedLogWritesNothing) {
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(log.dxMemDataLogsInsert(QStringLiteral("kayıp")));
    EXPECT_FALSE(std::filesystem::exists(dir / "Telvaran.Log"));
}

TEST_F(LocalLogTest, EveryInsertRewritesHeaderAndAllRows) {
    log.Open();
    ASSERT_TRUE(log.dxMemDataLogsInsert(QStringLiteral("Birinci hata")));
    // Tab, carriage return and line feed each become one space, so a row stays on one line with
    // two columns; "\r\n" therefore gives two spaces.
    ASSERT_TRUE(log.dxMemDataLogsInsert(QStringLiteral("İkinci\thata\r\nsatır")));
    const QStringList lines = Lines();
    // Header, two rows, and the empty piece after the last line feed.
    ASSERT_EQ(lines.size(), 4) << dir.read("Telvaran.Log");
    EXPECT_EQ(lines[0], QStringLiteral("DateTime\tDescription"));
    const QRegularExpression stamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\t"));
    EXPECT_TRUE(stamp.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(lines[1].section(u'\t', 1), QStringLiteral("Birinci hata"));
    EXPECT_EQ(lines[2].section(u'\t', 1), QStringLiteral("İkinci hata  satır"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(log.Rows().size(), 2u);
}

TEST_F(LocalLogTest, DescriptionKeepsAtMost400Characters) {
    log.Open();
    // 401 characters go in, and the "c" is lost.
    log.dxMemDataLogsInsert(QString(399, u'a') + QStringLiteral("bc"));
    EXPECT_EQ(log.Rows().back().Description, QString(399, u'a') + u'b');
    // A character outside the basic plane is not cut in half.
    log.dxMemDataLogsInsert(QString(399, u'a') + QString::fromUtf8("😀"));
    // The emoji takes two UTF-16 units, 399 + 2 = 401, so it is dropped whole and 399 remain.
    EXPECT_EQ(log.Rows().back().Description, QString(399, u'a'));
}

TEST_F(LocalLogTest, ANewRunStartsEmptyAndClosingStopsWriting) {
    log.Open();
    log.dxMemDataLogsInsert(QStringLiteral("eski"));
    log.Close();
    EXPECT_FALSE(log.dxMemDataLogsInsert(QStringLiteral("kapalıyken")));
    // Header, "eski" and the empty end: the refused insert left no trace.
    EXPECT_EQ(Lines().size(), 3);
    log.Open();
    log.dxMemDataLogsInsert(QStringLiteral("yeni"));
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].section(u'\t', 1), QStringLiteral("yeni"));
}

} // namespace
