// Reading the declaration store into the file manager's list: names taken apart by the store's
// naming, the filters of both date kinds, numbers and kinds, folders that cannot be read, and the
// accountant that every search needs.
#include "FileManagerFixture.h"

#include "declarations/DeclarationStoreMigration.h"
#include "declarations/DeclarationStoreReader.h"
#include "declarations/DeclarationsTexts.h"
#include "declarations/FileManagerDisplay.h"
#include "declarations/FileManagerModel.h"
#include "framework/StringConversions.h"
#include "platform/IniFile.h"
#include "support/OtherUser.h"

#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

// One name and the parts expected from it. When Code is null the other expectations are null as
// well and must not be read.
struct NameCase {
    const char* Name;
    const char* Code; // nullptr: not a stored document
    const char* Number;
    const char* Donem;
    const char* Kind;
};

TEST(StoredFileNameTest, NamesAreTakenApartByTheStoreRule) {
    // The name is code, number, period and kind. In the period each month-year pair is turned
    // round, so 012018-032018 becomes 2018/01-2018/03, a form that sorts and compares as text. The
    // extension may be missing. Refused are an empty code, number or kind, a letter among the
    // digits of the period, an underscore where its dash belongs, and names that end too early.
    const NameCase cases[] = {
        {"KDV1_1234567890_012018-032018-B.PDF", "KDV1", "1234567890", "2018/01-2018/03", "B"},
        {"MUH_12345678901_122017-122017-T.PDF", "MUH", "12345678901", "2017/12-2017/12", "T"},
        {"KDV1_1234567890_012018-032018-B1.PDF", "KDV1", "1234567890", "2018/01-2018/03", "B1"},
        {"KDV1_1234567890_012018-032018-T2.PDF", "KDV1", "1234567890", "2018/01-2018/03", "T2"},
        // A longer numbered version keeps only its letter and "D".
        {"KDV1_1234567890_012018-032018-B12.PDF", "KDV1", "1234567890", "2018/01-2018/03", "BD"},
        {"KDV1_1234567890_012018-032018-T10.PDF", "KDV1", "1234567890", "2018/01-2018/03", "TD"},
        {"VL_1234567890_012018-122018-VG.PDF", "VL", "1234567890", "2018/01-2018/12", "VG"},
        {"KDV1_1234567890_012018-032018-B", "KDV1", "1234567890", "2018/01-2018/03", "B"},
        {"Beni oku.txt", nullptr, nullptr, nullptr, nullptr},
        {"_1234567890_012018-032018-B.PDF", nullptr, nullptr, nullptr, nullptr},
        {"KDV1__012018-032018-B.PDF", nullptr, nullptr, nullptr, nullptr},
        {"KDV1_1234567890_012018-032018-.PDF", nullptr, nullptr, nullptr, nullptr},
        {"KDV1_1234567890_012018-032018-", nullptr, nullptr, nullptr, nullptr},
        {"KDV1_1234567890_0a2018-032018-B.PDF", nullptr, nullptr, nullptr, nullptr},
        {"KDV1_1234567890_012018_032018-B.PDF", nullptr, nullptr, nullptr, nullptr},
        {"KDV1_1234567890_2018.PDF", nullptr, nullptr, nullptr, nullptr},
        {"KDV1_1234567890", nullptr, nullptr, nullptr, nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto parsed = ParseStoredFileName(QString::fromUtf8(c.Name));
        // Left before the lines below, which would read both the null expectations and an empty
        // result.
        if (!c.Code) {
            EXPECT_FALSE(parsed.has_value());
            continue;
        }
        // An ASSERT, because the following lines dereference the result.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->Code, QString::fromUtf8(c.Code));
        EXPECT_EQ(parsed->Number, QString::fromUtf8(c.Number));
        EXPECT_EQ(parsed->Donem, QString::fromUtf8(c.Donem));
        EXPECT_EQ(parsed->Kind, QString::fromUtf8(c.Kind));
    }
}

class FileManagerStoreTest : public test::FileManagerFixture {
protected:
    // Built at first use, so a test can fill the store and the taxpayers beforehand, and can call
    // fModel.reset() to go on with fresh filters. The accountant is set directly, which lets a
    // test search without calling Open.
    TFileManagerModel& model() {
        if (!fModel) {
            fModel = std::make_unique<TFileManagerModel>(fStores, storeRoot());
            fModel->UserCode = u"U1"_s;
            fModel->PassWord1 = u"p1"_s;
            fModel->PassWord2 = u"p2"_s;
        }
        return *fModel;
    }
    // A query with the filters as the test set them.
    QStringList query(const TFileManagerArgs& Args = {}) {
        // Works on a copy and fills in the accountant, so the tests pass just the filters they are
        // about.
        TFileManagerArgs args = Args;
        args.UserCode = u"U1"_s;
        args.PassWord1 = u"p1"_s;
        args.PassWord2 = u"p2"_s;
        // Open takes over the filters and GridReQuery reads the store. Both get 2026 as the
        // current year, which keeps the year defaults independent of the day the tests run.
        model().Open(args, 2026);
        EXPECT_TRUE(model().GridReQuery(2026));
        return Names(model().Files);
    }
    std::unique_ptr<TFileManagerModel> fModel;
};

TEST_F(FileManagerStoreTest, UploadRangeKeepsTheDaysInsideItWholeDaysIncluded) {
    // Every document has the same period, so the upload time alone decides. For 15 March to 20
    // April, DAMGA at 23:59:30 on the last day and OIV at 00:00:05 on the first are inside; KKDF,
    // six seconds before OIV, and MUH on 21 April are outside.
    putDocument(u"KDV1_1111111111_032018-032018-B.PDF"_s, test::Noon(2018, 4, 10));
    putDocument(u"KDV2_1111111111_032018-032018-B.PDF"_s, test::Noon(2018, 4, 16));
    putDocument(u"MUH_1111111111_032018-032018-B.PDF"_s, test::Noon(2018, 4, 21));
    putDocument(u"DAMGA_1111111111_032018-032018-B.PDF"_s, QDateTime(QDate(2018, 4, 20), QTime(23, 59, 30)));
    putDocument(u"OIV_1111111111_032018-032018-B.PDF"_s, QDateTime(QDate(2018, 3, 15), QTime(0, 0, 5)));
    putDocument(u"KKDF_1111111111_032018-032018-B.PDF"_s, QDateTime(QDate(2018, 3, 14), QTime(23, 59, 59)));

    TFileManagerArgs args;
    // 1 filters by the upload time and 2 by the taxation period; the same start and end fields
    // serve both.
    args.Tarih = u"1"_s;
    args.BaslangicGun = u"15"_s;
    args.BaslangicAy = u"3"_s;
    args.BaslangicYil = u"2018"_s;
    args.BitisGun = u"20"_s;
    args.BitisAy = u"4"_s;
    args.BitisYil = u"2018"_s;
    EXPECT_EQ(query(args), (QStringList{u"DAMGA_1111111111_032018-032018-B.PDF"_s, u"KDV1_1111111111_032018-032018-B.PDF"_s,
                                        u"KDV2_1111111111_032018-032018-B.PDF"_s, u"OIV_1111111111_032018-032018-B.PDF"_s}));
}

TEST_F(FileManagerStoreTest, UploadRangeWithoutDaysRunsFromTheFirstToTheLastDayOfTheMonths) {
    // The two documents inside lie on the very first and last day of February to March. The other
    // two miss the range by one day on either side.
    putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s, test::Noon(2018, 2, 1));
    putDocument(u"KDV2_1111111111_012018-012018-B.PDF"_s, test::Noon(2018, 3, 31));
    putDocument(u"MUH_1111111111_012018-012018-B.PDF"_s, test::Noon(2018, 1, 31));
    putDocument(u"OIV_1111111111_012018-012018-B.PDF"_s, test::Noon(2018, 4, 1));
    TFileManagerFilters& f = model().Filters;
    // The filters are set after Open, and the search is called directly, because query() would run
    // Open again with its own arguments.
    model().Open({u"U1"_s, u"p1"_s, u"p2"_s}, 2026);
    f.SetTarih(1);
    // Day, month and position in the year list. Day 0 means none was chosen, and 2018 - 2003 gives
    // position 15.
    f.Start = {0, 2, 2018 - 2003};
    f.End = {0, 3, 2018 - 2003};
    ASSERT_TRUE(model().GridReQuery(2026));
    EXPECT_EQ(Names(model().Files),
              (QStringList{u"KDV1_1111111111_012018-012018-B.PDF"_s, u"KDV2_1111111111_012018-012018-B.PDF"_s}));
}

