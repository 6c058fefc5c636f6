/*
 * Exercises the template designer's model: mapping fields to sheet columns, editing rows in place,
 * building the tree and saving. The fixture fills Rows and Sheets directly and then has the used
 * columns marked, and most checks compare the rows, those marks and the Modified flag after one
 * operation. Rows are addressed by index, a parent by its Order and translations by RecId, three
 * numberings that drift apart once rows are sorted, added or deleted. The save tests write real
 * files into a temporary folder and load them back.
 */
#include "documents/TemplateDesignerModel.h"

#include "support/TempDir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Section 1 holds fields 2 and 3, both mapped to the same column, and field 4 on another sheet.
class TemplateDesignerModelTest : public ::testing::Test {
protected:
    // Index i starts with Order and RecId i + 1, so index 1 is the field "Id" with Order 2.
    // ParentId 1 means the row whose Order is 1, and -1 means no parent.
    void SetUp() override {
        model.Rows = {{1, QStringLiteral("Kisi"), {}, {}, true, -1, 1},
                      {2, {}, QStringLiteral("Id"), QStringLiteral("Ana$.Id"), false, 1, 2},
                      {3, {}, QStringLiteral("No"), QStringLiteral("Ana$.Id"), false, 1, 3},
                      {4, {}, QStringLiteral("Ad"), QStringLiteral("Alt$.Ad"), false, 1, 4},
                      {5, {}, QStringLiteral("Bos"), {}, false, 1, 5}};
        model.Sheets = {{QStringLiteral("Ana$"), {QStringLiteral("Id"), QStringLiteral("Ad")}},
                        {QStringLiteral("Alt$"), {QStringLiteral("Id"), QStringLiteral("Ad")}}};
        // The marks are derived from the rows' mappings, so both lists have to be filled first.
        model.MarkUsedColumns();
    }
    QStringList mappings() const {
        QStringList result;
        for (const TemplateRow& row : model.Rows)
            result << row.DstFieldName;
        return result;
    }
    TemplateDesignerModel model;
};

// Indexes 1 and 2 both map to Ana$.Id. The mark may go only with the last row that uses the
// column, so it survives the first Clear and falls with the second.
TEST_F(TemplateDesignerModelTest, ClearingASharedMappingKeepsTheColumnMarked) {
    ASSERT_TRUE(model.CanClear(1));
    model.Clear(1);
    EXPECT_TRUE(model.IsUsed(QStringLiteral("Ana$"), QStringLiteral("Id")));
    EXPECT_TRUE(model.Modified);
    model.Clear(2);
    EXPECT_FALSE(model.IsUsed(QStringLiteral("Ana$"), QStringLiteral("Id")));
    EXPECT_TRUE(model.IsUsed(QStringLiteral("Alt$"), QStringLiteral("Ad")));
}

TEST_F(TemplateDesignerModelTest, ClearNeedsALeafWithAMapping) {
    EXPECT_FALSE(model.CanClear(0)); // the section has children
    EXPECT_FALSE(model.CanClear(4)); // no mapping
    EXPECT_TRUE(model.CanClear(3));
}

// A refused drop has to leave no trace: the mappings stay as they were and the template does not
// count as modified.
TEST_F(TemplateDesignerModelTest, DropsOntoSectionsAndSheetNodesAreRefused) {
    EXPECT_FALSE(model.Drop(0, QStringLiteral("Ana$"), QStringLiteral("Ad")));
    EXPECT_FALSE(model.Drop(4, QStringLiteral("Ana$"), QString())); // a sheet node carries no column
    EXPECT_EQ(mappings(),
              (QStringList{
                  {}, QStringLiteral("Ana$.Id"), QStringLiteral("Ana$.Id"), QStringLiteral("Alt$.Ad"), {}}));
    EXPECT_FALSE(model.Modified);
}

// Index 3 was the only row mapped to Alt$.Ad, so replacing its mapping has to unmark that column
// as well as mark the new one.
TEST_F(TemplateDesignerModelTest, DropReplacesTheOldMappingAndMarksTheColumn) {
    ASSERT_TRUE(model.Drop(3, QStringLiteral("Ana$"), QStringLiteral("Ad")));
    EXPECT_EQ(model.Rows[3].DstFieldName, QStringLiteral("Ana$.Ad"));
    EXPECT_TRUE(model.IsUsed(QStringLiteral("Ana$"), QStringLiteral("Ad")));
    EXPECT_FALSE(model.IsUsed(QStringLiteral("Alt$"), QStringLiteral("Ad")));
}

