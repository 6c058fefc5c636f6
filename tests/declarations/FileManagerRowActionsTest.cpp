// The file manager's actions without windows: the rows they take, deleting with its questions,
// back-up archives, the download keys and the tax plate runs, the exported tables.
#include "declarations/FileManagerRowActions.h"

#include "declarations/DeclarationsTexts.h"
#include "declarations/FileManagerDownload.h"
#include "declarations/FileManagerModel.h"
#include "declarations/FileManagerRows.h"
#include "declarations/GibKeys.h"
#include "framework/Presenter.h"
#include "framework/StringConversions.h"
#include "mail/DataModuleStores.h"

#include "ZipEntries.h"
#include "support/TempDir.h"
#include "support/qt/TestPresenter.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

// The tests build paths with std::filesystem while the code under test takes and returns QString;
// this joins the two.
QString qpath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Every message dialog recorded; questions answered from a queue (then the default).
class AnsweringPresenter : public test::QuietPresenter {
public:
    // A copy of the dialog's settings, taken at the call, so that a test can check the dialogs
    // after the action has returned.
    struct Shown {
        TImageKind Image;
        QString Title;
        QString Content;
        int CountDown;
    };
    std::vector<Shown> Dialogs;
    std::vector<TTaskButton> Answers;

    TTaskButton RunTaskDialog(const TTaskDialogEx& Settings, QWidget*) override {
        Dialogs.push_back({Settings.ImageKind(), Settings.Title(), Settings.Content(), Settings.CountDown()});
        // With no answer queued the dialog's own default button is returned, which lets a test
        // cover the user who just presses Enter.
        if (Answers.empty())
            return Settings.DefaultButton();
        // Answers are used up from the front, so a test lists them in the order in which the
        // questions appear.
        const TTaskButton answer = Answers.front();
        Answers.erase(Answers.begin());
        return answer;
    }
};

TEST(ActionRows, TickedRowsElseTheCurrentOne) {
    // Ticks win over the cursor: {false, true, true} with current 0 gives rows 1 and 2, without
    // row 0. With no ticks the current row is taken if it exists, so -1, 5 in a list of two, and 0
    // in an empty list all give no rows.
    struct Case {
        QList<bool> ticked;
        int current;
        QList<int> rows;
    } cases[] = {
        {{false, false, false}, 1, {1}},
        {{false, true, true}, 0, {1, 2}},
        {{true, false, false}, 2, {0}},
        {{false, false}, -1, {}},
        {{}, 0, {}},
        {{false, false}, 5, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionRows(c.ticked, c.current), c.rows);
}

// A taxpayer table and a declaration folder for the accountant M1, in two separate temporary
// directories. fApp holds the application's own files and fStore the documents, laid out as
// M1/number/year/file.
class StoreActions : public ::testing::Test {
protected:
    StoreActions() {
        // The taxpayer table belongs to one accountant and has to be open before addFirm can
        // append to it.
        fStores.ClientDataSetFirmsOpen(kUser);
        fRoot = qpath(fStore.path());
    }

    // A stored declaration of a taxpayer, as the downloads file it.
    fs::path storeFile(const std::string& taxNo, const std::string& name, const std::string& bytes = "%PDF") {
        // The year is fixed at 2018 whatever period the name carries; a test that needs another
        // year makes that folder itself.
        fs::create_directories(fStore / "M1" / taxNo / "2018");
        return fStore.write("M1/" + taxNo + "/2018/" + name, bytes);
    }

    // Appends and posts one record. The tests rely on the order of adding: the first taxpayer
    // added is at position 0 for MoveTo and ValueAt.
    void addFirm(const QString& taxNo, bool ticked = false) {
        TClientDataSet& firms = fStores.ClientDataSetFirms;
        firms.Append();
        firms.SetValue(QStringLiteral("VergiNo"), taxNo);
        firms.SetValue(QStringLiteral("Unvan"), QString(QStringLiteral("Firma ") + taxNo));
        firms.SetValue(QStringLiteral("Secim"), ticked);
        firms.Post();
    }

    // Reads by position with ValueAt, so the table's cursor stays where the action under test left
    // it.
    QStringList numbers() const {
        QStringList values;
        for (int i = 0; i < fStores.ClientDataSetFirms.RecordCount(); ++i)
            values << fStores.ClientDataSetFirms.ValueAt(i, QStringLiteral("VergiNo")).toString();
        return values;
    }

    // Builds rows from paths alone. The files need not exist, which is how tests put a missing
    // document into a list.
    static TSenderFileList listOf(const std::vector<fs::path>& files, int current) {
        TSenderFileList list;
        for (const fs::path& file : files) {
            TSenderFile row;
            row.DosyaAdi = qpath(file);
            row.Beyanname = QStringLiteral("KDV1");
            list.Rows.append(row);
        }
        list.Current = current;
        return list;
    }

    const QString kUser = QStringLiteral("M1");
    // Declared before fStores on purpose: members are initialized in this order, and fStores is
    // built from fApp's path.
    test::TempDir fApp;
    test::TempDir fStore;
    QString fRoot;
    TDataModuleStores fStores{qpath(fApp.path())};
    AnsweringPresenter fPresenter;
};

TEST_F(StoreActions, DeletingWithNothingTickedDeletesOnlyTheCurrentRow) {
    const fs::path a = storeFile("1111111111", "KDV1_1111111111_012018-012018-B.PDF");
    const fs::path b = storeFile("1111111111", "KDV1_1111111111_022018-022018-B.PDF");
    const fs::path c = storeFile("2222222222", "KDV1_2222222222_012018-012018-T.PDF");
    ::chmod(b.c_str(), 0444);
    // The cursor is on b, which was just made read-only (0444). On POSIX, removing a file needs
    // write permission on its folder, not on the file, so b can still be deleted.
    TSenderFileList list = listOf({a, b, c}, 1);

    fPresenter.Answers = {TTaskButton::tbYes};
    EXPECT_EQ(DeleteDeclarations(list), 1);
    // One question for the whole action; the second kind of question belongs to deleting
    // taxpayers.
    ASSERT_EQ(fPresenter.Dialogs.size(), 1u);
    EXPECT_EQ(fPresenter.Dialogs[0].Content, text(declarations_texts::DeleteDeclarationsQuestion));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::exists(c));
    ASSERT_EQ(list.Rows.size(), 2);
    EXPECT_EQ(list.Rows[0].DosyaAdi, qpath(a));
    EXPECT_EQ(list.Rows[1].DosyaAdi, qpath(c));
    // The index stays at 1 but now means c, the row that moved up into the place of b.
    EXPECT_EQ(list.Current, 1);
}

