#include "documents/TemplateDesignerModel.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Section 1 holds fields 2 and 3, both mapped to the same column, and field 4 on another sheet.
class TemplateDesignerModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        model.Rows = {{1, QStringLiteral("Kisi"), {}, {}, true, -1, 1},
                      {2, {}, QStringLiteral("Id"), QStringLiteral("Ana$.Id"), false, 1, 2},
                      {3, {}, QStringLiteral("No"), QStringLiteral("Ana$.Id"), false, 1, 3},
                      {4, {}, QStringLiteral("Ad"), QStringLiteral("Alt$.Ad"), false, 1, 4},
                      {5, {}, QStringLiteral("Bos"), {}, false, 1, 5}};
        model.Sheets = {{QStringLiteral("Ana$"), {QStringLiteral("Id"), QStringLiteral("Ad")}},
                        {QStringLiteral("Alt$"), {QStringLiteral("Id"), QStringLiteral("Ad")}}};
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

TEST_F(TemplateDesignerModelTest, DropsOntoSectionsAndSheetNodesAreRefused) {
    EXPECT_FALSE(model.Drop(0, QStringLiteral("Ana$"), QStringLiteral("Ad")));
    EXPECT_FALSE(model.Drop(4, QStringLiteral("Ana$"), QString())); // a sheet node carries no column
    EXPECT_EQ(mappings(),
              (QStringList{
                  {}, QStringLiteral("Ana$.Id"), QStringLiteral("Ana$.Id"), QStringLiteral("Alt$.Ad"), {}}));
    EXPECT_FALSE(model.Modified);
}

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
    model.Rows[4].DstFieldName = QStringLiteral("Ana$x.Id");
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
    EXPECT_EQ(model.Rows.back().Order, 9999);
    model.Delete({1, 2});
    EXPECT_EQ(model.Rows.size(), 4u);
    EXPECT_FALSE(model.IsUsed(QStringLiteral("Ana$"), QStringLiteral("Id")));
}

TEST(TemplateValues, SavingOneRowKeepsTheOthers) {
    const std::vector<ValueRow> all{{1, QStringLiteral("a"), QStringLiteral("A")},
                                    {2, QStringLiteral("b"), QStringLiteral("B")},
                                    {1, QStringLiteral("c"), QStringLiteral("C")},
                                    {3, QStringLiteral("d"), QStringLiteral("D")}};
    EXPECT_EQ(ReplaceRowValues(all, 1, {{0, QStringLiteral("x"), QStringLiteral("X")}}),
              (std::vector<ValueRow>{{2, QStringLiteral("b"), QStringLiteral("B")},
                                     {3, QStringLiteral("d"), QStringLiteral("D")},
                                     {1, QStringLiteral("x"), QStringLiteral("X")}}));
}

} // namespace
} // namespace telvaran
