/*
 * Runs the mail account and accountant dialogs without a user. The fixture replaces the hook that
 * runs modal windows, so a window opened by the code is shown, passed to the callback set for its
 * class, and rejected if it is still visible afterwards. Callbacks work on the widgets themselves
 * with keys, clicks and grid signals, and since a click can open a further modal window, the hook
 * may be entered again from inside a callback. A test therefore fills the stores and sets its
 * callbacks first, then calls the entry function, and checks the returned values and the data sets
 * in fStores once that function is back.
 */
#include "DialogFixture.h"
#include "core/CoreHooks.h"
#include "mail/ui/DialogTelvaranAccountantEdit.h"
#include "mail/ui/DialogTelvaranAccountantManager.h"
#include "mail/ui/DialogTelvaranEMailEdit.h"
#include "mail/ui/DialogTelvaranEMailManager.h"
#include "mail/ui/MailDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

// Sends one key press per UTF-16 unit straight to the widget, so neither focus nor a running event
// loop is needed. The character travels in the event's text while the key code stays Key_unknown,
// which lets letters such as "ş" be typed without a matching key code. Text is inserted at the
// widget's cursor and does not replace what is there unless it is selected.
void typeKeys(QWidget* widget, const QString& typed) {
    for (const QChar ch : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

// Captions come in the model's column order, which differs from the order on screen if header
// sections have been moved.
QStringList visibleCaptions(QTableView* grid) {
    QStringList captions;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        if (!grid->isColumnHidden(column))
            captions << grid->model()->headerData(column, Qt::Horizontal).toString();
    return captions;
}

// Every modal window of the test goes to the handler of its class, shown as in the program.
class ManagerDialogsTest : public test::DialogFixture {
protected:
    void SetUp() override {
        // Windows nest: a button clicked in a callback can open a second window, which passes
        // through this same function and finishes before the click returns.
        Hooks().RunModal = [this](QDialog& window) {
            window.show();
            // Counted before the callback runs and whether or not one is set, so nested windows
            // and windows without a callback are included.
            ++fShown;
            // Each test of the class also asks for its callback, so a window whose callback is not
            // set matches no branch and is simply rejected below.
            if (auto* manager = dynamic_cast<TDialogTelvaranEMailManager*>(&window); manager && onMailManager)
                onMailManager(*manager);
            else if (auto* editor = dynamic_cast<TDialogTelvaranEMailEdit*>(&window); editor && onMailEditor)
                onMailEditor(*editor);
            else if (auto* accountants = dynamic_cast<TDialogTelvaranAccountantManager*>(&window);
                     accountants && onAccountantManager)
                onAccountantManager(*accountants);
            else if (auto* accountant = dynamic_cast<TDialogTelvaranAccountantEdit*>(&window);
                     accountant && onAccountantEditor)
                onAccountantEditor(*accountant);
            // A callback may have closed the window itself, through OK or a double click.
            // Rejecting it again would overwrite the accepted result with a rejected one.
            if (window.isVisible())
                window.reject();
        };
    }
    // The function stored in the hook captures this fixture, so it must not remain there after the
    // fixture is destroyed.
    void TearDown() override { Hooks().RunModal = nullptr; }

    // Empty until a test sets them, and looked up when a window is shown, so they have to be in
    // place before the entry function is called.
    std::function<void(TDialogTelvaranEMailManager&)> onMailManager;
    std::function<void(TDialogTelvaranEMailEdit&)> onMailEditor;
    std::function<void(TDialogTelvaranAccountantManager&)> onAccountantManager;
    std::function<void(TDialogTelvaranAccountantEdit&)> onAccountantEditor;
    int fShown = 0;
};

TEST_F(ManagerDialogsTest, MailManagerButtonsFollowTheRecordsAndNewAddsOne) {
    onMailEditor = [](TDialogTelvaranEMailEdit& editor) {
        typeKeys(editor.cxTextEditHesapAdi, u"iş"_s);
        typeKeys(editor.cxTextEditAdSoyAd, u"ali veli"_s);
        typeKeys(editor.cxTextEditKurulus, u"deniz"_s);
        typeKeys(editor.cxTextEditEPostaAdr, u"ali@deniz.example"_s);
        typeKeys(editor.cxTextEditParola, u"gizli"_s);
        editor.OkButton()->click();
    };
    onMailManager = [](TDialogTelvaranEMailManager& manager) {
        EXPECT_TRUE(manager.ButtonNew->isEnabled());
        EXPECT_FALSE(manager.ButtonEdit->isEnabled());
        EXPECT_FALSE(manager.ButtonDelete->isEnabled());
        EXPECT_EQ(manager.cxLabelRecordCount->text(), u"Kayıt Sayısı: 0"_s);
        // The click returns only after the editor has been shown, filled in and accepted by
        // onMailEditor, so the new row can be checked on the next line.
        manager.ButtonNew->click();
        EXPECT_EQ(manager.cxGrid->model()->rowCount(), 1);
        EXPECT_TRUE(manager.ButtonEdit->isEnabled());
        EXPECT_TRUE(manager.ButtonDelete->isEnabled());
        EXPECT_EQ(manager.cxLabelRecordCount->text(), u"Kayıt Sayısı: 1"_s);
        EXPECT_EQ(visibleCaptions(manager.cxGrid), QStringList({u"Hesap Adı"_s, u"VarSayılan"_s}));
        // Goes through all model columns, hidden ones included, because hiding a column in the
        // view does not remove its text from the model.
        for (int column = 0; column < manager.cxGrid->model()->columnCount(); ++column)
            EXPECT_FALSE(manager.cxGrid->model()->index(0, column).data().toString().contains(u"gizli"_s));
        manager.OkButton()->click();
    };
    OpenEMailManager(u"100"_s, false, fStores);
    // One manager and the one editor opened from it by the New button.
    EXPECT_EQ(fShown, 2);
    EXPECT_FALSE(fStores.ClientDataSetEMails.Active()); // own store: saved and closed
    // The set was closed above, so it has to be opened again before its records can be read.
    fStores.ClientDataSetEMailsOpen(u"100"_s);
    EXPECT_EQ(column(fStores.ClientDataSetEMails, "HesapAdi"), QStringList{u"iş"_s});
}

// With the grid sorted by name descending, a deleted default passes to the first row shown.
TEST_F(ManagerDialogsTest, DeleteFollowsTheGridsOrder) {
    fStores.ClientDataSetEMailsOpen(u"100"_s);
    addAccount(u"b"_s, true);
    addAccount(u"a"_s);
    addAccount(u"c"_s);
    fPresenter.Answer = TTaskButton::tbYes;
    onMailManager = [](TDialogTelvaranEMailManager& manager) {
        // Descending order shows c, b, a, so row 1 is "b", the default account. Deleting it leaves
        // c, a, and "c" on the first row becomes the default. The store keeps a before c, so
        // following the store's order would have chosen "a" instead; the flags expected below,
        // false for a and true for c, tell the two apart.
        manager.cxGrid->sortByColumn(0, Qt::DescendingOrder);
        manager.cxGrid->setCurrentIndex(manager.cxGrid->model()->index(1, 0)); // "b"
        manager.ButtonDelete->click();
        EXPECT_EQ(manager.cxGrid->model()->rowCount(), 2);
    };
    OpenEMailManager(u"100"_s, true, fStores);
    EXPECT_TRUE(fStores.ClientDataSetEMails.Active()); // the caller's store stays open
    EXPECT_EQ(column(fStores.ClientDataSetEMails, "HesapAdi"), QStringList({u"a"_s, u"c"_s}));
    EXPECT_EQ(column(fStores.ClientDataSetEMails, "VarSayilan"), QStringList({u"false"_s, u"true"_s}));
}

TEST_F(ManagerDialogsTest, DoubleClickChoosesTheAccountant) {
    fStores.ClientDataSetAccountantsOpen();
    // Inserted with the higher code first, while the grid is expected to show "100" on row 0 and
    // "200" on row 1.
    fStores.ClientDataSetAccountantsInsert(u"200"_s, u"p200"_s, u"s200"_s, {}, {});
    fStores.ClientDataSetAccountantsInsert(u"100"_s, u"p100"_s, u"s100"_s, {}, {});
    onAccountantManager = [this](TDialogTelvaranAccountantManager& manager) {
        EXPECT_TRUE(manager.ButtonSelect->isEnabled());
        // Shown by code, on the incoming accountant.
        EXPECT_EQ(manager.cxGrid->currentIndex().row(), 1);
        EXPECT_EQ(manager.cxGrid->model()->index(0, 1).data().toString(), u"100"_s);
        // A second request while it is open only brings it forward.
        QString code, p1, p2;
        // Called while the outer SelectAccountant is still running. It must return false without a
        // new window, which the count of 1 at the end confirms. It gets its own strings, so the
        // outer call's results are not touched.
        EXPECT_FALSE(SelectAccountant(code, p1, p2, fStores));
        const QModelIndex first = manager.cxGrid->model()->index(0, 1);
        manager.cxGrid->setCurrentIndex(first);
        // The signal is emitted directly in place of a mouse event. The slot closes the window
        // before emit returns, so the hook finds it hidden and leaves its result alone.
        emit manager.cxGrid->doubleClicked(first);
        EXPECT_FALSE(manager.isVisible());
    };
    // The code works both ways: "200" going in picks the row that is current at the start, and
    // "100" coming out is the row chosen.
    QString code = u"200"_s, p1, p2;
    EXPECT_TRUE(SelectAccountant(code, p1, p2, fStores));
    EXPECT_EQ(fShown, 1);
    EXPECT_EQ(QStringList({code, p1, p2}), QStringList({u"100"_s, u"p100"_s, u"s100"_s}));
    // The set ends up closed although the test had opened it, unlike the mail manager called with
    // true, which leaves the caller's set open.
    EXPECT_FALSE(fStores.ClientDataSetAccountants.Active());
}

TEST_F(ManagerDialogsTest, EmptyAccountantStoreOffersOnlyNew) {
    fStores.ClientDataSetAccountantsOpen();
    onAccountantManager = [](TDialogTelvaranAccountantManager& manager) {
        EXPECT_TRUE(manager.ButtonNew->isEnabled());
        for (QPushButton* button : {manager.ButtonSelect, manager.ButtonEdit, manager.ButtonDelete})
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        // An invalid index stands for a double click that hits no row, and it must not accept the
        // window.
        emit manager.cxGrid->doubleClicked(QModelIndex());
        EXPECT_TRUE(manager.isVisible());
    };
    // The strings start with text so that the check below can tell cleared from untouched: a
    // selection that returns false empties all three, the incoming code included.
    QString code = u"100"_s, p1 = u"x"_s, p2 = u"y"_s;
    EXPECT_FALSE(SelectAccountant(code, p1, p2, fStores));
    EXPECT_EQ(QStringList({code, p1, p2}), QStringList({QString(), QString(), QString()}));
}

// The accountant editor's "&E-Posta..." manages the mail accounts of the code it was opened with,
// opening and closing that store itself.
TEST_F(ManagerDialogsTest, AccountantEditorOpensTheMailManagerOfItsCode) {
    fStores.ClientDataSetAccountantsOpen();
    fStores.ClientDataSetAccountantsInsert(u"100"_s, u"p"_s, u"s"_s, {}, {});
    fPresenter.Answer = TTaskButton::tbNo; // the changed code is not kept
    QString storeFile;
    // The file name is taken while the manager is open, since the set is closed again by the time
    // the editor returns. With nothing else to do here, the hook rejects the manager and control
    // goes back to the editor's click.
    onMailManager = [&](TDialogTelvaranEMailManager&) { storeFile = fStores.ClientDataSetEMails.FileName(); };
    onAccountantEditor = [](TDialogTelvaranAccountantEdit& editor) {
        typeKeys(editor.cxTextEditKullaniciKodu, u"9"_s); // the code being edited does not count
        editor.ButtonEMail->click();
    };
    OpenAccountantEditor(true, u"100"_s, fStores);
    // Both sides are compared as absolute paths, so a relative store path does not cause a false
    // mismatch.
    EXPECT_EQ(storeFile, QFileInfo(fStores.EMailStoreFile(u"100"_s)).absoluteFilePath());
    EXPECT_FALSE(fStores.ClientDataSetEMails.Active());
}

} // namespace
} // namespace telvaran