TEST_F(StoreActions, DeletingTickedRowsKeepsTheCursorOnItsRow) {
    const fs::path a = storeFile("1", "A-B.PDF"), b = storeFile("1", "B-B.PDF"), c = storeFile("1", "C-B.PDF");
    // The cursor is on c at index 2. Both rows before it go, so it must end at 2 - 2 = 0, still on
    // c.
    TSenderFileList list = listOf({a, b, c}, 2);
    list.Rows[0].Secim = list.Rows[1].Secim = true;
    fPresenter.Answers = {TTaskButton::tbYes};
    EXPECT_EQ(DeleteDeclarations(list), 2);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    ASSERT_EQ(list.Rows.size(), 1);
    EXPECT_EQ(list.Current, 0);
}

TEST_F(StoreActions, NoToTheQuestionDeletesNothing) {
    const fs::path a = storeFile("1", "A-B.PDF");
    TSenderFileList list = listOf({a}, 0);
    // Unanswered (the default button): no.
    EXPECT_EQ(DeleteDeclarations(list), 0);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_EQ(list.Rows.size(), 1);

    // The same for taxpayers: the answer queue is still empty, so the default button refuses and
    // the record stays.
    addFirm(QStringLiteral("1111111111"));
    EXPECT_FALSE(DeleteTaxpayers(fStores.ClientDataSetFirms, fRoot, kUser));
    EXPECT_EQ(fStores.ClientDataSetFirms.RecordCount(), 1);
}

