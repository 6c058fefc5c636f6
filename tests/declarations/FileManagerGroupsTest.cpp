// The declarations grid grouped by a column: group rows with their caption, groups in the column's
// order with the list's own order inside, and the rows still reaching the same files.
#include "declarations/FileManagerGroups.h"
#include "declarations/FileManagerRows.h"

#include <gtest/gtest.h>

#include <QPersistentModelIndex>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

// The path is a single letter that identifies the row in the expectations. The tax number and the
// kind are the same for each row, so the order comes from code and period.
TSenderFile file(const QString& Code, const QString& Donem, const QString& Path) {
    TSenderFile row;
    row.Beyanname = Code;
    row.VergiNo = u"1111111111"_s;
    row.Donem = Donem;
    row.Tur = u"B"_s;
    row.DosyaAdi = Path;
    return row;
}

class FileManagerGroupsTest : public ::testing::Test {
protected:
    // The rows pass through two proxies: the list model, then the sorting, then the grouping.
    // Sorted by code they stand as e, c, b, d, a, which is the order the groups have to keep
    // inside.
    void SetUp() override {
        fFiles.Rows = {file(u"MUH"_s, u"2018/02-2018/02"_s, u"a"_s), file(u"KDV1"_s, u"2018/01-2018/03"_s, u"b"_s),
                       file(u"DAMGA"_s, u"2018/02-2018/02"_s, u"c"_s), file(u"KDV2"_s, u"2018/01-2018/03"_s, u"d"_s),
                       file(u"ÇEVRE"_s, u"2017/12-2017/12"_s, u"e"_s)};
        fSort.setSourceModel(&fRows);
        fSort.sort(FileManagerRowsModel::Beyanname);
        fGroups.setSourceModel(&fSort);
    }

    // Each row as the grid shows it: a group row's caption, or the file's path.
    QStringList shown() const {
        QStringList rows;
        for (int row = 0; row < fGroups.rowCount(); ++row)
            rows << (fGroups.IsGroupRow(row) ? fGroups.index(row, 0).data().toString()
                                             : fGroups.index(row, FileManagerRowsModel::DosyaAdi).data().toString());
        return rows;
    }
    // Goes back through both proxies to the row's position in fFiles. A group row has no source
    // index, which gives -1.
    int fileOf(int Row) const {
        const QModelIndex sorted = fGroups.mapToSource(fGroups.index(Row, 1));
        return sorted.isValid() ? fSort.mapToSource(sorted).row() : -1;
    }

    // The declaration order matters: fRows works on fFiles by reference, and each proxy is
    // destroyed before the model it reads from.
    TSenderFileList fFiles;
    FileManagerRowsModel fRows{fFiles};
    FileManagerSortModel fSort;
    FileManagerGroupModel fGroups;
};

TEST_F(FileManagerGroupsTest, WithoutAGroupColumnTheRowsPassThrough) {
    // Turkish order: Ç after C, before D.
    EXPECT_EQ(shown(), (QStringList{u"e"_s, u"c"_s, u"b"_s, u"d"_s, u"a"_s}));
    for (int row = 0; row < fGroups.rowCount(); ++row)
        EXPECT_FALSE(fGroups.IsGroupRow(row));
}

TEST_F(FileManagerGroupsTest, GroupsByPeriodWithTheCaptionFirstAndTheListOrderInside) {
    fGroups.SetGroupColumn(FileManagerRowsModel::Donem);
    EXPECT_EQ(shown(), (QStringList{u"Dönem : Aralık/2017 - Aralık/2017"_s, u"e"_s,
                                    u"Dönem : Ocak/2018 - Mart/2018"_s, u"b"_s, u"d"_s,
                                    u"Dönem : Şubat/2018 - Şubat/2018"_s, u"c"_s, u"a"_s}));
    // GroupEnd gives the row after the group's last one. The caption in row 2 has b and d in rows
    // 3 and 4, so its end is 5; the last group ends at 8, the row count.
    EXPECT_EQ(fGroups.GroupEnd(2), 5);
    EXPECT_EQ(fGroups.GroupEnd(5), 8);
    // A group row is no file: it cannot be chosen or ticked.
    EXPECT_EQ(fileOf(0), -1);
    EXPECT_EQ(fGroups.flags(fGroups.index(0, FileManagerRowsModel::Secim)), Qt::ItemIsEnabled);
    EXPECT_FALSE(fGroups.index(0, FileManagerRowsModel::Secim).data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(fFiles.Rows.at(fileOf(3)).DosyaAdi, u"b");
    // The way forward: "a" is first in the file list, last after sorting, and in row 7 once three
    // captions are counted.
    EXPECT_EQ(fGroups.mapFromSource(fSort.mapFromSource(fRows.index(0, 1))).row(), 7);

    fGroups.SetGroupColumn(-1);
    EXPECT_EQ(shown(), (QStringList{u"e"_s, u"c"_s, u"b"_s, u"d"_s, u"a"_s}));
}

TEST_F(FileManagerGroupsTest, SortingAndTickingKeepTheGroupsAndTheCurrentFile) {
    fGroups.SetGroupColumn(FileManagerRowsModel::Donem);
    // A persistent index follows its file only if the models announce their moves properly.
    // Descending order swaps b and d within their group, so "d" goes from row 4 to row 3, while
    // the groups themselves stay in ascending order.
    const QPersistentModelIndex current = fGroups.index(4, FileManagerRowsModel::Beyanname); // "d"
    fSort.sort(FileManagerRowsModel::Beyanname, Qt::DescendingOrder);
    EXPECT_EQ(shown(), (QStringList{u"Dönem : Aralık/2017 - Aralık/2017"_s, u"e"_s,
                                    u"Dönem : Ocak/2018 - Mart/2018"_s, u"d"_s, u"b"_s,
                                    u"Dönem : Şubat/2018 - Şubat/2018"_s, u"a"_s, u"c"_s}));
    EXPECT_EQ(current.row(), 3);

    EXPECT_TRUE(fGroups.setData(fGroups.index(3, FileManagerRowsModel::Secim), Qt::Checked, Qt::CheckStateRole));
    // The tick has to reach the file list itself. "d" is at index 3 there too, which merely
    // coincides with its grid row.
    EXPECT_TRUE(fFiles.Rows.at(3).Secim);
    EXPECT_EQ(fGroups.index(3, FileManagerRowsModel::Secim).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(current.row(), 3);
}

TEST_F(FileManagerGroupsTest, ANewListIsGroupedAgain) {
    fGroups.SetGroupColumn(FileManagerRowsModel::Beyanname);
    // The list is replaced between BeginChange and EndChange, so that the proxies drop their old
    // mapping and group afresh. Two rows with the same code share one caption.
    fRows.BeginChange();
    fFiles.Rows = {file(u"KDV1"_s, u"2018/01-2018/03"_s, u"x"_s), file(u"KDV1"_s, u"2018/04-2018/06"_s, u"y"_s)};
    fRows.EndChange();
    EXPECT_EQ(shown(), (QStringList{u"Beyanname : KDV1"_s, u"x"_s, u"y"_s}));
    fRows.BeginChange();
    fFiles.Rows.clear();
    fRows.EndChange();
    // With no files left, no caption may remain either.
    EXPECT_EQ(fGroups.rowCount(), 0);
}

} // namespace
} // namespace telvaran
