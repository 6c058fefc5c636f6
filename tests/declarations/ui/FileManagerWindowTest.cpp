// The file manager's window over a generated store: opened by the e-declaration command with its
// keys, the keys that run the actions, the accountant it needs, and a search that keeps the window
// alive and can be closed.
#include "FileManagerFixture.h"

#include "core/CoreHooks.h"
#include "core/Identity.h"
#include "declarations/DeclarationsTexts.h"
#include "declarations/GibCommand.h"
#include "declarations/ui/DialogTelvaranFileManager.h"
#include "framework/StringConversions.h"
#include "mail/ui/DialogTelvaranAccountantManager.h"
#include "platform/IniFile.h"
#include "support/qt/DispatcherFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

// Shortcuts reach the active window only.
void activate(QWidget* Window) {
    Window->show();
    Window->activateWindow();
    // Waits in the event loop until the window system reports the window active; keys sent earlier
    // could miss their shortcuts.
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window));
}

// Reads what the grid shows rather than the model behind it. The names are cut from the full paths
// and sorted, so callers can compare them whatever the row order.
QStringList namesShown(TDialogTelvaranFileManager& Window) {
    QStringList names;
    const QAbstractItemModel* view = Window.cxGridDBTableView1->model();
    for (int row = 0; row < view->rowCount(); ++row)
        names << QFileInfo(view->index(row, FileManagerRowsModel::DosyaAdi).data().toString()).fileName();
    names.sort();
    return names;
}

