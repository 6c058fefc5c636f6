/*
 * Checks the template, translation and table files byte for byte against images put together by
 * hand. The helpers bytes and fieldDef build the pieces, and the constants join them into a whole
 * template file. The same image serves for writing and for reading, so an error made alike in both
 * directions still shows. Later tests cut or alter such images, which the reader has to refuse,
 * and go through real files.
 */
#include "documents/TransferTemplate.h"

#include "documents/MemTableFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Byte pieces spelled out by hand, little-endian.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}
const std::string kHead = "Ver" + bytes({0x8F, 0xC2, 0xF5, 0x28, 0x5C, 0x8F, 0xFE, 0x3F});

// Size in four bytes, type in two, name length with its closing zero in two, then the name: Order
// gives 4 0 0 0, 3 0, 6 0, five letters and a zero, 14 bytes. Size and length go into their lowest
// byte alone, so they must stay below 256.
std::string fieldDef(int size, int type, const std::string& name) {
    const int length = static_cast<int>(name.size()) + 1;
    return bytes({size, 0, 0, 0, type, 0, length, 0}) + name + bytes({0});
}

// The count 6 must match the definitions that follow, and the cells of each row come in this
// order.
const std::string kTemplateFields = bytes({6, 0, 0, 0}) + fieldDef(4, 3, "Order") +
                                    fieldDef(40, 1, "SrcFieldDesc") + fieldDef(40, 1, "SrcFieldName") +
                                    fieldDef(40, 1, "DstFieldName") + fieldDef(2, 5, "XMLSection") +
                                    fieldDef(4, 3, "ParentId");

// Row 1: section "Personel" at order 1, top level. Row 2: field "Id" under it, described "Kişi"
// (code page 1254), mapped to "Sayfa1$.TC", order 2. Row 3: a new row, all defaults.
const std::string kTemplateRows = bytes({1, 1, 0, 0, 0}) + bytes({1, 8, 0, 0, 0}) + "Personel" + bytes({0}) +
                                  bytes({0}) + bytes({1, 0xFF, 0xFF}) + bytes({1, 0xFF, 0xFF, 0xFF, 0xFF}) +
                                  //
                                  bytes({1, 2, 0, 0, 0}) + bytes({1, 4, 0, 0, 0, 'K', 'i', 0xFE, 'i'}) +
                                  bytes({1, 2, 0, 0, 0}) + "Id" + bytes({1, 10, 0, 0, 0}) + "Sayfa1$.TC" +
                                  bytes({1, 0, 0}) + bytes({1, 1, 0, 0, 0}) +
                                  //
                                  bytes({1, 0x0F, 0x27, 0, 0}) + bytes({0}) + bytes({0}) + bytes({0}) +
                                  bytes({1, 0, 0}) + bytes({1, 0, 0, 0, 0});

// RecId isn't a field of the file, so the reader must number the rows 1 to 3 to equal this list.
// The third row keeps its other defaults; its Order 9999 is 0F 27 in the image.
std::vector<TemplateRow> templateRows() {
    const TemplateRow section{1, QStringLiteral("Personel"), {}, {}, true, -1, 1};
    const TemplateRow field{
        2, QStringLiteral("Kişi"), QStringLiteral("Id"), QStringLiteral("Sayfa1$.TC"), false, 1, 2};
    TemplateRow fresh;
    fresh.RecId = 3;
    return {section, field, fresh};
}

TEST(TransferTemplateFile, WritesTheHandMadeImage) {
    EXPECT_EQ(TemplateFileBytes(templateRows(), CodePage::Cp1254), kHead + kTemplateFields + kTemplateRows);
}

TEST(TransferTemplateFile, ReadsTheHandMadeImageAndNumbersRows) {
    EXPECT_EQ(TemplateFromBytes(kHead + kTemplateFields + kTemplateRows, CodePage::Cp1254), templateRows());
}

TEST(TransferTemplateFile, NewRowDefaultsSortLast) {
    std::vector<TemplateRow> rows{TemplateRow{}, TemplateRow{5, {}, {}, {}, false, 0, 0},
                                  TemplateRow{1, {}, {}, {}, true, -1, 0}};
    EXPECT_EQ(rows[0].Order, 9999);
    EXPECT_EQ(rows[0].ParentId, 0);
    EXPECT_FALSE(rows[0].XMLSection);
    SortByOrder(rows);
    EXPECT_EQ(rows[0].Order, 1);
    EXPECT_EQ(rows[2].Order, 9999);
}

TEST(TransferValuesFile, WritesAndReadsTheHandMadeImage) {
    // RecNo 2: "E" -> "Evet"; RecNo 3: "Şişli" -> nothing (no value).
    const std::string image = kHead + bytes({3, 0, 0, 0}) + fieldDef(4, 3, "RecNo") +
                              fieldDef(80, 1, "SrcValue") + fieldDef(80, 1, "DstValue") +
                              bytes({1, 2, 0, 0, 0, 1, 1, 0, 0, 0}) + "E" + bytes({1, 4, 0, 0, 0}) + "Evet" +
                              bytes({1, 3, 0, 0, 0, 1, 5, 0, 0, 0, 0xDE, 0x69, 0xFE, 0x6C, 0x69, 0});
    // The null text is written as a lone 0 byte, while a present one has a 1, a four-byte length
    // and the characters: Şişli is five bytes in code page 1254.
    const std::vector<ValueRow> rows{{2, QStringLiteral("E"), QStringLiteral("Evet")},
                                     {3, QStringLiteral("Şişli"), QString()}};
    EXPECT_EQ(ValuesFileBytes(rows, CodePage::Cp1254), image);
    EXPECT_EQ(ValuesFromBytes(image, CodePage::Cp1254), rows);
}