TEST_F(TemplateDesignerModelTest, ClearAllEmptiesEveryFieldMapping) {
    model.ClearAll();
    EXPECT_EQ(mappings(), (QStringList{{}, {}, {}, {}, {}}));
    EXPECT_FALSE(model.IsUsed(QStringLiteral("Ana$"), QStringLiteral("Id")));
}

TEST_F(TemplateDesignerModelTest, RenamingASheetKeepsColumnsAndOtherSheets) {
    // This sheet name begins with the whole of the one being renamed. Replacing a bare prefix
    // would turn it into "Personel$x", so the name must match up to the dot.
    model.Rows[4].DstFieldName = QStringLiteral("Ana$x.Id");
    // Each sheet is listed once, in the order in which the rows first use it, although two rows
    // share Ana$.
    EXPECT_EQ(model.MappedSheets(),
              (QStringList{QStringLiteral("Ana$"), QStringLiteral("Alt$"), QStringLiteral("Ana$x")}));
    model.RenameSheet(QStringLiteral("Ana$"), QStringLiteral("Personel$"));
    EXPECT_EQ(mappings(), (QStringList{{},
                                       QStringLiteral("Personel$.Id"),
                                       QStringLiteral("Personel$.Id"),
                                       QStringLiteral("Alt$.Ad"),
                                       QStringLiteral("Ana$x.Id")}));
    EXPECT_FALSE(model.IsUsed(QStringLiteral("Ana$"), QStringLiteral("Id")));
}

TEST_F(TemplateDesignerModelTest, NewRowsAndDeletion) {
    model.Append();
    // The high order sorts a new row behind the existing ones.
    EXPECT_EQ(model.Rows.back().Order, 9999);
    // The arguments are indexes. Five rows plus one new less two leaves four, and the two deleted
    // were the only users of Ana$.Id.
    model.Delete({1, 2});
    EXPECT_EQ(model.Rows.size(), 4u);
    EXPECT_FALSE(model.IsUsed(QStringLiteral("Ana$"), QStringLiteral("Id")));
}

// The memory table numbers records on: a new row never shares a number, a deleted one is not reused.
TEST_F(TemplateDesignerModelTest, NewRowsGetTheNextRecordNumbers) {
    model.Append();
    model.Append();
    EXPECT_EQ(model.Rows[5].RecId, 6);
    EXPECT_EQ(model.Rows[6].RecId, 7);
    // Index 6 holds RecId 7. The highest number left is then 6, yet the next row gets 8, so the
    // model has to remember the last number given and cannot work it out from the remaining rows.
    model.Delete({6});
    model.Append();
    EXPECT_EQ(model.Rows.back().RecId, 8);

    TemplateDesignerModel empty;
    empty.Append();
    EXPECT_EQ(empty.Rows[0].RecId, 1);
}

// The designer's in-place edits: each reaches its row's field as typed, marks the template changed
// and leaves the other rows as they were; a new order sorts the rows again.
TEST_F(TemplateDesignerModelTest, CellEditsReachTheRowAsTyped) {
    const QString longText = QString(45, u'x');
    using Edit = std::function<bool(TemplateDesignerModel&)>;
    // Each case pairs an edit of the model with the same change made by hand on a copy of the
    // rows.
    struct Case {
        const char* name;
        Edit edit;
        std::function<void(std::vector<TemplateRow>&)> expect; // applied to the rows before
    };
    const std::vector<Case> cases{
        {"order moves the row", [](auto& m) { return m.SetOrder(2, QStringLiteral("0")); },
         [](auto& rows) {
             // Order 0 sorts ahead of 1, so the third row moves to the front and the rows 1, 2, 3,
             // 4, 5 become 3, 1, 2, 4, 5.
             rows[2].Order = 0;
             std::rotate(rows.begin(), rows.begin() + 2, rows.begin() + 3);
         }},
        {"order not a number", [](auto& m) { return m.SetOrder(0, QStringLiteral("bir")); },
         [](auto& rows) { rows[0].Order = 0; }},
        {"order past the others", [](auto& m) { return m.SetOrder(0, QStringLiteral("7")); },
         [](auto& rows) {
             // Order 7 exceeds the highest other order, 5, so the first row moves to the end and
             // the rest shift up by one. In the case before, text that is no number counts as 0,
             // which keeps that row first.
             rows[0].Order = 7;
             std::rotate(rows.begin(), rows.begin() + 1, rows.end());
         }},
        {"description cut", [&](auto& m) { return m.SetDescription(1, longText); },
         [&](auto& rows) { rows[1].SrcFieldDesc = longText.left(kTemplateTextSize); }},
        {"field name", [](auto& m) { return m.SetFieldName(4, QStringLiteral("AdSoyad")); },
         [](auto& rows) { rows[4].SrcFieldName = QStringLiteral("AdSoyad"); }},
        {"field name cut", [&](auto& m) { return m.SetFieldName(4, longText); },
         [&](auto& rows) { rows[4].SrcFieldName = longText.left(kTemplateTextSize); }},
        {"section on", [](auto& m) { return m.SetSection(4, true); },
         [](auto& rows) { rows[4].XMLSection = true; }},
        {"section off", [](auto& m) { return m.SetSection(0, false); },
         [](auto& rows) { rows[0].XMLSection = false; }},
        {"parent", [](auto& m) { return m.SetParentId(3, QStringLiteral("2")); },
         [](auto& rows) { rows[3].ParentId = 2; }},
        {"parent not a number", [](auto& m) { return m.SetParentId(3, QStringLiteral("-")); },
         [](auto& rows) { rows[3].ParentId = 0; }},
    };
    const TemplateDesignerModel before = model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting afresh also resets Modified to false, so each edit has to set it by itself.
        model = before;
        std::vector<TemplateRow> expected = before.Rows;
        c.expect(expected);
        EXPECT_TRUE(c.edit(model));
        // Compares all rows, so a change that strays into a neighbouring row fails too.
        EXPECT_EQ(model.Rows, expected);
        EXPECT_TRUE(model.Modified);
    }
}