TEST_F(StoreActions, DeletingTaxpayersWithOrWithoutTheirFolders) {
    // Both rounds use the same fixture, so each has to end with an empty table and no M1 folder.
    for (bool withFiles : {true, false}) {
        SCOPED_TRACE(withFiles);
        const fs::path a = storeFile("1111111111", "A-B.PDF");
        const fs::path b = storeFile("2222222222", "B-B.PDF");
        const fs::path c = storeFile("3333333333", "C-B.PDF");
        addFirm(QStringLiteral("1111111111"), true);
        addFirm(QStringLiteral("2222222222"));
        addFirm(QStringLiteral("3333333333"), true);
        // Puts the cursor on the unticked taxpayer in the middle. It has to stay on that record
        // after the one before it and the one after it are gone.
        fStores.ClientDataSetFirms.MoveTo(1);
        fPresenter.Dialogs.clear();
        // The first answer agrees to deleting the taxpayers, the second decides about their
        // folders. A "no" to the second still deletes the records, so the call returns true in
        // both rounds.
        fPresenter.Answers = {TTaskButton::tbYes, withFiles ? TTaskButton::tbYes : TTaskButton::tbNo};

        EXPECT_TRUE(DeleteTaxpayers(fStores.ClientDataSetFirms, fRoot, kUser));
        ASSERT_EQ(fPresenter.Dialogs.size(), 2u);
        EXPECT_EQ(fPresenter.Dialogs[1].Content, text(declarations_texts::DeleteTaxpayerFilesQuestion));
        EXPECT_EQ(numbers(), QStringList{QStringLiteral("2222222222")});
        EXPECT_EQ(fStores.ClientDataSetFirms.AsString(QStringLiteral("VergiNo")), QStringLiteral("2222222222"));
        EXPECT_EQ(fs::exists(fStore / "M1" / "1111111111"), !withFiles);
        EXPECT_EQ(fs::exists(c), !withFiles);
        EXPECT_TRUE(fs::exists(b));
        EXPECT_TRUE(fs::exists(a) == !withFiles);
        // The store file holds the deletion.
        TDataModuleStores reread(qpath(fApp.path()));
        // A second store object on the same directory reads the saved file, not the memory of
        // fStores, so a deletion that was not written out would show here as three records.
        reread.ClientDataSetFirmsOpen(kUser);
        EXPECT_EQ(reread.ClientDataSetFirms.RecordCount(), 1);
        reread.ClientDataSetFirmsClose();
        // Clears what this round left, the record 2222222222 and the whole folder tree. Otherwise
        // the second round would start with four records and find files it did not write.
        fStores.ClientDataSetFirms.First();
        fStores.ClientDataSetFirms.Delete();
        fs::remove_all(fStore / "M1");
    }
}

TEST_F(StoreActions, ATaxpayerNumberThatIsNoFolderNameDeletesNoFolder) {
    storeFile("1111111111", "A-B.PDF");
    // Joined to the accountant's folder, "" and "." would mean M1 itself and ".." the whole store,
    // and both contain the other taxpayer's document. So these numbers must not lead to a folder
    // deletion even when the user answers yes twice.
    for (const char* number : {"", "..", "."}) {
        addFirm(QString::fromLatin1(number));
        fPresenter.Answers = {TTaskButton::tbYes, TTaskButton::tbYes};
        // The record itself is deleted and the call succeeds; just the folder part is left out.
        // That is why the table is empty after the loop.
        EXPECT_TRUE(DeleteTaxpayers(fStores.ClientDataSetFirms, fRoot, kUser));
        EXPECT_TRUE(fs::exists(fStore / "M1" / "1111111111" / "2018" / "A-B.PDF")) << number;
    }
    EXPECT_TRUE(fStores.ClientDataSetFirms.IsEmpty());
    // An empty result stands for "no such folder". The accountant's code is checked as strictly as
    // the number, and a separator inside the number is refused too.
    EXPECT_TRUE(TaxpayerFolder(fRoot, QStringLiteral(".."), QStringLiteral("1")).isEmpty());
    EXPECT_TRUE(TaxpayerFolder(fRoot, kUser, QStringLiteral("a/b")).isEmpty());
    EXPECT_EQ(TaxpayerFolder(fRoot, kUser, QStringLiteral("1")), qpath(fStore / "M1" / "1"));
}