TEST_F(FileManagerStoreTest, PeriodRangeKeepsPeriodsThatLieWhollyInsideIt) {
    // Against January to March 2018, KDV1 lies inside and MUH fills the range exactly. KDV2 starts
    // a month too early and GELIR ends a month too late; overlapping the range is not enough for
    // either.
    putDocument(u"KDV1_1111111111_022018-022018-B.PDF"_s);
    putDocument(u"KDV2_1111111111_122017-022018-B.PDF"_s);
    putDocument(u"MUH_1111111111_012018-032018-B.PDF"_s);
    putDocument(u"GELIR_1111111111_012018-042018-B.PDF"_s);
    TFileManagerArgs args;
    args.Tarih = u"2"_s;
    args.BaslangicAy = u"1"_s;
    args.BaslangicYil = u"2018"_s;
    args.BitisAy = u"3"_s;
    args.BitisYil = u"2018"_s;
    EXPECT_EQ(query(args),
              (QStringList{u"KDV1_1111111111_022018-022018-B.PDF"_s, u"MUH_1111111111_012018-032018-B.PDF"_s}));
}

TEST_F(FileManagerStoreTest, PeriodBoundsWithoutMonthsOrYearsFollowTheQueryDefaults) {
    // Two pairs of neighbouring months, each around a limit that the defaults should produce: the
    // end of 2003 against the start of 2004, and the end of 2025 against the start of 2026.
    putDocument(u"KDV1_1111111111_122003-122003-B.PDF"_s);
    putDocument(u"KDV2_1111111111_012004-012004-B.PDF"_s);
    putDocument(u"MUH_1111111111_122025-122025-B.PDF"_s);
    putDocument(u"GELIR_1111111111_012026-012026-B.PDF"_s);
    // Nothing chosen: an empty "Tarih" reads as the period and nothing bounds it.
    EXPECT_EQ(query().size(), 4);
    // The chosen date kind is written back into the filters, not just assumed during the search.
    EXPECT_EQ(model().Filters.Tarih, 2);
    // A start month without a year starts in the first year, an end month without one ends in this year.
    model().Filters.Start.Month = 1;
    // Months alone, with both years still at "none".
    model().Filters.End.Month = 12;
    // Here the current year is handed over as 2025, so the open end becomes December 2025 and the
    // document of January 2026 drops out.
    ASSERT_TRUE(model().GridReQuery(2025));
    // Position 1 is 2004, the first year of the list, so the search starts at 2004/01 and leaves
    // out 2003/12. The years filled in stay in the filters after the search.
    EXPECT_EQ(model().Filters.Start.Year, 1);
    EXPECT_EQ(model().Filters.End.Year, 2025 - 2003);
    EXPECT_EQ(Names(model().Files),
              (QStringList{u"KDV2_1111111111_012004-012004-B.PDF"_s, u"MUH_1111111111_122025-122025-B.PDF"_s}));
}