TEST_F(TemplateDesignerModelTest, CellEditsOfRowsThatAreNotThereChangeNothing) {
    const std::vector<TemplateRow> before = model.Rows;
    // The nearest indexes outside the valid range of 0 to 4.
    for (int row : {-1, 5}) {
        EXPECT_FALSE(model.SetOrder(row, QStringLiteral("1")));
        EXPECT_FALSE(model.SetDescription(row, QStringLiteral("a")));
        EXPECT_FALSE(model.SetFieldName(row, QStringLiteral("a")));
        EXPECT_FALSE(model.SetSection(row, true));
        EXPECT_FALSE(model.SetParentId(row, QStringLiteral("1")));
    }
    EXPECT_EQ(model.Rows, before);
    EXPECT_FALSE(model.Modified);
}

// ParentRows gives the index of each row's parent row, or -1 for the top. The members of a loop
// all go to the top, as no top row would lead to them otherwise, while rows hanging below a loop
// keep their parent: in "under a loop" the row with Order 3 sits under index 0 and the one with
// Order 4 under index 2. When two rows share an order, the first is the parent.
TEST(TemplateDesignerTree, RowsInALoopOfParentsStayAtTheTop) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> rows; // Order, ParentId
        std::vector<int> parents;
    } cases[] = {
        {"plain tree", {{1, -1}, {2, 1}, {3, 2}}, {-1, 0, 1}},
        {"own parent", {{1, 1}, {2, 1}}, {-1, 0}},
        {"two point at each other", {{1, 2}, {2, 1}, {3, -1}}, {-1, -1, -1}},
        {"a loop of three", {{1, 3}, {2, 1}, {3, 2}}, {-1, -1, -1}},
        {"under a loop", {{1, 2}, {2, 1}, {3, 1}, {4, 3}}, {-1, -1, 0, 2}},
        {"missing parent", {{1, 7}, {2, 0}}, {-1, -1}},
        {"first of equal orders", {{1, -1}, {1, -1}, {2, 1}}, {-1, -1, 0}},
    };
    for (const auto& c : cases) {
        TemplateDesignerModel model;
        for (const auto& [order, parent] : c.rows)
            model.Rows.push_back({order, {}, {}, {}, false, parent, 0});
        EXPECT_EQ(model.ParentRows(), c.parents) << c.name;
    }
}