// Opens the window the way the program does: through a command file that reaches the registered
// handler, or through the tray's OpenWindow hook. The store lies inside the fixture's own folder,
// and put() places files there with a chosen date.
class FileManagerCommandTest : public test::DispatcherFixture {
protected:
    void SetUp() override {
        // The base goes first, because it provides fModule, which InstallFileManager needs.
        DispatcherFixture::SetUp();
        RegisterCommandHandler(u"CmdGIBEBeyanname"_s, [](CommandContext& context) { CmdGIBEBeyanname(context); });
        fRegistered << u"CmdGIBEBeyanname"_s;
        InstallFileManager(*fModule);
    }
    void TearDown() override {
        // The hook is emptied before the base takes down the module it was installed for.
        GibFileManagerHook() = {};
        DispatcherFixture::TearDown();
    }
    std::filesystem::path store() const { return fDir / "C/Zent_Beyannameler"; }
    void put(const std::string& Relative, const QDateTime& Written) const {
        const std::filesystem::path path = store() / Relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. That has to happen before the times are set, or the late write would replace
        // them.
        std::ofstream(path) << "%PDF";
        // The first entry is the access time and the second the modification time; both get the
        // same whole second.
        const struct timespec times[2] = {{Written.toSecsSinceEpoch(), 0}, {Written.toSecsSinceEpoch(), 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    std::string iniFile() const { return str(Identity::nativePath(fModule->identity().GetTelvaranIniFileName())); }
};

TEST_F(FileManagerCommandTest, OperationEightOpensThePreFilledWindowAndAltF2SearchesWithItsFilters) {
    // The store was put aside once already.
    IniFile ini(iniFile());
    ini.writeString("RunOnce", "Zent_Beyannameler_ReNamed", "1");
    // The command reads the settings from disk, so the flag counts only once it is saved.
    ASSERT_TRUE(ini.save());
    // The search runs from 15 March to 20 April for taxpayer 1111111111. The files of 10 and 16
    // April match, the one of 21 April is a day late, and the fourth belongs to another taxpayer,
    // which leaves two.
    put("U1/1111111111/2018/KDV1_1111111111_032018-032018-B.PDF", test::Noon(2018, 4, 10));
    put("U1/1111111111/2018/KDV2_1111111111_032018-032018-B.PDF", test::Noon(2018, 4, 16));
    put("U1/1111111111/2018/MUH_1111111111_032018-032018-B.PDF", test::Noon(2018, 4, 21));
    put("U1/2222222222/2018/KDV1_2222222222_032018-032018-B.PDF", test::Noon(2018, 4, 10));
    // Islem=8 opens the window, and the remaining keys fill its filters. Tarih=1 selects the
    // upload date range, and Indir=0 the entry "Beyannameler".
    commandFile("[GIBEBeyanname]\r\nIslem=8\r\nKullaniciKodu=U1\r\nParola=p\r\nSifre=s\r\nVergiNo=1111111111\r\n"
                "Tarih=1\r\nBaslangicGun=15\r\nBaslangicAy=3\r\nBaslangicYil=2018\r\nBitisGun=20\r\nBitisAy=4\r\n"
                "BitisYil=2018\r\nIndir=0\r\n");
    int shown = 0;
    // Stands in for the modal loop: the checks run while the command believes the window is open,
    // and returning from here ends the dialog.
    Hooks().RunModal = [&](QDialog& Dialog) {
        auto* window = qobject_cast<TDialogTelvaranFileManager*>(&Dialog);
        ASSERT_NE(window, nullptr);
        ++shown;
        activate(window);
        // One at a time: the tray item brings this one forward instead of opening another.
        EXPECT_TRUE(Hooks().IsWindowOpen(TrayItem::TrayFileManager));
        // The request counts as handled, yet the counter stays at 1 because no second dialog was
        // run.
        EXPECT_TRUE(Hooks().OpenWindow(TrayItem::TrayFileManager));
        EXPECT_EQ(shown, 1);
        // A window of its own in the task bar.
        EXPECT_EQ(window->parentWidget(), nullptr);
        EXPECT_TRUE(window->isWindow());
        EXPECT_EQ(window->cxButtonEditMaliMusavir->text(), u"U1");
        EXPECT_EQ(window->cxMaskEditVergiNo->text(), u"1111111111");
        // The tax number was filled in by the command, and that alone must lock the identity
        // number, just as typing does.
        EXPECT_FALSE(window->cxMaskEditTCKimlikNo->isEnabled());
        EXPECT_EQ(window->cxComboBoxTarih->currentText(), u"Yükleme Tarih Aralığı");
        EXPECT_EQ(window->cxComboBoxBaslangicGun->currentText(), u"15");
        EXPECT_EQ(window->cxComboBoxBaslangicAy->currentText(), u"Mart");
        EXPECT_EQ(window->cxComboBoxBaslangicYil->currentText(), u"2018");
        EXPECT_EQ(window->cxComboBoxBitisAy->currentText(), u"Nisan");
        EXPECT_TRUE(window->cxComboBoxBitisYil->isEnabled());
        EXPECT_EQ(window->cxComboBoxListeleIndir->currentText(), u"Beyannameler");

        QTest::keyClick(window, Qt::Key_F2, Qt::AltModifier);
        EXPECT_EQ(namesShown(*window), (QStringList{u"KDV1_1111111111_032018-032018-B.PDF"_s,
                                                    u"KDV2_1111111111_032018-032018-B.PDF"_s}));
        EXPECT_EQ(window->FooterDeclarations->text(), u"Kayıt sayısı: 2");
        EXPECT_EQ(window->StatusText->text(), QString());
        EXPECT_TRUE(window->cxGridDBTableView1->currentIndex().isValid());
        const QModelIndex period = window->cxGridDBTableView1->model()->index(0, FileManagerRowsModel::Donem);
        // The period comes from the file name: 032018-032018 reads as March 2018 to March 2018.
        EXPECT_EQ(period.data().toString(), u"Mart/2018 - Mart/2018");
        window->reject();
    };
    run();
    // Without this the test would pass if the window had never opened, since the checks above sit
    // inside the hook.
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(Hooks().IsWindowOpen(TrayItem::TrayFileManager));
    EXPECT_TRUE(balloons().isEmpty()) << balloons().join(u'\n').toStdString();
    EXPECT_FALSE(std::filesystem::exists(store().string() + ".Eski"));
}

TEST_F(FileManagerCommandTest, TheFirstOpeningPutsAnOlderStoreAsideOnce) {
    put("eski/KDV1_1111111111_032018-032018-B.PDF", test::Noon(2018, 4, 10));
    Hooks().RunModal = [](QDialog& Dialog) { Dialog.reject(); };
    ASSERT_TRUE(Hooks().OpenWindow(TrayItem::TrayFileManager));
    // The whole tree moves under the new name, subfolders included, and an empty store takes its
    // place.
    EXPECT_TRUE(std::filesystem::exists(store().string() + ".Eski/eski/KDV1_1111111111_032018-032018-B.PDF"));
    EXPECT_TRUE(std::filesystem::is_directory(store()));
    EXPECT_TRUE(std::filesystem::is_empty(store()));
    EXPECT_EQ(IniFile(iniFile()).readString("RunOnce", "Zent_Beyannameler_ReNamed"), "1");

    // Never again, whatever the store holds now.
    put("U1/KDV1_1111111111_032018-032018-B.PDF", test::Noon(2018, 4, 10));
    // The first copy is removed so that a second renaming would show up as a new .Eski folder.
    std::filesystem::remove_all(store().string() + ".Eski");
    ASSERT_TRUE(Hooks().OpenWindow(TrayItem::TrayFileManager));
    EXPECT_TRUE(std::filesystem::exists(store() / "U1/KDV1_1111111111_032018-032018-B.PDF"));
    EXPECT_FALSE(std::filesystem::exists(store().string() + ".Eski"));
}

class FileManagerWindowTest : public test::FileManagerFixture {
protected:
    // Hooks set by a test capture its local variables, so they must not outlive it.
    void TearDown() override { Hooks() = CoreHooks(); }

    std::unique_ptr<TDialogTelvaranFileManager> open(const TFileManagerArgs& Args) {
        auto window = std::make_unique<TDialogTelvaranFileManager>(fStores, storeRoot(), Args);
        // The unique_ptr owns the window; deleting itself on close as well would free it twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        activate(window.get());
        return window;
    }
    static TFileManagerArgs accountant() { return {.UserCode = u"U1"_s, .PassWord1 = u"a"_s, .PassWord2 = u"b"_s}; }
};

TEST_F(FileManagerWindowTest, AltF2WithoutAnAccountantWarnsAndOffersTheAccountantsInsteadOfSearching) {
    // The store holds a file that a search would find, so the empty grid at the end shows that no
    // search ran.
    putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s);
    QStringList modal;
    // Notes the class of the dialog that was asked for and cancels it, so the window still has no
    // accountant afterwards.
    Hooks().RunModal = [&](QDialog& Dialog) {
        modal << QString::fromLatin1(Dialog.metaObject()->className());
        Dialog.reject();
    };
    auto window = open({});
    EXPECT_EQ(window->cxButtonEditMaliMusavir->text(), QString());
    QTest::keyClick(window.get(), Qt::Key_F2, Qt::AltModifier);
    EXPECT_EQ(fPresenter.Titles(), QStringList{text(declarations_texts::SelectAccountantFirst)});
    EXPECT_EQ(modal, QStringList{u"telvaran::TDialogTelvaranAccountantManager"_s});
    EXPECT_EQ(window->cxGridDBTableView1->model()->rowCount(), 0);
    EXPECT_EQ(window->FooterDeclarations->text(), u"Kayıt sayısı: 0");
}

TEST_F(FileManagerWindowTest, KeysAndDoubleClicksRunTheirActions) {
    addFirm(u"1111111111"_s, u"Bir"_s);
    putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s);
    auto window = open(accountant());
    window->GridReQueryExecute();
    // The double click below needs a real row to land on.
    ASSERT_EQ(window->cxGridDBTableView1->model()->rowCount(), 1);
    // Only the routing of keys and double clicks is checked here; the actions' own effects (dialogs,
    // a program opening the file) have their tests elsewhere and would wait for input here.
    for (TFileManagerAction which : FileManagerActions())
        QObject::disconnect(window->Action(which), &QAction::triggered, window.get(), nullptr);
    struct Case {
        Qt::Key Key;
        TFileManagerAction Action;
    };
    using A = TFileManagerAction;
    const Case cases[] = {{Qt::Key_F3, A::GridOpen},      {Qt::Key_F4, A::GridDelete},
                          {Qt::Key_F5, A::GridPrint},     {Qt::Key_F6, A::GridZIP},
                          {Qt::Key_F7, A::GridDownLoad},  {Qt::Key_F8, A::GridSendEMail},
                          {Qt::Key_F9, A::GridExportToHTML}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ActionName(c.Action).toStdString());
        // The loop above cut the actions' connections to the window only, so a spy still hears the
        // trigger. Exactly one signal per key also rules out a shortcut bound twice.
        QSignalSpy spy(window->Action(c.Action), &QAction::triggered);
        QTest::keyClick(window.get(), c.Key, Qt::AltModifier);
        EXPECT_EQ(spy.count(), 1);
    }
    // F9 without Alt is no action of this window.
    QSignalSpy html(window->Action(A::GridExportToHTML), &QAction::triggered);
    QTest::keyClick(window.get(), Qt::Key_F9);
    EXPECT_EQ(html.count(), 0);