TEST_F(FileManagerStoreTest, CodeNumbersAndKindsFilter) {
    putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s);
    putDocument(u"KDV1_1111111111_012018-012018-T.PDF"_s);
    putDocument(u"KDV1_1111111111_012018-012018-B1.PDF"_s);
    putDocument(u"MUH_1111111111_012018-012018-B.PDF"_s);
    putDocument(u"KDV1_22222222222_012018-012018-B.PDF"_s);
    putDocument(u"VL_1111111111_012018-122018-VK.PDF"_s);

    struct Case {
        const char* Label;
        TFileManagerArgs Args;
        QStringList Expected;
    };
    // With nothing set the list shows declarations, numbered versions included; Indir "1" shows
    // accruals and "2" both. The VK document appears in either kind. A number is compared with the
    // one in the file name, whether given as tax or identity number. A code that is not known does
    // not filter at all, so "YOK" lists everything.
    const Case cases[] = {
        {"declarations", {}, {u"KDV1_1111111111_012018-012018-B.PDF"_s, u"KDV1_1111111111_012018-012018-B1.PDF"_s,
                              u"KDV1_22222222222_012018-012018-B.PDF"_s, u"MUH_1111111111_012018-012018-B.PDF"_s,
                              u"VL_1111111111_012018-122018-VK.PDF"_s}},
        {"accruals", {.Indir = u"1"_s}, {u"KDV1_1111111111_012018-012018-T.PDF"_s, u"VL_1111111111_012018-122018-VK.PDF"_s}},
        {"all of one code", {.Beyanname = u"KDV1"_s, .Indir = u"2"_s},
         {u"KDV1_1111111111_012018-012018-B.PDF"_s, u"KDV1_1111111111_012018-012018-B1.PDF"_s,
          u"KDV1_1111111111_012018-012018-T.PDF"_s, u"KDV1_22222222222_012018-012018-B.PDF"_s}},
        {"tax number", {.VergiNo = u"1111111111"_s}, {u"KDV1_1111111111_012018-012018-B.PDF"_s,
                                                      u"KDV1_1111111111_012018-012018-B1.PDF"_s,
                                                      u"MUH_1111111111_012018-012018-B.PDF"_s,
                                                      u"VL_1111111111_012018-122018-VK.PDF"_s}},
        {"identity number", {.TCKimlikNo = u"22222222222"_s}, {u"KDV1_22222222222_012018-012018-B.PDF"_s}},
        {"unknown code", {.Beyanname = u"YOK"_s, .Indir = u"2"_s}, {u"KDV1_1111111111_012018-012018-B.PDF"_s,
                                                                  u"KDV1_1111111111_012018-012018-B1.PDF"_s,
                                                                  u"KDV1_1111111111_012018-012018-T.PDF"_s,
                                                                  u"KDV1_22222222222_012018-012018-B.PDF"_s,
                                                                  u"MUH_1111111111_012018-012018-B.PDF"_s,
                                                                  u"VL_1111111111_012018-122018-VK.PDF"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // A new model for each case, so that a code or number from the case before cannot narrow
        // this one.
        fModel.reset();
        EXPECT_EQ(query(c.Args), c.Expected);
    }
}

TEST_F(FileManagerStoreTest, RowsCarryTheNameTheUploadTimeAndTheTaxpayersTitle) {
    // One of the two numbers in the store has a taxpayer record, so the rows show both a title
    // that is found and one that is not.
    addFirm(u"1111111111"_s, u"Örnek Ticaret A.Ş."_s);
    const QString path = putDocument(u"KDV1_1111111111_012018-032018-B1.PDF"_s, test::Noon(2018, 4, 16));
    putDocument(u"KDV2_3333333333_012018-032018-B.PDF"_s);
    model().Open({u"U1"_s, u"p1"_s, u"p2"_s}, 2026);
    model().Show();
    ASSERT_TRUE(model().GridReQuery(2026));
    ASSERT_EQ(model().Files.Rows.size(), 2);
    // The rows may come in either order, so each is picked by its code.
    const TSenderFile& row = model().Files.Rows[0].Beyanname == u"KDV1" ? model().Files.Rows[0] : model().Files.Rows[1];
    EXPECT_EQ(row.Beyanname, u"KDV1");
    EXPECT_EQ(row.VergiNo, u"1111111111");
    EXPECT_EQ(row.Unvan, u"Örnek Ticaret A.Ş.");
    EXPECT_EQ(row.Donem, u"2018/01-2018/03");
    // The time given to the document on disk, not the period from its name.
    EXPECT_EQ(row.YuklemeTarihi, test::Noon(2018, 4, 16));
    EXPECT_EQ(row.Tur, u"B1");
    EXPECT_EQ(row.DosyaAdi, path);
    EXPECT_FALSE(row.Secim);
    // The version file shows no picture and the correction's hint.
    EXPECT_EQ(KindPictureText(row.Tur), QString());
    EXPECT_EQ(KindHint(row.Tur), u"Beyanname (Düzeltme)");
    const TSenderFile& other = model().Files.Rows[0].Beyanname == u"KDV2" ? model().Files.Rows[0] : model().Files.Rows[1];
    // A document without a taxpayer record is still listed, with an empty title.
    EXPECT_EQ(other.Unvan, QString());
}

TEST_F(FileManagerStoreTest, OnlyTheAccountantsPartIsReadAndStrayEntriesAreSkipped) {
    putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s);
    // The same taxpayer under another accountant. It must not show up, neither directly nor
    // through the link made below.
    putDocument(u"KDV2_1111111111_012018-012018-B.PDF"_s, test::Noon(2018, 4, 1), u"U2"_s);
    putFile(u"U1/1111111111/2018/notlar.txt"_s);
    putFile(u"U1/1111111111/KDV1_1111111111_012018-012018-B.PDF/icinde.txt"_s); // a folder with a document's name
    // Documents are found at whatever depth they lie; the usual number/year folders are not
    // required.
    putFile(u"U1/derin/a/b/c/d/MUH_4444444444_012018-012018-B.PDF"_s);
    // A link inside U1 that leads to U2. Following it would list the KDV2 document, so links to
    // folders must not be entered.
    std::filesystem::create_symlink(storeRoot().toStdString() + "/U2", storeRoot().toStdString() + "/U1/baglanti");
    EXPECT_EQ(query(), (QStringList{u"KDV1_1111111111_012018-012018-B.PDF"_s, u"MUH_4444444444_012018-012018-B.PDF"_s}));
}