// Translations hang on record numbers, which a reload gives by place in the file: saving carries
// them to the new numbers, new rows included, and drops those of deleted rows.
TEST_F(TemplateDesignerModelTest, SavingCarriesTranslationsToTheNumbersOfTheFile) {
    test::TempDir dir;
    const QString templateFile = QString::fromStdString((dir / "Sablon.Tpl").string());
    const QString valuesFile = QString::fromStdString((dir / "Sablon.Val").string());
    // The record numbers 2, 3 and 4 belong to the rows "Id", "No" and "Ad".
    ASSERT_TRUE(SaveValues(valuesFile,
                           {{2, QStringLiteral("1"), QStringLiteral("Bir")},
                            {3, QStringLiteral("x"), QStringLiteral("silinecek")},
                            {4, QStringLiteral("a"), QStringLiteral("A")}},
                           CodePage::Cp1254));
    // Two new rows, as the value dialog writes their translations; the first sorts to the top.
    model.Append();
    model.Rows.back().SrcFieldName = QStringLiteral("Yeni1");
    // Set directly on the row, which does not sort as SetOrder does, hence the SortByOrder call
    // below.
    model.Rows.back().Order = 0;
    model.Append();
    model.Rows.back().SrcFieldName = QStringLiteral("Yeni2");
    SortByOrder(model.Rows);
    auto values = LoadValues(valuesFile, CodePage::Cp1254).value();
    // The 0 in the new value is a placeholder: ReplaceRowValues stores the record number passed as
    // its second argument.
    values = ReplaceRowValues(values, 6, {{0, QStringLiteral("E"), QStringLiteral("Evet")}});
    values = ReplaceRowValues(values, 7, {{0, QStringLiteral("E"), QStringLiteral("Erkek")}});
    ASSERT_TRUE(SaveValues(valuesFile, values, CodePage::Cp1254));
    // Index 3, because "Yeni1" now stands on top and has moved every older row down by one.
    model.Delete({3}); // "No", RecId 3

    // Save gets only the template's path and updates the values file of the same base name beside
    // it; an empty result means success. The six rows are numbered by place, so "Yeni1" goes from
    // 6 to 1, "Id" from 2 to 3 and "Yeni2" from 7 to 6, while "Ad" keeps 4.
    ASSERT_EQ(model.Save(templateFile, CodePage::Cp1254), QString());
    EXPECT_FALSE(model.Modified);

    const auto rows = LoadTemplate(templateFile, CodePage::Cp1254).value();
    const auto saved = LoadValues(valuesFile, CodePage::Cp1254).value();
    // Joins the two files by record number, so a translation that ended up under the wrong row
    // shows in the list.
    QStringList found;
    for (const TemplateRow& row : rows)
        for (const ValueRow& value : saved)
            if (value.RecNo == row.RecId)
                found << row.SrcFieldName + u':' + value.SrcValue + u'=' + value.DstValue;
    EXPECT_EQ(found, (QStringList{QStringLiteral("Yeni1:E=Evet"), QStringLiteral("Id:1=Bir"),
                                  QStringLiteral("Ad:a=A"), QStringLiteral("Yeni2:E=Erkek")}));
    // Three translations less one plus two. The join above cannot show a value whose row is gone,
    // so the count has to catch it.
    EXPECT_EQ(saved.size(), 4u) << "the deleted row's translation is gone";
    // The rows in memory now carry the numbers of the file, and the next new row follows them.
    for (std::size_t i = 0; i < model.Rows.size(); ++i)
        EXPECT_EQ(model.Rows[i].RecId, rows[i].RecId);
    model.Append();
    // Saving also resets the counter: 7 was already given to "Yeni2", but in the file the highest
    // number is 6.
    EXPECT_EQ(model.Rows.back().RecId, 7);
}

TEST_F(TemplateDesignerModelTest, SavingIntoAFolderThatIsGoneNamesTheFile) {
    test::TempDir dir;
    // The folder "yok" is never created, so the file cannot be written.
    const QString templateFile = QString::fromStdString((dir / "yok" / "Sablon.Tpl").string());
    // Set beforehand to show that a failed save does not clear it; the unsaved changes would
    // otherwise look saved.
    model.Modified = true;
    EXPECT_EQ(model.Save(templateFile, CodePage::Cp1254), templateFile);
    EXPECT_TRUE(model.Modified);
    EXPECT_EQ(model.Rows[4].RecId, 5);
}

TEST(TemplateValues, SavingOneRowKeepsTheOthers) {
    const std::vector<ValueRow> all{{1, QStringLiteral("a"), QStringLiteral("A")},
                                    {2, QStringLiteral("b"), QStringLiteral("B")},
                                    {1, QStringLiteral("c"), QStringLiteral("C")},
                                    {3, QStringLiteral("d"), QStringLiteral("D")}};
    // The old values of record 1 go, the others keep their order and the new ones are added at the
    // end, with their 0 replaced by 1.
    EXPECT_EQ(ReplaceRowValues(all, 1, {{0, QStringLiteral("x"), QStringLiteral("X")}}),
              (std::vector<ValueRow>{{2, QStringLiteral("b"), QStringLiteral("B")},
                                     {3, QStringLiteral("d"), QStringLiteral("D")},
                                     {1, QStringLiteral("x"), QStringLiteral("X")}}));
}

} // namespace
} // namespace telvaran