TEST_F(StoreActions, BackUpOfTaxpayersWithoutFoldersMakesNoArchive) {
    addFirm(QStringLiteral("1111111111"), true);
    addFirm(QStringLiteral("2222222222"), true);
    // The flag picks the name: true gives "Mukellefler" for taxpayers, false gives "Beyannameler"
    // for declarations. The number text is put before ".ZIP" as it is.
    const QString zip = BackupFileName(qpath(fApp.path()), true, QStringLiteral("001"));
    EXPECT_EQ(zip, qpath(fApp / "Mukellefler001.ZIP"));
    // An archive left by an earlier run. Were it to survive a run that made nothing, the user
    // could take it for the new back-up, so it has to be gone afterwards.
    fApp.write("Mukellefler001.ZIP", "an older archive");

    const bool made = BackupTaxpayers(fStores.ClientDataSetFirms, fRoot, kUser, zip);
    EXPECT_FALSE(made);
    EXPECT_FALSE(QFileInfo::exists(zip));
    // Reporting is a separate step that takes the result of the back-up. On false it shows a
    // warning with the file's name and a countdown of 10.
    ReportFileMade(made, zip);
    ASSERT_EQ(fPresenter.Dialogs.size(), 1u);
    EXPECT_EQ(fPresenter.Dialogs[0].Image, TImageKind::ikWarning);
    EXPECT_EQ(fPresenter.Dialogs[0].Content, text(declarations_texts::FileNotMade) + u'\n' + zip);
    EXPECT_EQ(fPresenter.Dialogs[0].CountDown, 10);
    // Ticks are cleared on the way.
    EXPECT_FALSE(fStores.ClientDataSetFirms.ValueAt(0, QStringLiteral("Secim")).toBool());
    EXPECT_FALSE(fStores.ClientDataSetFirms.ValueAt(1, QStringLiteral("Secim")).toBool());
}

TEST_F(StoreActions, BackUpOfTaxpayersKeepsTheirFolders) {
    storeFile("1111111111", "KDV1_1111111111_012018-012018-B.PDF", "bir");
    // storeFile makes just the 2018 folder, so the second year is made by hand. Two years under
    // one taxpayer show that the whole folder goes in, not one year of it.
    fs::create_directories(fStore / "M1" / "1111111111" / "2019");
    fStore.write("M1/1111111111/2019/MUH_1111111111_012019-012019-T.PDF", "iki");
    storeFile("2222222222", "KDV1_2222222222_012018-012018-B.PDF", "uc");
    storeFile("3333333333", "KDV1_3333333333_012018-012018-B.PDF", "dort");
    addFirm(QStringLiteral("1111111111"), true);
    addFirm(QStringLiteral("2222222222"));
    addFirm(QStringLiteral("3333333333"), true);
    addFirm(QStringLiteral("4444444444"), true); // no folder: skipped
    const QString zip = BackupFileName(qpath(fApp.path()), true, QStringLiteral("002"));
    // Collects the percentages. How many reports come is left open; the last one must be 100.
    QList<int> progress;
    EXPECT_TRUE(BackupTaxpayers(fStores.ClientDataSetFirms, fRoot, kUser, zip, [&](int p) { progress << p; }));
    // Entry names start at the taxpayer's folder, without the accountant's: M1/1111111111/2018/x
    // becomes 1111111111/2018/x. The unticked 2222222222 is left out although its folder exists.
    const auto entries = test::entriesOf(zip.toStdString());
    EXPECT_EQ(entries, (std::map<std::string, std::string>{
                           {"1111111111/2018/KDV1_1111111111_012018-012018-B.PDF", "bir"},
                           {"1111111111/2019/MUH_1111111111_012019-012019-T.PDF", "iki"},
                           {"3333333333/2018/KDV1_3333333333_012018-012018-B.PDF", "dort"}}));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
}

TEST_F(StoreActions, BackUpOfDeclarationsReplacesTheOlderArchive) {
    const fs::path a = storeFile("1111111111", "A-B.PDF", "a");
    const fs::path b = storeFile("2222222222", "B-T.PDF", "b");
    // Ticked but never written. A missing document is left out and does not make the back-up fail.
    const fs::path gone = fStore / "M1" / "yok-B.PDF";
    TSenderFileList list = listOf({a, gone, b}, 0);
    for (TSenderFile& row : list.Rows)
        row.Secim = true;
    const QString zip = BackupFileName(qpath(fApp.path()), false, QStringLiteral("001"));
    EXPECT_EQ(zip, qpath(fApp / "Beyannameler001.ZIP"));
    // This content could not be opened as a ZIP, so the back-up passes only if it starts a new
    // file instead of adding to the one found.
    fApp.write("Beyannameler001.ZIP", "not an archive at all");
    EXPECT_TRUE(BackupDeclarations(list, zip));
    // Declarations go in under their bare file names, without the taxpayer and year folders that
    // the back-up of taxpayers keeps.
    EXPECT_EQ(test::entriesOf(zip.toStdString()),
              (std::map<std::string, std::string>{{"A-B.PDF", "a"}, {"B-T.PDF", "b"}}));
    for (const TSenderFile& row : list.Rows)
        EXPECT_FALSE(row.Secim);
    // The first dialog of this test: the back-up itself shows none. On true the report is an
    // information dialog with the same layout of text, line break and file name.
    ReportFileMade(true, zip);
    ASSERT_EQ(fPresenter.Dialogs.size(), 1u);
    EXPECT_EQ(fPresenter.Dialogs[0].Image, TImageKind::ikInformation);
    EXPECT_EQ(fPresenter.Dialogs[0].Content, text(declarations_texts::FileCreated) + u'\n' + zip);
}

