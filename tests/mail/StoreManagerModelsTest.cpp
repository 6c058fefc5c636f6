/*
 * Tests the managers of mail accounts and of accountants through their models, without their
 * windows: which record is current after opening, editing and deleting, who inherits the default
 * flag, what the caller gets back on closing and which files a deletion takes along. A test fills
 * a store, builds a model on the same module, calls Activate and then SetCurrent, Delete or Close.
 * Model and test share one data set, so the test sees the model's changes there directly. The
 * answer to the deletion question comes from fPresenter.Answer and has to be set before Delete.
 */
#include "mail/StoreManagerModels.h"

#include "DialogFixture.h"
#include "mail/StoreDefaults.h"
#include "support/ProgramFolder.h"

#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

class EMailManagerModelTest : public test::DialogFixture {
protected:
    TClientDataSet& mails() { return fStores.ClientDataSetEMails; }
    // Accounts "b" (default), "c", "a", in that store order.
    void addThree() {
        // Store order b, c, a differs from name order a, b, c, so a result that follows the grid
        // can be told from one that follows the store.
        addAccount(u"b"_s, true);
        addAccount(u"c"_s);
        addAccount(u"a"_s);
    }
    int recIdOf(const QString& name) {
        // SetCurrent and Delete work with RecId values and not with row numbers, which shift when
        // a record goes. The first account of that name wins; -1 means there is none.
        for (int i = 0; i < mails().RecordCount(); ++i)
            if (mails().ValueAt(i, u"HesapAdi"_s).toString() == name)
                return mails().ValueAt(i, u"RecId"_s).toInt();
        return -1;
    }
};

// Own store handling: every activation reloads the accountant's store (what an editor posted is
// saved and read back), closing saves and closes it.
TEST_F(EMailManagerModelTest, OwnStoreIsOpenedOnActivationAndClosedAtTheEnd) {
    // With false as the last argument the model opens the store itself. Before the first Activate
    // it must report no records.
    TEMailManagerModel manager(fStores, u"100"_s, false);
    EXPECT_FALSE(manager.HasRecords());
    manager.Activate();
    ASSERT_TRUE(mails().Active());
    EXPECT_EQ(mails().FileName(), QFileInfo(fStores.EMailStoreFile(u"100"_s)).absoluteFilePath());
    addThree();
    manager.SetCurrent(recIdOf(u"c"_s));
    manager.Activate(); // back from the editor
    // The three accounts were posted to the data set without telling the model; the second
    // Activate must pick them up for the grid and still keep "c" current.
    EXPECT_EQ(manager.Grid().rowCount(), 3);
    EXPECT_EQ(manager.CurrentName(), u"c"_s);
    manager.Close();
    EXPECT_FALSE(mails().Active());
    // The count is read from the file past the data set, so it shows that Close has written the
    // records.
    EXPECT_EQ(rawQuery(fStores.EMailStoreFile(u"100"_s), u"SELECT COUNT(*) FROM %1"_s.arg(EMailLayout().Table))
                  .at(0)
                  .at(0)
                  .toInt(),
              3);
}

// Shared with the sender: the store stays open and saved, and the record current at the last
// activation (the one just edited) is current again whatever the user moved to afterwards.
TEST_F(EMailManagerModelTest, ExistingConnectionGoesBackToTheRecordOfTheLastActivation) {
    fStores.ClientDataSetEMailsOpen(u"100"_s);
    addThree();
    mails().MoveTo(1); // "c", the account the sender sends from
    TEMailManagerModel manager(fStores, u"100"_s, true);
    manager.Activate();
    manager.SetCurrent(recIdOf(u"b"_s));
    manager.Activate(); // back from an editor that saved "b"
    manager.SetCurrent(recIdOf(u"a"_s));
    // At the last Activate "b" was current; the move to "a" came after it. Close therefore goes
    // back to "b", neither to "a" nor to the "c" that was current when the model was made.
    manager.Close();
    ASSERT_TRUE(mails().Active());
    EXPECT_EQ(mails().AsString(u"HesapAdi"_s), u"b"_s);
    // A second module reads the file while fStores still holds the store open, so the records must
    // be on disk without waiting for a close.
    TDataModuleStores reader(appDir());
    reader.ClientDataSetEMailsOpen(u"100"_s);
    EXPECT_EQ(reader.ClientDataSetEMails.RecordCount(), 3);
}

struct DeleteCase {
    // Becomes the last part of the test's name, so it has to be unique among the cases and made of
    // letters, digits or underscores.
    const char* Name;
    const char* Deleted;
    bool ReverseGrid;        // the grid sorted descending by name instead of the default order
    const char* NewDefaults; // VarSayilan by store order after the deletion
    const char* Current;     // the current record afterwards
};