    QSignalSpy opened(window->Action(A::GridOpen), &QAction::triggered);
    QSignalSpy details(window->Action(A::GridDetails), &QAction::triggered);
    const QModelIndex file = window->cxGridDBTableView1->model()->index(0, FileManagerRowsModel::Beyanname);
    // The view's signal is emitted directly, so the test does not depend on where the row is
    // drawn.
    emit window->cxGridDBTableView1->doubleClicked(file);
    EXPECT_EQ(opened.count(), 1);
    window->ShowTab(TFileManagerTab::Taxpayers);
    const QModelIndex firm = window->cxGridDBTableView2->model()->index(0, 1);
    emit window->cxGridDBTableView2->doubleClicked(firm);
    EXPECT_EQ(details.count(), 1);
    // The taxpayer's double click must show the details and leave the count for opening files at
    // 1.
    EXPECT_EQ(opened.count(), 1);
    // Print and send act on declarations only.
    EXPECT_FALSE(window->Action(A::GridPrint)->isEnabled());
    EXPECT_TRUE(window->Action(A::GridReQuery2)->isEnabled());
    // The same action serves both tabs: here it opens the taxpayer's folder, so its hint changes
    // with the tab.
    EXPECT_EQ(window->Action(A::GridOpen)->statusTip(), u"Seçili mükellefin e-beyanname dizinini açar.");
}