TEST_F(FileManagerStoreTest, AnAccountantCodeThatLeavesTheStoreReadsNothing) {
    // One document directly in the store's root and one under U1. A code that resolves to the root
    // or above it would find at least one of them.
    putFile(u"KDV1_1111111111_012018-012018-B.PDF"_s);
    putDocument(u"KDV2_1111111111_012018-012018-B.PDF"_s);
    for (const QString& code : {u".."_s, u"U1/.."_s, u"."_s}) {
        SCOPED_TRACE(code.toStdString());
        fModel.reset();
        // Set on the model directly, without Open, replacing the code that model() filled in. The
        // date kind, which Open would have settled, is therefore set by hand too.
        model().UserCode = code;
        model().Filters.Tarih = 2;
        // Such a code counts as an accountant with no documents: the search succeeds with an empty
        // list.
        EXPECT_TRUE(model().GridReQuery(2026));
        EXPECT_TRUE(model().Files.Rows.isEmpty());
    }
}

// Runs Check in a child process, as the other user when the tests run as root (root reads every
// folder), and reports whether it passed.
bool passesWithoutRoot(const std::filesystem::path& Tree, const std::function<bool()>& Check) {
    // An ordinary user needs none of this: the child then runs Check as the same user.
    if (::geteuid() == 0) {
        const auto other = test::otherUser();
        // Without a second user the check cannot be made, and the result counts as not passed.
        if (!other)
            return false;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Tree))
            test::giveToOtherUser(entry.path());
        // The iteration above covers what is inside the tree but not its top folder, so that one
        // is handed over separately.
        test::giveToOtherUser(Tree);
    }
    // Giving up root cannot be undone within a process, so a child does it and the test process
    // keeps its rights.
    const pid_t child = ::fork();
    // The child must leave through _exit on every path. Returning would run the rest of the test a
    // second time and destroy the fixture whose temporary folder the parent still uses.
    if (child == 0) {
        if (::geteuid() == 0) {
            const auto other = test::otherUser();
            // The group goes first: once the user is changed, the process no longer has the right
            // to change its group.
            if (::setgid(other->gid) != 0 || ::setuid(other->uid) != 0)
                ::_exit(2);
        }
        ::_exit(Check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and counts as failed, just like the codes 1
    // (check failed) and 2 (user not changed).
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileManagerStoreTest, FoldersThatCannotBeReadAreSkipped) {
    putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s);
    putDocument(u"KDV1_2222222222_012018-012018-B.PDF"_s);
    putDocument(u"KDV1_3333333333_012018-012018-B.PDF"_s);
    const std::filesystem::path root = storeRoot().toStdString();
    // The temporary folder must let the other user pass.
    std::filesystem::permissions(fDir.path(), std::filesystem::perms(0755));
    const QString folder = storeRoot() + u"/U1"_s;
    // The lambda runs in the child. Its variables are gone when the child ends and just the exit
    // code comes back, so the comparison has to be made inside.
    const bool passed = passesWithoutRoot(root, [&] {
        // Done after the tree has been handed over, since the owner of a folder may change its
        // mode. Without rights the folder cannot be listed, and its document must be missing from
        // the names.
        std::filesystem::permissions(root / "U1/2222222222", std::filesystem::perms::none);
        QStringList names;
        TStoreWalk walk;
        walk.Row = [&](TSenderFile&& row) {
            names << QFileInfo(row.DosyaAdi).fileName();
            return true;
        };
        // The walk has to report that it completed: one unreadable folder is passed over and does
        // not end the reading.
        const bool completed = ReadDeclarationStore(folder, {.Kind = TStoreFilter::Kinds::All}, walk);
        // A folder is read in no particular order, so the names are sorted before they are
        // compared.
        names.sort();
        return completed && names == QStringList{u"KDV1_1111111111_012018-012018-B.PDF"_s,
                                                 u"KDV1_3333333333_012018-012018-B.PDF"_s};
    });
    // The mode was changed on disk and outlives the child. It is set back so that the temporary
    // folder can be read and removed.
    std::filesystem::permissions(root / "U1/2222222222", std::filesystem::perms(0755));
    EXPECT_TRUE(passed);
}