class EMailDeleteTest : public EMailManagerModelTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(EMailDeleteTest, DeletedDefaultPassesToTheFirstOfTheGrid) {
    const DeleteCase c = GetParam();
    fStores.ClientDataSetEMailsOpen(u"100"_s);
    addThree();
    // Without this line the answer is No and Delete would change nothing.
    fPresenter.Answer = TTaskButton::tbYes;
    TEMailManagerModel manager(fStores, u"100"_s, true);
    manager.Activate();
    manager.SetCurrent(recIdOf(QString::fromLatin1(c.Deleted)));
    // The grid's order is handed over as record ids because the user may sort it. By name it is a,
    // b, c and reversed c, b, a. When the default "b" goes, the flag passes to the first one left
    // in that order: "a" in the first case, "c" in the second.
    std::vector<int> order = SortedRecIds(mails(), u"HesapAdi"_s);
    if (c.ReverseGrid)
        std::reverse(order.begin(), order.end());
    EXPECT_TRUE(manager.Delete(order));
    EXPECT_EQ(fPresenter.Titles(), QStringList{u"E-Posta tanımını silmek istediğinize emin misiniz ?"_s});
    // The flags are listed in store order. After "b" is deleted the store holds c, a, so
    // "false,true" means that "a" is the new default.
    EXPECT_EQ(column(mails(), "VarSayilan").join(u','), QString::fromLatin1(c.NewDefaults));
    // The record that moves up into the deleted one's place in the store becomes current, which
    // need not be the new default: in the first case "a" gets the flag while "c" is current.
    EXPECT_EQ(manager.CurrentName(), QString::fromLatin1(c.Current));
    EXPECT_EQ(manager.Grid().rowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, EMailDeleteTest,
                         ::testing::Values(DeleteCase{"DefaultInNameOrder", "b", false, "false,true", "c"},
                                           DeleteCase{"DefaultInReverseOrder", "b", true, "true,false", "c"},
                                           DeleteCase{"NotTheDefault", "c", false, "true,false", "a"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EMailManagerModelTest, DeleteAnsweredNoOrOnEmptyStoreDoesNothing) {
    fStores.ClientDataSetEMailsOpen(u"100"_s);
    TEMailManagerModel manager(fStores, u"100"_s, true);
    manager.Activate();
    // Delete returns false both when there is nothing to delete and when the user declines, so a
    // caller can't tell the two apart by the result.
    EXPECT_FALSE(manager.Delete({}));
    EXPECT_TRUE(fPresenter.Shown.empty()); // nothing to delete: not even asked
    addThree();
    EXPECT_FALSE(manager.Delete(SortedRecIds(mails(), u"HesapAdi"_s))); // the default answer is No
    EXPECT_EQ(mails().RecordCount(), 3);
}

class AccountantManagerModelTest : public test::DialogFixture {
protected:
    TClientDataSet& accountants() { return fStores.ClientDataSetAccountants; }
    // The result of the insert is dropped, so the caller has to open the store first; a failed
    // insert would show in the later checks.
    void add(TDataModuleStores& stores, const char* code, const char* p1 = "p", const char* p2 = "s") {
        stores.ClientDataSetAccountantsInsert(QString::fromLatin1(code), QString::fromLatin1(p1),
                                              QString::fromLatin1(p2), {}, {});
    }
    void add(const char* code, const char* p1 = "p", const char* p2 = "s") { add(fStores, code, p1, p2); }
    // The content is no valid store, which is enough here since the tests just ask whether the
    // file exists.
    static void touch(const QString& file) { std::ofstream(file.toStdString()) << "x"; }
};

// The manager starts from the file: what another writer saved there is shown.
TEST_F(AccountantManagerModelTest, StartsFromTheFileAndOnTheIncomingAccountant) {
    {
        // The inner block ends this module before the model is made, so both records have to be in
        // the file by then.
        TDataModuleStores other(appDir());
        other.ClientDataSetAccountantsOpen();
        add(other, "100");
        add(other, "200");
    }
    TAccountantManagerModel manager(fStores, {u"200"_s, {}, {}});
    // The rows must be there right after the constructor. "200" is the second record, so finding
    // it current after Activate is not just the effect of starting at the top.
    EXPECT_EQ(manager.Grid().rowCount(), 2);
    manager.Activate();
    EXPECT_EQ(manager.CurrentCode(), u"200"_s);
}

// How the manager is left and what it must hand back: the current record if one was chosen,
// otherwise the incoming values, or empty ones if the incoming code is not in the store.
struct ChoiceCase {
    const char* Name;
    bool Chosen;
    const char* Incoming;
    bool DeleteIncoming;
    const char* Out; // code|password1|password2
};

class AccountantChoiceTest : public AccountantManagerModelTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(AccountantChoiceTest, OutValues) {
    const ChoiceCase c = GetParam();
    fStores.ClientDataSetAccountantsOpen();
    add("100", "p100", "s100");
    add("200", "p200", "s200");
    add("300", "p300", "s300");
    fPresenter.Answer = TTaskButton::tbYes;
    // The passwords in1 and in2 differ from the stored p100 and s100, so the result shows whether
    // they came from the caller or from the record.
    TAccountantManagerModel manager(fStores, {QString::fromLatin1(c.Incoming), u"in1"_s, u"in2"_s});
    manager.Activate();
    // Activate has made the incoming "100" current, so Delete takes that one without a SetCurrent
    // before it.
    if (c.DeleteIncoming)
        manager.Delete(SortedRecIds(accountants(), u"KullaniciKodu"_s));
    manager.SetCurrent(accountants().ValueAt(2, u"RecId"_s).toInt()); // "300" (or the last one left)
    const TAccountantChoice out = manager.Close(c.Chosen);
    EXPECT_EQ(QStringList({out.UserCode, out.PassWord1, out.PassWord2}).join(u'|'), QString::fromLatin1(c.Out));
    EXPECT_FALSE(accountants().Active());
}

// In the second case "300" is current, yet "100" comes back with the caller's in1 and in2. In the
// last two the incoming code was deleted or never existed, and all three parts are empty: "||".
INSTANTIATE_TEST_SUITE_P(Cases, AccountantChoiceTest,
                         ::testing::Values(ChoiceCase{"Chosen", true, "100", false, "300|p300|s300"},
                                           ChoiceCase{"NotChosenIncomingExists", false, "100", false, "100|in1|in2"},
                                           ChoiceCase{"NotChosenIncomingDeleted", false, "100", true, "||"},
                                           ChoiceCase{"NotChosenUnknownIncoming", false, "999", false, "||"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The accountant's firm and mail-account stores go with it, beside the program, whatever the
// current directory; other accountants' stores stay.
TEST_F(AccountantManagerModelTest, DeleteRemovesTheAccountantsStoreFilesWhateverTheCwd) {
    test::ProgramFolder folder;
    fs::create_directories(folder.path());
    TDataModuleStores stores; // the program's folder
    stores.ClientDataSetAccountantsOpen();
    add(stores, "100");
    add(stores, "200");
    for (const char* code : {"100", "200"}) {
        // Both accountants get both files, so a deletion that sweeps the folder would show up in
        // the files of "200".
        touch(stores.FirmStoreFile(QString::fromLatin1(code)));
        touch(stores.EMailStoreFile(QString::fromLatin1(code)));
    }
    test::TempDir elsewhere;
    // A decoy in the folder that is about to become the current one: a deletion by bare file name
    // would hit it and miss the real file beside the program.
    touch(QString::fromStdString((elsewhere.path() / "Telvaran.100.Unv").string()));
    const fs::path cwd = fs::current_path();
    fs::current_path(elsewhere.path());

    fPresenter.Answer = TTaskButton::tbYes;
    TAccountantManagerModel manager(stores, {});
    manager.Activate();
    manager.SetCurrent(stores.ClientDataSetAccountants.ValueAt(0, u"RecId"_s).toInt());
    const bool deleted = manager.Delete(SortedRecIds(stores.ClientDataSetAccountants, u"KullaniciKodu"_s));
    // The current directory belongs to the whole process, so it is put back as soon as Delete has
    // run; later tests would otherwise start in the temporary folder.
    fs::current_path(cwd);

    EXPECT_TRUE(deleted);
    EXPECT_EQ(fPresenter.Titles(),
              QStringList{u"Serbest muhasebeci, mali müşavir tanımını silmek istediğinize emin misiniz ?"_s});
    EXPECT_FALSE(fs::exists(folder.path() / "Telvaran.100.Unv"));
    EXPECT_FALSE(fs::exists(folder.path() / "Telvaran.100.Pst"));
    EXPECT_TRUE(fs::exists(folder.path() / "Telvaran.200.Unv"));
    EXPECT_TRUE(fs::exists(folder.path() / "Telvaran.200.Pst"));
    EXPECT_TRUE(fs::exists(elsewhere.path() / "Telvaran.100.Unv"));
    // "200" is the default now.
    EXPECT_EQ(manager.CurrentCode(), u"200"_s);
    EXPECT_TRUE(stores.ClientDataSetAccountants.AsBoolean(u"VarSayilan"_s));
    manager.Close(false);
}

// Two records that carry the same code share its files: deleting one keeps them for the other.
TEST_F(AccountantManagerModelTest, FilesOfACodeStillInUseStay) {
    fStores.ClientDataSetAccountantsOpen();
    add("100");
    // This record goes straight into the data set and gives a second "100", so two records now
    // stand for the one firm file.
    accountants().Append();
    accountants().SetValue(u"KullaniciKodu"_s, u"100"_s);
    accountants().Post();
    touch(fStores.FirmStoreFile(u"100"_s));
    fPresenter.Answer = TTaskButton::tbYes;
    TAccountantManagerModel manager(fStores, {});
    manager.Activate();
    ASSERT_TRUE(manager.Delete(SortedRecIds(accountants(), u"KullaniciKodu"_s)));
    EXPECT_TRUE(QFileInfo::exists(fStores.FirmStoreFile(u"100"_s)));
}

} // namespace
} // namespace telvaran
