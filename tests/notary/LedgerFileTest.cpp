// The ledger file's rules: fields, order, sets, statuses and the book names.
#include "notary/LedgerFile.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

// Only the one empty piece after the last separator is dropped. "1;2;;" splits into 1, 2 and two
// empty pieces, and three fields remain, the last one empty. An empty line still gives one empty
// field, the same as ";".
TEST(LedgerFile, ATrailingSeparatorAddsNoField) {
    const struct {
        QString line;
        QStringList fields;
    } cases[] = {
        {u"1;2;3"_s, {u"1"_s, u"2"_s, u"3"_s}},
        {u"1;2;3;"_s, {u"1"_s, u"2"_s, u"3"_s}},
        {u"1;2;;"_s, {u"1"_s, u"2"_s, u""_s}},
        {u";"_s, {u""_s}},
        {u""_s, {u""_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LedgerFields(c.line), c.fields) << c.line.toStdString();
}

// Case matters neither between letters nor for ties: "a;1" precedes "A;2" because of the digit. A
// case-sensitive sort would put "A;2" and "C;3" first. The trailing blank of "C;3 " is trimmed as
// well.
TEST(LedgerFile, LinesAreSortedWithoutRegardToCaseAndBlanksDropped) {
    EXPECT_EQ(PrepareLedgerLines({u"b;1"_s, u""_s, u"  "_s, u"A;2"_s, u"\t"_s, u"a;1"_s, u"C;3 "_s}),
              (QStringList{u"a;1"_s, u"A;2"_s, u"b;1"_s, u"C;3"_s}));
}

TEST(LedgerFile, BookNamesByKind) {
    // The position in the list is the kind. The empty ends check that 0 and 16, just outside the
    // named kinds 1 to 15, give no name.
    const QStringList names{u""_s, u"Diğer"_s, u"Yevmiye"_s, u"Envanter"_s, u"İşletme"_s, u"Çiftçi İşletme"_s,
                            u"İmalat ve İstihsal Vergisi"_s, u"Nakliyat Vergisi"_s, u"Yabancı Nakliyat Hasılat"_s,
                            u"Serbest Meslek Kazanç"_s, u"Damga Vergisi"_s, u"İşletme Türü Diğer"_s, u"Bilanço Türü Diğer"_s,
                            u"Defter-i Kebir"_s, u"Karar"_s, u"Ortaklar Pay"_s, u""_s};
    for (int kind = 0; kind < names.size(); ++kind)
        EXPECT_EQ(LedgerBookName(kind), names[kind]) << kind;
    EXPECT_EQ(LedgerBookName(-1), QString());
}

TEST(LedgerFile, ABookTakesItsFieldsFromTheLine) {
    const LedgerBook book = LedgerBookOfLine(QStringLiteral("1234567890;13;4;2026;250;x;y;2;T;1;2"));
    EXPECT_EQ(book.BookKind, 13);
    EXPECT_EQ(book.ApprovalKind, 4);
    EXPECT_EQ(book.Period, 2026);
    EXPECT_EQ(book.PageCount, 250);
    EXPECT_EQ(book.SingleDouble, 2);
    // Fields that are not numbers, such as "x", and fields beyond the end of the line both read as
    // 0.
    const LedgerBook shortLine = LedgerBookOfLine(QStringLiteral("1234567890;x"));
    EXPECT_EQ(shortLine.BookKind, 0);
    EXPECT_EQ(shortLine.PageCount, 0);
}

// Pairs below are the first line's index and the number of lines. Only neighbours are joined, so
// the last "1;4" starts a set of its own although taxpayer 1 came earlier. The whole first field
// is compared, which keeps "12;2" apart from the lines of "1".
TEST(LedgerFile, ConsecutiveLinesOfATaxpayerFormASet) {
    const std::vector<LedgerSet> sets =
        GroupLedgerSets({u"1;2"_s, u"1;3"_s, u"1;13"_s, u"12;2"_s, u"2;2"_s, u"2;3"_s, u"1;4"_s});
    ASSERT_EQ(sets.size(), 4u);
    const int expected[][2] = {{0, 3}, {3, 1}, {4, 2}, {6, 1}};
    for (std::size_t i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(sets[i].First, expected[i][0]) << i;
        EXPECT_EQ(sets[i].Count, expected[i][1]) << i;
    }
    EXPECT_TRUE(GroupLedgerSets({}).empty());
}

TEST(LedgerFile, StatusFollowsTheLastField) {
    EXPECT_EQ(WithLedgerStatus(QStringLiteral("1;2;3"), 7000, '2'), QStringLiteral("1;2;3;7000;2"));
    EXPECT_EQ(WithLedgerStatus(QStringLiteral("1;2;3;"), 7000, '0'), QStringLiteral("1;2;3;7000;0"));
    // The number and the status are appended after the fields as LedgerFields counts them. The
    // empty third field is kept, giving "1;2;;12;1", while the final separator of "1;2;3;" adds
    // nothing.
    EXPECT_EQ(WithLedgerStatus(QStringLiteral("1;2;;"), 12, '1'), QStringLiteral("1;2;;12;1"));
}

} // namespace
} // namespace telvaran