TEST_F(FileManagerWindowTest, GroupRowsSpanTheGridFoldOnAClickAndAreNoFile) {
    putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s);
    putDocument(u"KDV2_1111111111_012018-012018-B.PDF"_s);
    putDocument(u"MUH_1111111111_022018-022018-B.PDF"_s);
    auto window = open(accountant());
    for (TFileManagerAction which : FileManagerActions())
        QObject::disconnect(window->Action(which), &QAction::triggered, window.get(), nullptr);
    QTableView* view = window->cxGridDBTableView1;
    auto* groups = qobject_cast<FileManagerGroupModel*>(view->model());
    ASSERT_NE(groups, nullptr);
    groups->SetGroupColumn(FileManagerRowsModel::Donem);
    window->GridReQueryExecute();
    // Three files in two periods give five rows: the January group at 0 with its files at 1 and 2,
    // then the February group at 3 with its file at 4.
    ASSERT_EQ(groups->rowCount(), 5);
    EXPECT_EQ(groups->index(0, 0).data().toString(), u"Dönem : Ocak/2018 - Ocak/2018");
    EXPECT_EQ(groups->index(3, 0).data().toString(), u"Dönem : Şubat/2018 - Şubat/2018");
    // A group row is one cell across all columns; a file row keeps its separate cells.
    EXPECT_EQ(view->columnSpan(0, 0), groups->columnCount());
    EXPECT_EQ(view->columnSpan(1, 0), 1);
    // After a search the cursor stands on the first file, not on its group row.
    EXPECT_EQ(view->currentIndex().row(), 1);

    QSignalSpy opened(window->Action(TFileManagerAction::GridOpen), &QAction::triggered);
    // Row 0 is a group, so a double click on it opens nothing, while row 4 is the MUH file and
    // does.
    emit view->doubleClicked(groups->index(0, FileManagerRowsModel::Beyanname));
    EXPECT_EQ(opened.count(), 0);
    emit view->doubleClicked(groups->index(4, FileManagerRowsModel::Beyanname));
    EXPECT_EQ(opened.count(), 1);

    view->setCurrentIndex(groups->index(4, FileManagerRowsModel::Beyanname));
    // CurrentRow translates the grid's row into a row of the ungrouped list, so its result indexes
    // FilesModel() and not the view.
    const int row = window->CurrentRow(TFileManagerTab::Declarations);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(window->FilesModel()->index(row, FileManagerRowsModel::DosyaAdi).data().toString().contains(u"MUH_"));
    view->setCurrentIndex(groups->index(3, FileManagerRowsModel::Beyanname));
    // A group row has no file behind it and gives -1, which callers have to check before using it
    // as an index.
    EXPECT_EQ(window->CurrentRow(TFileManagerTab::Declarations), -1);

    // Folding hides the group's rows without removing them, so row numbers stay valid: 1 and 2
    // disappear, while 4 in the other group stays visible.
    emit view->clicked(groups->index(0, 0));
    EXPECT_TRUE(view->isRowHidden(1));
    EXPECT_TRUE(view->isRowHidden(2));
    EXPECT_FALSE(view->isRowHidden(4));
    emit view->clicked(groups->index(0, 0));
    EXPECT_FALSE(view->isRowHidden(1));

    // Column -1 turns grouping off. The three files remain, and the wide cell at row 0 must be
    // split again, or it would cover a file's columns.
    groups->SetGroupColumn(-1);
    EXPECT_EQ(groups->rowCount(), 3);
    EXPECT_EQ(view->columnSpan(0, 0), 1);
}