TEST_F(FileManagerStoreTest, WithoutAnAccountantTheSearchWarnsAsksForOneAndDoesNotRead) {
    putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s, test::Noon(2018, 4, 1), u"U2"_s);
    addFirm(u"1111111111"_s, u"Birinci"_s, u"U2"_s);
    TFileManagerModel manager(fStores, storeRoot());
    manager.Open({}, 2026); // no accountant given and none is the default
    // A row left from an earlier search. It must be gone after the refused search, so the list
    // does not show results that belong to no accountant.
    manager.Files.Rows.append(TSenderFile{.VergiNo = u"eski"_s});
    int asked = 0;
    // Stands in for the selection window: it fills the three values through the references and
    // returns true for a choice made. The counter shows how often the user was asked.
    manager.Ports.SelectAccountant = [&](QString& UserCode, QString& PassWord1, QString& PassWord2) {
        ++asked;
        UserCode = u"U2"_s;
        PassWord1 = u"a"_s;
        PassWord2 = u"b"_s;
        return true;
    };
    // False although an accountant was chosen: this call ends with the choice, and the user has to
    // search again.
    EXPECT_FALSE(manager.GridReQuery(2026));
    EXPECT_EQ(fPresenter.Titles(), QStringList{text(declarations_texts::SelectAccountantFirst)});
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(manager.Files.Rows.isEmpty());
    EXPECT_EQ(manager.UserCode, u"U2");
    // The chosen accountant's taxpayers are there; the next search reads the store.
    ASSERT_TRUE(fStores.ClientDataSetFirms.Active());
    EXPECT_EQ(fStores.ClientDataSetFirms.RecordCount(), 1);
    EXPECT_TRUE(manager.GridReQuery(2026));
    EXPECT_EQ(manager.Files.Rows.size(), 1);
    // With the accountant now set, the second search went straight to reading.
    EXPECT_EQ(asked, 1);
}

