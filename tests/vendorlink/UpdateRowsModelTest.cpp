/*
 * Checks the table model that offers updates: what its columns show, which edits it accepts, how
 * notes find their row and how progress is reported. The fixture loads two rows and three notes
 * before each test, and some tests replace them through SetRows. Reads and edits go through index,
 * data and setData as a view's would, while Rows gives the result that the download receives.
 */
#include "vendorlink/UpdateRowsModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

// The size is derived from the checksum, so a single number makes both recognisable later: 3 gives
// an AppSize of 30. Description and target fall back to values built from the code.
UpdateRow offered(const QString& code, int64_t crc, bool selected, QString description = {},
                  QString target = {}) {
    UpdateRow row;
    row.AppName = code;
    row.CRC = crc;
    row.AppSize = crc * 10;
    row.Selected = selected;
    row.AppDescription = description.isEmpty() ? code : description;
    row.AppTarget = target.isEmpty() ? u"C:\\Zent\\"_s + code : target;
    return row;
}

// Two offered modules: Hbr with two notes, Bil with none of its own; one note belongs to neither.
class UpdateRowsModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The number in a note is compared with a row's CRC: 2 belongs to Hbr, 8 would belong to
        // Bil, and 5 matches neither row.
        model.SetRows({offered(u"Hbr"_s, 2, true), offered(u"Bil"_s, 8, false)},
                      {{2, u"Haber penceresi yenilendi"_s}, {5, u"Başka paket"_s}, {2, u"Hata düzeltmeleri"_s}});
    }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const {
        return model.index(row, column).data(role);
    }
    UpdateRowsModel model;
};

TEST_F(UpdateRowsModelTest, ShowsTheOfferAndNothingDownloadedYet) {
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(cell(0, UpdateRowsModel::ColSelected, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(1, UpdateRowsModel::ColSelected, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(cell(1, UpdateRowsModel::ColSelected, UpdateRowsModel::RoleCode).toString(), u"Bil"_s);
    EXPECT_FALSE(cell(0, UpdateRowsModel::ColSelected).isValid()) << "the choice column shows only its box";
    // This column shows AppDescription; it equals the code here only because offered falls back to
    // it.
    EXPECT_EQ(cell(0, UpdateRowsModel::ColDescription).toString(), u"Hbr"_s);
    EXPECT_EQ(cell(0, UpdateRowsModel::ColTarget).toString(), u"C:\\Zent\\Hbr"_s);
    EXPECT_EQ(cell(0, UpdateRowsModel::ColProgress).toString(), u"0"_s);
    EXPECT_TRUE(model.flags(model.index(0, UpdateRowsModel::ColSelected)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, UpdateRowsModel::ColDescription)) &
                 (Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, (QStringList{QString(), u"Uygulama"_s, u"Hedef"_s, u"Durum"_s}));
}

// The download gets the rows as the grid holds them: texts cut to the grid's fields, checksum and
// size kept, the user's choices taken over.
TEST_F(UpdateRowsModelTest, TheDownloadGetsTheRowsAsChosen) {
    // Both texts are longer than their fields: 150 characters are cut to 100 and 450 to 400. The
    // progress of 40 must not survive either, since SetRows starts rows at 0.
    UpdateRow progressed = offered(u"Uzn"_s, 3, false, QString(150, u'a'), QString(450, u'b'));
    progressed.Progress = 40;
    model.SetRows({offered(u"Hbr"_s, 2, true), progressed}, {});
    // Only a check state on the choice column is accepted. Row 1 starts unselected, so once row 0
    // is cleared, AnySelected would still be true if one of the two refused edits had ticked row
    // 1.
    EXPECT_FALSE(model.setData(model.index(1, UpdateRowsModel::ColDescription), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.index(1, UpdateRowsModel::ColSelected), u"x"_s, Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, UpdateRowsModel::ColSelected), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(model.AnySelected());
    // The spy is created after the earlier edits, so its count of 1 belongs to the next setData
    // alone.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(1, UpdateRowsModel::ColSelected), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(model.AnySelected());

    const std::vector<UpdateRow>& rows = model.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].Selected);
    EXPECT_TRUE(rows[1].Selected);
    EXPECT_EQ(rows[1].AppName, u"Uzn"_s);
    EXPECT_EQ(rows[1].AppDescription, QString(100, u'a'));
    EXPECT_EQ(rows[1].AppTarget, QString(400, u'b'));
    EXPECT_EQ(rows[1].CRC, 3);
    EXPECT_EQ(rows[1].AppSize, 30);
    EXPECT_EQ(rows[1].Progress, 0);
}

TEST_F(UpdateRowsModelTest, NotesFollowTheRowsPackage) {
    // Both notes numbered 2 appear in the order given, without the 5 that stands between them.
    EXPECT_EQ(model.Notes(0), (QStringList{u"Haber penceresi yenilendi"_s, u"Hata düzeltmeleri"_s}));
    EXPECT_TRUE(model.Notes(1).isEmpty());
    // Row numbers outside the model, here -1 and 2 with two rows, give an empty list.
    EXPECT_TRUE(model.Notes(-1).isEmpty());
    EXPECT_TRUE(model.Notes(2).isEmpty());
    // A new SetRows replaces the notes as well, and cuts a note of 250 characters to 200.
    model.SetRows({offered(u"Hbr"_s, 2, true)}, {{2, QString(250, u'n')}});
    EXPECT_EQ(model.Notes(0), QStringList{QString(200, u'n')});
}

TEST_F(UpdateRowsModelTest, ProgressReachesItsCellOnly) {
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SetProgress(1, 100);
    // With two rows, 2 is the first number past the end. It and -1 are ignored without a signal,
    // which is why the spy still counts one below.
    model.SetProgress(2, 50);
    model.SetProgress(-1, 50);
    EXPECT_EQ(cell(0, UpdateRowsModel::ColProgress).toString(), u"0"_s);
    EXPECT_EQ(cell(1, UpdateRowsModel::ColProgress).toString(), u"100"_s);
    ASSERT_EQ(changed.size(), 1);
    // The signal's first two arguments are the top left and bottom right of the changed area; both
    // being the same index means that a single cell is redrawn.
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, UpdateRowsModel::ColProgress));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(1, UpdateRowsModel::ColProgress));
}

} // namespace
} // namespace telvaran