TEST(MemTableFile, WideTextAndMissingNumbersAndFlags) {
    MemTable table;
    table.fields = {{"Ad", MemFieldType::WideString, 10},
                    {"N", MemFieldType::Integer, 4},
                    {"B", MemFieldType::Boolean, 2}};
    // Text is held as UTF-8, and WideString is written as a character count and two bytes a
    // character: Ğü gives 2, then 1E 01 FC 00. A missing text takes one zero byte, but a missing
    // number or flag keeps its width after the 0, five and three bytes in all.
    table.rows = {{std::string("Ğü"), MemValue{}, MemValue{}}, {MemValue{}, std::int32_t{-2}, false}};
    const std::string image = kHead + bytes({3, 0, 0, 0}) + fieldDef(10, 20, "Ad") + fieldDef(4, 3, "N") +
                              fieldDef(2, 5, "B") + bytes({1, 2, 0, 0, 0, 0x1E, 0x01, 0xFC, 0x00}) +
                              bytes({0, 0, 0, 0, 0}) + bytes({0, 0, 0}) + bytes({0}) +
                              bytes({1, 0xFE, 0xFF, 0xFF, 0xFF}) + bytes({1, 0, 0});
    EXPECT_EQ(WriteMemTable(table, CodePage::Cp1254), image);
    const auto read = ReadMemTable(image, CodePage::Cp1254);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->fields, table.fields);
    EXPECT_EQ(read->rows, table.rows);
}

TEST(MemTableFile, AnyNonZeroFlagReadsTrue) {
    // The writer uses FF FF for true; here 1 0 must read the same.
    const std::string image = kHead + bytes({1, 0, 0, 0}) + fieldDef(2, 5, "B") + bytes({1, 1, 0});
    const auto read = ReadMemTable(image, CodePage::Cp1254);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->rows.at(0).at(0), MemValue{true});
}

TEST(MemTableFile, TextCutToItsFieldSize) {
    // The size counts encoded bytes: çğ takes four in UTF-8 but two in code page 1254, so it fits
    // into 3 and stays whole, while abcdef is cut to abc.
    MemTable table{{{"T", MemFieldType::String, 3}}, {{std::string("abcdef")}, {std::string("çğ")}}};
    const auto read = ReadMemTable(WriteMemTable(table, CodePage::Cp1254), CodePage::Cp1254);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->rows[0][0], MemValue{std::string("abc")});
    EXPECT_EQ(read->rows[1][0], MemValue{std::string("çğ")});
}

struct BrokenImage {
    const char* name;
    std::string bytes;
};

class MemTableBroken : public ::testing::TestWithParam<BrokenImage> {};

TEST_P(MemTableBroken, IsRefused) {
    EXPECT_FALSE(ReadMemTable(GetParam().bytes, CodePage::Cp1254).has_value());
}

// CutInFields keeps 9 of 14 bytes and so ends one letter into the name. CutInRow keeps 20 bytes,
// exactly the first four cells, and ends where XMLSection should begin. TextCountPastEnd claims
// 65535 characters with three left.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemTableBroken,
    ::testing::Values(
        BrokenImage{"Empty", ""},
        BrokenImage{"WrongSignature", "Vex" + kHead.substr(3) + bytes({0, 0, 0, 0})},
        BrokenImage{"CutInHeader", kHead.substr(0, 6)},
        BrokenImage{"CutInFields", kHead + bytes({1, 0, 0, 0}) + fieldDef(4, 3, "Order").substr(0, 9)},
        BrokenImage{"UnknownType", kHead + bytes({1, 0, 0, 0}) + fieldDef(8, 6, "F")},
        BrokenImage{"NameWithoutZero", kHead + bytes({1, 0, 0, 0, 4, 0, 0, 0, 3, 0, 1, 0}) + "A"},
        BrokenImage{"CutInRow", kHead + kTemplateFields + kTemplateRows.substr(0, 20)},
        BrokenImage{"TextCountPastEnd", kHead + bytes({1, 0, 0, 0}) + fieldDef(40, 1, "T") +
                                            bytes({1, 0xFF, 0xFF, 0, 0}) + "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransferTemplateFile, FilesRoundTripAndMissingFileGivesNothing) {
    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "Sablon.Tpl").string());
    // A missing file and an unreadable one both give an empty optional, not an empty list.
    EXPECT_FALSE(LoadTemplate(path, CodePage::Cp1254).has_value());
    ASSERT_TRUE(SaveTemplate(path, templateRows(), CodePage::Cp1254));
    EXPECT_EQ(LoadTemplate(path, CodePage::Cp1254), templateRows());
    dir.write("Bozuk.Tpl", "not a table");
    EXPECT_FALSE(
        LoadTemplate(QString::fromStdString((dir / "Bozuk.Tpl").string()), CodePage::Cp1254).has_value());
}

TEST(TransferTemplateFile, ValuesFileBesideTheTemplate) {
    EXPECT_EQ(ValuesFileName(QStringLiteral("C:\\Zent\\PUB\\Sablon.Tpl")),
              QStringLiteral("C:\\Zent\\PUB\\Sablon.Val"));
    // The dot in the folder a.b must not be taken for the start of an extension.
    EXPECT_EQ(ValuesFileName(QStringLiteral("/srv/a.b/Sablon")), QStringLiteral("/srv/a.b/Sablon.Val"));
    EXPECT_EQ(ValuesFileName(QStringLiteral("Sablon.x.tpl")), QStringLiteral("Sablon.x.Val"));
}

} // namespace
} // namespace telvaran