TEST_F(FileManagerStoreTest, AGivenAccountantIsRecordedAndTheDefaultOneFillsIn) {
    {
        // In a block of its own, so the first manager is gone before the second one opens; what
        // the second knows can come just from the stores.
        TFileManagerModel manager(fStores, storeRoot());
        // The spaces around the code are removed before it is recorded.
        manager.Open({.UserCode = u" 1234567 "_s, .PassWord1 = u"p1"_s, .PassWord2 = u"p2"_s}, 2026);
        EXPECT_EQ(manager.UserCode, u"1234567");
    }
    TFileManagerModel manager(fStores, storeRoot());
    // No accountant is given here, so code and both passwords have to come from the stored
    // default.
    manager.Open({}, 2026);
    // The first accountant of an empty store became its default.
    EXPECT_EQ(manager.UserCode, u"1234567");
    EXPECT_EQ(manager.PassWord1, u"p1");
    EXPECT_EQ(manager.PassWord2, u"p2");
}

TEST_F(FileManagerStoreTest, AQueryCanBeStoppedAndKeepsWhatItRead) {
    // Fifty different ten-digit numbers, 1000000000 to 1000000049, so that the search has plenty
    // left to read when it is stopped.
    for (int i = 0; i < 50; ++i)
        putDocument(u"KDV1_%1_012018-012018-B.PDF"_s.arg(1000000000 + i));
    TFileManagerModel manager(fStores, storeRoot());
    manager.Open({.UserCode = u"U1"_s, .PassWord1 = u"a"_s, .PassWord2 = u"b"_s}, 2026);
    QList<bool> busy;
    int pumps = 0;
    // Both ports report into local variables, which shows the order of the signals and the number
    // of pumps during one search.
    manager.Ports.BusyChanged = [&](bool Busy) { busy << Busy; };
    manager.Ports.Pump = [&] {
        // A close while reading: the walk ends at its next entry.
        if (++pumps == 1)
            manager.Cancel();
    };
    // A stopped search returns false but keeps the rows read up to then. How many there are
    // depends on when the pump is called, so the test asks just for fewer than 50.
    EXPECT_FALSE(manager.GridReQuery(2026));
    // No further pump after the stop: the reading ends without going round again.
    EXPECT_EQ(pumps, 1);
    EXPECT_LT(manager.Files.Rows.size(), 50);
    // The busy state is taken back after a stop too; otherwise the window would stay blocked.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_FALSE(manager.ProcessRunning());
}