TEST(DownloadKeys, DeclarationRunKeysFromTheWindow) {
    TDownloadFilters filters;
    filters.UserCode = QStringLiteral("M1");
    // A semicolon inside the password has to come through unchanged.
    filters.PassWord1 = QStringLiteral("p;1");
    filters.PassWord2 = QStringLiteral("s2");
    filters.VergiNo = QStringLiteral("1234567890");
    filters.Kaynak = 1;
    filters.Durum = 2;
    filters.Tarih = 1;
    filters.BaslangicGun = 15;
    filters.BaslangicAy = 3;
    // Years are list positions counted from 2003, so 15 becomes 2003 + 15 = 2018. Position 0 means
    // no year, and day 0 means no day; both become empty values.
    filters.BaslangicYil = 15; // 2018
    filters.BitisGun = 0;
    filters.BitisAy = 4;
    filters.BitisYil = 0;
    filters.ListeleIndir = 2;
    // The window's entry holds a code and a description. What stands before the colon, "KDV1", is
    // handed over.
    filters.Beyanname = QStringLiteral("KDV1: Katma Değer Vergisi Beyannamesi 1");

    // The values come as a map without an order of their own; FromValues puts them into the fixed
    // key order and adds the keys not given, such as "Dosya", as empty.
    const TGibKeys keys = TGibKeys::FromValues(DeclarationDownloadValues(filters));
    const QList<QPair<QString, QString>> expected = {
        {u"Islem"_s, u"8"_s},         {u"KullaniciKodu"_s, u"M1"_s}, {u"Parola"_s, u"p;1"_s},     {u"Sifre"_s, u"s2"_s},
        {u"Dosya"_s, u""_s},          {u"TCKimlikNo"_s, u""_s},      {u"VergiNo"_s, u"1234567890"_s}, {u"Kaynak"_s, u"1"_s},
        {u"Durum"_s, u"2"_s},         {u"Tarih"_s, u"1"_s},          {u"BaslangicGun"_s, u"15"_s}, {u"BaslangicAy"_s, u"3"_s},
        {u"BaslangicYil"_s, u"2018"_s}, {u"BitisGun"_s, u""_s},      {u"BitisAy"_s, u"4"_s},       {u"BitisYil"_s, u""_s},
        {u"Indir"_s, u"2"_s},         {u"Beyanname"_s, u"KDV1"_s}};
    // Both sides are lists, so this checks the order of the keys as well as their values.
    EXPECT_EQ(keys.entries(), expected);
    // Every value handed over is a key the worker reads.
    for (const auto& [key, value] : DeclarationDownloadValues(filters))
        EXPECT_TRUE(GibKeyNames().contains(key)) << key.toStdString();

    // Nothing chosen: the empty date kind counts as the taxation period.
    const TGibKeys empty = TGibKeys::FromValues(DeclarationDownloadValues(TDownloadFilters{}));
    EXPECT_EQ(empty.value(QStringLiteral("Tarih")), QStringLiteral("2"));
    // A source that was not chosen stays empty. This differs from the filters taken from the
    // window's model, where the first source gives "0".
    EXPECT_EQ(empty.value(QStringLiteral("Kaynak")), QString());
    EXPECT_EQ(empty.value(QStringLiteral("Beyanname")), QString());
}

