/*
 * Checks what the manager grids show of a store and what they let a user change. StoreGridModel is
 * laid over a live data set with a list of columns, and the tests read cells by row, column and
 * role, then look at the data set itself to see whether a tick arrived there. Passwords must not
 * reach a cell, and the default column can be seen but not ticked.
 */
#include "mail/StoreGridModel.h"

#include "StoreFixture.h"

namespace telvaran {
namespace {

class StoreGridModelTest : public test::StoreFixture {
protected:
    void SetUp() override {
        fStores.ClientDataSetEMailsOpen(QStringLiteral("K"));
        auto& mails = fStores.ClientDataSetEMails;
        // iş is added to an empty store and so becomes the default, while ev does not. The tests
        // on ticks count on this order.
        for (const char* name : {"iş", "ev"}) {
            mails.Append();
            mails.SetValue(QStringLiteral("HesapAdi"), QString::fromUtf8(name));
            mails.SetValue(QStringLiteral("Parola"), QStringLiteral("çokgizli"));
            mails.SetValue(QStringLiteral("BaglantiTuru"), 3);
            mails.Post();
        }
    }
};

// Whatever columns a window asks for, no cell in any role carries a password.
TEST_F(StoreGridModelTest, NoPasswordInAnyCell) {
    std::vector<TGridColumn> asked = EMailManagerColumns();
    asked.push_back({QStringLiteral("Parola"), QStringLiteral("Parola")});
    StoreGridModel model(fStores.ClientDataSetEMails, asked);
    // Exactly one column is missing from those asked for: the password is dropped, and the
    // manager's own columns all stay.
    ASSERT_EQ(model.columnCount(), static_cast<int>(asked.size()) - 1);
    ASSERT_EQ(model.rowCount(), 2);
    // The search is for a part of the stored password, so a cell showing only a piece of it such
    // as "gizli" fails too. The row count asserted above keeps these loops from passing over an
    // empty grid.
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole),
                             int(Qt::CheckStateRole), int(StoreGridModel::RoleRecId)})
                EXPECT_FALSE(model.index(row, column).data(role).toString().contains(QStringLiteral("gizli")))
                    << row << "," << column;

    // The accountant store has not been opened here; the column list can be checked without any
    // records.
    StoreGridModel accountants(fStores.ClientDataSetAccountants, AccountantManagerColumns());
    for (const TGridColumn& column : accountants.Columns())
        EXPECT_FALSE(column.Field == QStringLiteral("Parola") || column.Field == QStringLiteral("Sifre"));
}

TEST_F(StoreGridModelTest, CellsShowTextsTicksAndRecordNumbers) {
    // The cells are addressed by position, so a change in the order of EMailManagerColumns has to
    // be followed here.
    StoreGridModel model(fStores.ClientDataSetEMails, EMailManagerColumns());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Hesap Adı"));
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("ev"));
    EXPECT_EQ(model.index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.index(1, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("Diğer"));
    EXPECT_EQ(model.index(0, 10).data().toString(),
              QStringLiteral("UseExplicitTLS: Açık Güvenli Bağlantı Kullan"));
    // Rows count from 0 and record numbers from 1, so row 1 is record 2.
    EXPECT_EQ(model.index(1, 0).data(StoreGridModel::RoleRecId).toInt(), 2);
}

// A tick is posted at once, so closing the store saves it.
TEST_F(StoreGridModelTest, TickIsPostedAtOnce) {
    fStores.ClientDataSetAccountantsOpen();
    fStores.ClientDataSetAccountantsInsert(QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("s"), {},
                                           {});
    StoreGridModel model(fStores.ClientDataSetAccountants, AccountantManagerColumns());
    ASSERT_TRUE(model.index(0, 0).flags() & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(fStores.ClientDataSetAccountants.State(), TDataSetState::Browse);
    // Opening the store again saves it and reads it back, so the tick checked next has been
    // through the file.
    fStores.ClientDataSetAccountantsOpen();
    EXPECT_TRUE(fStores.ClientDataSetAccountants.AsBoolean(QStringLiteral("Secim")));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("2"), Qt::EditRole));
}

// A tick on the default column would make a second default behind the default rules' back.
TEST_F(StoreGridModelTest, DefaultCannotBeTickedInTheGrid) {
    StoreGridModel model(fStores.ClientDataSetEMails, EMailManagerColumns());
    // Makes sure that column 1 is the default column, as otherwise the refusals below could come
    // from some other read-only column.
    ASSERT_EQ(model.Columns()[1].Field, QStringLiteral("VarSayilan"));
    EXPECT_FALSE(model.index(1, 1).flags() & Qt::ItemIsUserCheckable);
    // setData can be called without a look at the flags, so it has to refuse the tick by itself as
    // well.
    EXPECT_FALSE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(fStores.ClientDataSetEMails.ValueAt(1, QStringLiteral("VarSayilan")).toBool());
}

} // namespace
} // namespace telvaran