TEST_F(FileManagerStoreTest, SelectAllAndNoneOnBothLists) {
    addFirm(u"1111111111"_s, u"Bir"_s);
    addFirm(u"2222222222"_s, u"İki"_s);
    putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s);
    putDocument(u"KDV1_2222222222_012018-012018-B.PDF"_s);
    query();
    model().Show();
    // Away from the first record, so that a pass over the taxpayers which does not return to its
    // place is noticed by the RecNo check.
    fStores.ClientDataSetFirms.MoveTo(1);
    for (bool selected : {true, false}) {
        // Each list has its own ticks, in memory for the declarations and in the data set for the
        // taxpayers, so both tabs are run.
        model().SetAllSelected(TFileManagerTab::Declarations, selected);
        model().SetAllSelected(TFileManagerTab::Taxpayers, selected);
        for (const TSenderFile& row : model().Files.Rows)
            EXPECT_EQ(row.Secim, selected);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(fStores.ClientDataSetFirms.ValueAt(i, u"Secim"_s).toBool(), selected);
        EXPECT_EQ(fStores.ClientDataSetFirms.RecNo(), 1);
    }
    // Closing the window clears the taxpayers' ticks in the saved store.
    model().SetAllSelected(TFileManagerTab::Taxpayers, true);
    model().Close();
    // Opened again after Close, so the ticks checked here are the stored ones.
    fStores.ClientDataSetFirmsOpen(u"U1"_s);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(fStores.ClientDataSetFirms.ValueAt(i, u"Secim"_s).toBool());
    EXPECT_TRUE(model().Files.Rows.isEmpty());
}