TEST_F(FileManagerWindowTest, TheWindowStaysAliveWhileSearchingAndACloseWaitsForTheSearchToStop) {
    // Two hundred taxpayers with one file each, numbered from 1000000000 upwards, give the search
    // some work to do.
    for (int i = 0; i < 200; ++i)
        putDocument(u"KDV1_%1_012018-012018-B.PDF"_s.arg(1000000000 + i));
    auto window = open(accountant());
    // Something the event loop runs while the store is read.
    bool ranWhileBusy = false, actionsLocked = false, filtersLocked = false;
    // Queued before the search starts. The search runs inside a direct call, so this can fire in
    // time only if the search lets the event loop run.
    QTimer::singleShot(0, window.get(), [&] {
        ranWhileBusy = window->Model().ProcessRunning();
        actionsLocked = !window->Action(TFileManagerAction::GridReQuery)->isEnabled() &&
                        !window->Action(TFileManagerAction::GridSelectAll)->isEnabled();
        filtersLocked = !window->cxComboBoxTarih->isEnabled();
        window->reject(); // the user closes the window meanwhile
        // Closing during the search is remembered rather than carried out, so the window is still
        // visible at this moment.
        EXPECT_TRUE(window->isVisible());
    });
    window->GridReQueryExecute();
    // The flags start as false and are set only in the queued lambda, so this also fails if it ran
    // after the search or not at all.
    EXPECT_TRUE(ranWhileBusy);
    EXPECT_TRUE(actionsLocked);
    EXPECT_TRUE(filtersLocked);
    EXPECT_FALSE(window->Model().ProcessRunning());
    // The call returns once the search has stopped, and the close requested earlier has been
    // completed by then.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    // Closing dropped the list and saved and closed the firm store.
    EXPECT_TRUE(window->Model().Files.Rows.isEmpty());
    EXPECT_FALSE(fStores.ClientDataSetFirms.Active());
}

TEST_F(FileManagerWindowTest, TaxAndIdentityEditsLockEachOtherAndTheDateListsFollowTheirChain) {
    auto window = open(accountant());
    QTest::keyClicks(window->cxMaskEditVergiNo, u"12345x67890"_s);
    // Eleven keys were typed, but the letter is dropped and ten digits remain.
    EXPECT_EQ(window->cxMaskEditVergiNo->text(), u"1234567890");
    EXPECT_FALSE(window->cxMaskEditTCKimlikNo->isEnabled());
    // Emptying one number unlocks the other, so the lock follows the text and is not a choice made
    // once.
    window->cxMaskEditVergiNo->clear();
    EXPECT_TRUE(window->cxMaskEditTCKimlikNo->isEnabled());
    QTest::keyClicks(window->cxMaskEditTCKimlikNo, u"12345678901"_s);
    EXPECT_FALSE(window->cxMaskEditVergiNo->isEnabled());

    EXPECT_FALSE(window->cxComboBoxBaslangicAy->isEnabled());
    // Choosing a kind of date unlocks the day, the day unlocks the month and the month unlocks the
    // year; one step never opens more than the next list.
    window->cxComboBoxTarih->setCurrentIndex(1);
    EXPECT_TRUE(window->cxComboBoxBaslangicGun->isEnabled());
    EXPECT_FALSE(window->cxComboBoxBaslangicAy->isEnabled());
    window->cxComboBoxBaslangicGun->setCurrentIndex(15);
    EXPECT_TRUE(window->cxComboBoxBaslangicAy->isEnabled());
    window->cxComboBoxBaslangicAy->setCurrentIndex(3);
    EXPECT_TRUE(window->cxComboBoxBaslangicYil->isEnabled());
    window->cxComboBoxBaslangicYil->setCurrentIndex(2);
    // Index 0 stands for no choice. Going back to it at the day resets month 3 and the chosen year
    // to 0 and locks the year again, so no half-filled date is left over.
    window->cxComboBoxBaslangicGun->setCurrentIndex(0);
    EXPECT_EQ(window->cxComboBoxBaslangicAy->currentIndex(), 0);
    EXPECT_EQ(window->cxComboBoxBaslangicYil->currentIndex(), 0);
    EXPECT_FALSE(window->cxComboBoxBaslangicYil->isEnabled());
}

} // namespace
} // namespace telvaran