TEST_F(StoreActions, DownloadFiltersFromTheWindowsModel) {
    TFileManagerModel model(fStores, fRoot);
    model.UserCode = QStringLiteral("M1");
    model.PassWord1 = QStringLiteral("p1");
    model.PassWord2 = QStringLiteral("p2");
    // The arguments are texts, as given when the window is opened. Apply turns them into the
    // filters' positions, and the download values turn them back: "2018" becomes a position in the
    // year list and then "2018" again. The 2026 is handed in as the current year, so the result
    // does not depend on the clock.
    TFileManagerArgs args;
    args.Beyanname = QStringLiteral("MUH");
    args.Tarih = QStringLiteral("2");
    args.BaslangicAy = QStringLiteral("1");
    args.BaslangicYil = QStringLiteral("2018");
    args.BitisAy = QStringLiteral("3");
    args.BitisYil = QStringLiteral("2018");
    args.Durum = QStringLiteral("2");
    args.Indir = QStringLiteral("1");
    args.TCKimlikNo = QStringLiteral("12345678901");
    model.Filters.Apply(args, 2026);
    const auto values = DeclarationDownloadValues(DownloadFiltersOf(model));
    const std::map<QString, QString> expected = {
        {u"Islem"_s, u"8"_s},         {u"KullaniciKodu"_s, u"M1"_s}, {u"Parola"_s, u"p1"_s},
        {u"Sifre"_s, u"p2"_s},        {u"TCKimlikNo"_s, u"12345678901"_s}, {u"VergiNo"_s, QString()},
        {u"Kaynak"_s, u"0"_s},        {u"Durum"_s, u"2"_s},          {u"Tarih"_s, u"2"_s},
        {u"BaslangicGun"_s, QString()}, {u"BaslangicAy"_s, u"1"_s},  {u"BaslangicYil"_s, u"2018"_s},
        {u"BitisGun"_s, QString()},   {u"BitisAy"_s, u"3"_s},        {u"BitisYil"_s, u"2018"_s},
        {u"Indir"_s, u"1"_s},         {u"Beyanname"_s, u"MUH"_s}};
    // A comparison of whole maps, so an extra or missing key fails too. Fields not given, like the
    // tax number and the days, are present with an empty value.
    EXPECT_EQ(values, expected);

    // The item at position 1 of the list is the tax plate and the one at 0 is not. The check works
    // on the item's text, not on its position.
    model.Filters.SetBeyanname(1);
    EXPECT_TRUE(IsTaxPlateItem(DownloadFiltersOf(model).Beyanname));
    model.Filters.SetBeyanname(0);
    EXPECT_FALSE(IsTaxPlateItem(DownloadFiltersOf(model).Beyanname));
}