TEST_F(FileManagerStoreTest, SearchForTheCurrentTaxpayerTakesItsNumberAsTaxOrIdentityNumber) {
    // Three lengths of number: 10 digits for a tax number, 11 for an identity number, and 3 for
    // neither.
    addFirm(u"1111111111"_s, u"Şirket"_s);
    addFirm(u"22222222222"_s, u"Kişi"_s);
    addFirm(u"123"_s, u"Kısa"_s);
    putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s);
    putDocument(u"KDV1_22222222222_012018-012018-B.PDF"_s);
    model().Open({.UserCode = u"U1"_s, .PassWord1 = u"a"_s, .PassWord2 = u"b"_s}, 2026);
    model().Show();
    fStores.ClientDataSetFirms.MoveTo(1);
    // GridReQuery2 first moves the current taxpayer's number into the filter for its length and
    // clears the other one, then searches. Going from the 11-digit to the 10-digit taxpayer shows
    // that the old number does not stay behind and empty the list.
    ASSERT_TRUE(model().GridReQuery2(2026));
    EXPECT_EQ(model().Filters.TCKimlikNo, u"22222222222");
    EXPECT_EQ(model().Filters.VergiNo, QString());
    EXPECT_EQ(Names(model().Files), QStringList{u"KDV1_22222222222_012018-012018-B.PDF"_s});
    fStores.ClientDataSetFirms.MoveTo(0);
    ASSERT_TRUE(model().GridReQuery2(2026));
    EXPECT_EQ(model().Filters.VergiNo, u"1111111111");
    EXPECT_EQ(model().Filters.TCKimlikNo, QString());
    EXPECT_EQ(Names(model().Files), QStringList{u"KDV1_1111111111_012018-012018-B.PDF"_s});
    // A number of neither length leaves the filters as they were.
    fStores.ClientDataSetFirms.MoveTo(2);
    // For "123" the search still runs and succeeds, with the number of the taxpayer before it.
    ASSERT_TRUE(model().GridReQuery2(2026));
    EXPECT_EQ(model().Filters.VergiNo, u"1111111111");
}

TEST_F(FileManagerStoreTest, TheStoreIsPutAsideOnlyWhileNothingSaysItWasDone) {
    // Store and Aside tell which folders exist before the call, Key what the settings file says,
    // and the last two what is expected afterwards.
    struct Case {
        const char* Label;
        bool Store, Aside;
        const char* Key; // nullptr: not in the file
        bool Moved;
        const char* KeyAfter;
    };
    // The store is moved once and "1" then records that it was done, even when there was no store
    // to move. With "1" already there the store stays. When a ".Eski" folder exists nothing is
    // moved over it and the key stays "0", so the step is still open.
    const Case cases[] = {
        {"first opening", true, false, nullptr, true, "1"},
        {"first opening without a store", false, false, "0", false, "1"},
        {"already done", true, false, "1", false, "1"},
        {"an older copy is there", true, true, "0", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // The cases share one directory, so the store, its older copy and the settings file of the
        // case before are removed first.
        std::filesystem::remove_all(storeRoot().toStdString());
        std::filesystem::remove_all(storeRoot().toStdString() + ".Eski");
        const std::string ini = appDir().toStdString() + "/Telvaran.001";
        std::filesystem::remove(ini);
        if (c.Store)
            putDocument(u"KDV1_1111111111_012018-012018-B.PDF"_s);
        if (c.Aside)
            std::filesystem::create_directories(storeRoot().toStdString() + ".Eski");
        // For a null key no settings file is written at all, which is how a first start looks.
        if (c.Key) {
            IniFile file(ini);
            file.writeString("RunOnce", "Zent_Beyannameler_ReNamed", c.Key);
            ASSERT_TRUE(file.save());
        }
        MigrateDeclarationStore(storeRoot(), QString::fromStdString(ini));
        const std::string document = "/U1/1111111111/2018/KDV1_1111111111_012018-012018-B.PDF";
        // Looks for the document under the new name, so an empty ".Eski" folder would not count as
        // a move.
        EXPECT_EQ(std::filesystem::exists(storeRoot().toStdString() + ".Eski" + document), c.Moved);
        EXPECT_EQ(std::filesystem::exists(storeRoot().toStdString() + document), c.Store && !c.Moved);
        // After the call the store folder must exist in each of these cases: after a move, and
        // where there was no store before, an empty one has been made.
        EXPECT_TRUE(std::filesystem::is_directory(storeRoot().toStdString()) || (!c.Store && !c.Moved && c.Aside));
        EXPECT_EQ(IniFile(ini).readString("RunOnce", "Zent_Beyannameler_ReNamed", "0"), c.KeyAfter);
    }
}

} // namespace
} // namespace telvaran