TEST_F(StoreActions, TaxPlateNumbersAndRuns) {
    addFirm(QStringLiteral("1111111111"));
    addFirm(QStringLiteral("22222222222"), true);
    addFirm(QStringLiteral("3333333333"), true);
    // The cursor is on the one unticked taxpayer, so a result that comes from the ticks can be
    // told from one that comes from the current row.
    fStores.ClientDataSetFirms.MoveTo(0);
    TClientDataSet& firms = fStores.ClientDataSetFirms;

    TDownloadFilters filters;
    filters.UserCode = QStringLiteral("M1");
    filters.PassWord1 = QStringLiteral("p1");
    filters.PassWord2 = QStringLiteral("p2");
    filters.TCKimlikNo = QStringLiteral("12345678901");
    filters.VergiNo = QStringLiteral("9999999999");
    // Both numbers are filled in, and the identity number wins. The order tried is identity
    // number, tax number, ticked taxpayers, then the current one; the steps below remove one
    // source at a time.
    EXPECT_EQ(TaxPlateNumbers(filters, firms), QStringList{QStringLiteral("12345678901")});
    filters.TCKimlikNo.clear();
    EXPECT_EQ(TaxPlateNumbers(filters, firms), QStringList{QStringLiteral("9999999999")});
    filters.VergiNo.clear();
    EXPECT_EQ(TaxPlateNumbers(filters, firms),
              (QStringList{QStringLiteral("22222222222"), QStringLiteral("3333333333")}));
    // Going through the ticked records must leave the cursor on the record where it was.
    EXPECT_EQ(firms.RecNo(), 0);
    // The ticks went on the way: now the current taxpayer alone.
    EXPECT_EQ(TaxPlateNumbers(filters, firms), QStringList{QStringLiteral("1111111111")});

    std::vector<TSiteKeys> runs;
    QStringList busy;
    // The runner is shared by the whole program and is reached through a reference, so the test
    // has to put the old one back.
    const TTaxPlateRun saved = TaxPlateRunner();
    TaxPlateRunner() = [&runs, &busy](const TSiteKeys& keys) {
        busy << QStringLiteral("run");
        runs.push_back(keys);
    };
    DownloadTaxPlates(filters, {QStringLiteral("22222222222"), QStringLiteral("3333333333")},
                      text(declarations_texts::ColorGreen),
                      [&busy](bool on) { busy << (on ? QStringLiteral("busy") : QStringLiteral("idle")); });
    // Put back before the checks: a failing ASSERT leaves the test at once, and the replacement
    // refers to local variables that are gone by then.
    TaxPlateRunner() = saved;
    // The busy signal goes on and off around each number, not once around the whole batch.
    EXPECT_EQ(busy, (QStringList{u"busy"_s, u"run"_s, u"idle"_s, u"busy"_s, u"run"_s, u"idle"_s}));
    ASSERT_EQ(runs.size(), 2u);
    // The keys of the second run, to show that the account and the colour are repeated and just
    // the tax number changes. The colour arrives as its text, "Yeşil", not as a position.
    const std::pair<const char*, const char16_t*> expected[] = {
        {"KullaniciKodu", u"M1"}, {"Parola", u"p1"}, {"Sifre", u"p2"},      {"Musavir", u"1"},
        {"VergiNo", u"3333333333"}, {"Renk", u"Yeşil"}, {"Goruntule", u"0"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(runs[1].Value(QString::fromLatin1(key)), QString::fromUtf16(value)) << key;
    EXPECT_EQ(runs[0].Value(QStringLiteral("VergiNo")), QStringLiteral("22222222222"));
}

TEST_F(StoreActions, ExportsTheGridsAsShownWithoutTicksOrSecrets) {
    addFirm(QStringLiteral("2122223344"));
    TClientDataSet& firms = fStores.ClientDataSetFirms;
    // The record just added is still the current one, so the edit goes to the first taxpayer.
    firms.Edit();
    firms.SetValue(QStringLiteral("IVDParola"), QStringLiteral("gizli-parola"));
    firms.SetValue(QStringLiteral("Telefon1"), QStringLiteral("2122223344"));
    // The third address alone is filled in, which must be enough for the "Var" of the mail column
    // below.
    firms.SetValue(QStringLiteral("EPosta3"), QStringLiteral("a@b.com"));
    firms.Post();
    addFirm(QStringLiteral("2222222222"));
    const std::vector<TGridColumn> columns = TaxpayerColumns();
    StoreGridModel grid(firms, columns);
    QStringList fields;
    for (const TGridColumn& column : columns)
        fields << column.Field;
    // The last argument is the tick column, which is left out. Captions, field names and cells
    // must lose it together, or they would no longer line up.
    const TListTable table = ListOfModel(grid, fields, 0);
    EXPECT_FALSE(table.FieldNames.contains(QStringLiteral("Secim")));
    EXPECT_EQ(table.FieldNames.size(), table.Captions.size());
    ASSERT_EQ(table.Rows.size(), 2);
    EXPECT_FALSE(table.Rows[0].join(u'|').contains(QStringLiteral("gizli")));
    // Cells hold the text the grid shows: 2122223344 is written as "(212) 222 33 44".
    EXPECT_TRUE(table.Rows[0].contains(QStringLiteral("(212) 222 33 44")));
    // The position of a caption is also the position of its cell in each row, so the caption
    // serves to find the column.
    const int hasMail = table.Captions.indexOf(QStringLiteral("E-Postası Var ?"));
    ASSERT_GE(hasMail, 0);
    EXPECT_EQ(table.Rows[0][hasMail], QStringLiteral("Var"));
    EXPECT_EQ(table.Rows[1][hasMail], QStringLiteral("Yok"));

    TSenderFileList list = listOf({fStore / "a-B.PDF"}, 0);
    // The stored form of the period. The grid, and so the export, shows it with month names:
    // "2018/01-2018/03" becomes "Ocak/2018 - Mart/2018".
    list.Rows[0].Donem = QStringLiteral("2018/01-2018/03");
    FileManagerRowsModel rows(list);
    // This grid gives no field names, so the list is empty; the columns come from the model alone.
    const TListTable declarations = ListOfModel(rows, {}, FileManagerRowsModel::Secim);
    ASSERT_EQ(declarations.Rows.size(), 1);
    EXPECT_EQ(declarations.Rows[0].size(), FileManagerRowsModel::ColumnCount - 1);
    EXPECT_TRUE(declarations.Rows[0].contains(QStringLiteral("Ocak/2018 - Mart/2018")));
}

} // namespace
} // namespace telvaran
