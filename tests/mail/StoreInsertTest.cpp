/*
 * Checks how accountants and firms get into their stores and what is left of them after a save.
 * The insert calls work as add or update: the trimmed code or tax number is looked up, and a match
 * is changed in place instead of being added twice. Opening a store that is already open saves it
 * first, so many tests simply open again to read back what reached the file. Firm and mail stores
 * are kept in separate files for each key, while the accountant store takes no key.
 */
#include "StoreFixture.h"

#include <QDir>

namespace telvaran {
namespace {

class StoreInsertTest : public test::StoreFixture {
protected:
    TClientDataSet& accountants() { return fStores.ClientDataSetAccountants; }
    TClientDataSet& firms() { return fStores.ClientDataSetFirms; }

    // Locate makes the found record current, and AsString reads the current record, so the two
    // must stay in this order. If the code is not found, the test is marked as failed but goes on.
    QString accountant(const char* code, const char* field) {
        EXPECT_TRUE(accountants().Locate(QStringLiteral("KullaniciKodu"), QString::fromUtf8(code)));
        return accountants().AsString(QString::fromUtf8(field));
    }
};

TEST_F(StoreInsertTest, AccountantAddedThenUpdatedKeepingStoredNames) {
    fStores.ClientDataSetAccountantsOpen();
    ASSERT_TRUE(fStores.ClientDataSetAccountantsInsert(QStringLiteral(" 111 "), QStringLiteral("p1 "),
                                                       QStringLiteral(" s1"), QStringLiteral("Ali"),
                                                       QStringLiteral("VELİ")));
    // The code matches the first record because " 111 " was trimmed when it was stored. Both
    // passwords are replaced, but a blank or null name counts as not given and keeps the stored
    // one.
    ASSERT_TRUE(fStores.ClientDataSetAccountantsInsert(QStringLiteral("111"), QStringLiteral("p2"),
                                                       QStringLiteral("s2"), QStringLiteral(" "), QString()));
    ASSERT_EQ(accountants().RecordCount(), 1);
    EXPECT_EQ(accountant("111", "Parola"), QStringLiteral("p2"));
    EXPECT_EQ(accountant("111", "Sifre"), QStringLiteral("s2"));
    EXPECT_EQ(accountant("111", "Ad"), QStringLiteral("Ali"));
    EXPECT_EQ(accountant("111", "SoyAd"), QStringLiteral("VELİ"));

    // The two names are judged separately: Ayşe replaces Ali, while the null surname leaves VELİ
    // as it was.
    ASSERT_TRUE(fStores.ClientDataSetAccountantsInsert(QStringLiteral("111"), QStringLiteral("p2"),
                                                       QStringLiteral("s2"), QStringLiteral("Ayşe"),
                                                       QString()));
    EXPECT_EQ(accountant("111", "Ad"), QStringLiteral("Ayşe"));
    EXPECT_EQ(accountant("111", "SoyAd"), QStringLiteral("VELİ"));
}

TEST_F(StoreInsertTest, AccountantCodesMatchExactly) {
    fStores.ClientDataSetAccountantsOpen();
    ASSERT_TRUE(fStores.ClientDataSetAccountantsInsert(QStringLiteral("abc"), QStringLiteral("p"),
                                                       QStringLiteral("s"), {}, {}));
    // Codes that differ only in case are different accountants, so this adds a second record
    // instead of updating the first.
    ASSERT_TRUE(fStores.ClientDataSetAccountantsInsert(QStringLiteral("ABC"), QStringLiteral("p"),
                                                       QStringLiteral("s"), {}, {}));
    EXPECT_EQ(accountants().RecordCount(), 2);
}

TEST_F(StoreInsertTest, AccountantRefusedWithoutRequiredValues) {
    struct Case {
        const char* name;
        QString code, password1, password2;
    };
    // A text of blanks counts as missing, just like a null one.
    const std::vector<Case> cases = {
        {"no code", QStringLiteral(" "), QStringLiteral("p"), QStringLiteral("s")},
        {"no first password", QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("s")},
        {"no second password", QStringLiteral("1"), QStringLiteral("p"), QString()},
    };
    fStores.ClientDataSetAccountantsOpen();
    // Code 1 exists beforehand, so the two password cases aim at a stored record. A refusal that
    // came after part of the update would show up as a changed password or as the name X.
    ASSERT_TRUE(fStores.ClientDataSetAccountantsInsert(QStringLiteral("1"), QStringLiteral("old"),
                                                       QStringLiteral("old"), {}, {}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(fStores.ClientDataSetAccountantsInsert(c.code, c.password1, c.password2,
                                                            QStringLiteral("X"), QStringLiteral("Y")));
        EXPECT_EQ(accountants().RecordCount(), 1);
        EXPECT_EQ(accountant("1", "Parola"), QStringLiteral("old"));
        EXPECT_EQ(accountant("1", "Ad"), QString());
    }
    fStores.ClientDataSetAccountantsClose();
    // All required values are given here; the insert is refused because the store is closed.
    EXPECT_FALSE(fStores.ClientDataSetAccountantsInsert(QStringLiteral("2"), QStringLiteral("p"),
                                                        QStringLiteral("s"), {}, {}));
}

TEST_F(StoreInsertTest, FirmAddedThenRetitled) {
    fStores.ClientDataSetFirmsOpen(QStringLiteral("111"));
    ASSERT_TRUE(
        fStores.ClientDataSetFirmsInsert(QStringLiteral(" 1234567890 "), QStringLiteral(" Deniz Ltd. ")));
    ASSERT_TRUE(fStores.ClientDataSetFirmsInsert(QStringLiteral("9"), QStringLiteral("Kara A.Ş.")));
    // The same tax number without the blanks finds the first firm, so only its title changes and
    // the count stays at 2.
    ASSERT_TRUE(fStores.ClientDataSetFirmsInsert(QStringLiteral("1234567890"), QStringLiteral("Deniz A.Ş.")));
    ASSERT_EQ(firms().RecordCount(), 2);
    ASSERT_TRUE(firms().Locate(QStringLiteral("VergiNo"), QStringLiteral("1234567890")));
    EXPECT_EQ(firms().AsString(QStringLiteral("Unvan")), QStringLiteral("Deniz A.Ş."));
    EXPECT_TRUE(firms().AsBoolean(QStringLiteral("Aktif")));

    // A blank title is refused even for a known firm, unlike a blank accountant name, which is
    // accepted and ignored.
    EXPECT_FALSE(fStores.ClientDataSetFirmsInsert(QStringLiteral("9"), QStringLiteral(" ")));
    EXPECT_FALSE(fStores.ClientDataSetFirmsInsert(QString(), QStringLiteral("X")));
    ASSERT_TRUE(firms().Locate(QStringLiteral("VergiNo"), QStringLiteral("9")));
    EXPECT_EQ(firms().AsString(QStringLiteral("Unvan")), QStringLiteral("Kara A.Ş."));
}

// Reopening saves; record numbers continue after the highest ever given, even when that record
// was deleted before the save.
TEST_F(StoreInsertTest, RecordNumbersKeptAcrossSaves) {
    fStores.ClientDataSetFirmsOpen(QStringLiteral("1"));
    for (const char* taxNo : {"a", "b", "c"})
        fStores.ClientDataSetFirmsInsert(QString::fromUtf8(taxNo), QStringLiteral("t"));
    ASSERT_TRUE(firms().Locate(QStringLiteral("VergiNo"), QStringLiteral("c")));
    firms().Delete();
    fStores.ClientDataSetFirmsOpen(QStringLiteral("1"));
    ASSERT_EQ(firms().RecordCount(), 2);
    EXPECT_EQ(firms().ValueAt(1, QStringLiteral("RecId")).toInt(), 2);
    // a, b and c were given 1, 2 and 3, and c is gone. The highest number still in the store plus
    // one would be 3 again, but d gets 4, so a number is not used for two records.
    fStores.ClientDataSetFirmsInsert(QStringLiteral("d"), QStringLiteral("t"));
    EXPECT_EQ(firms().AsInteger(QStringLiteral("RecId")), 4);
    fStores.ClientDataSetFirmsClose();
    // Read back once more to see that 4 is kept as stored and not closed up to 3.
    fStores.ClientDataSetFirmsOpen(QStringLiteral("1"));
    ASSERT_TRUE(firms().Locate(QStringLiteral("VergiNo"), QStringLiteral("d")));
    EXPECT_EQ(firms().AsInteger(QStringLiteral("RecId")), 4);
}

// Opening another key saves the open store first; the stores never mix two keys.
TEST_F(StoreInsertTest, OpeningAnotherKeySavesTheOpenStore) {
    fStores.ClientDataSetFirmsOpen(QStringLiteral("A"));
    fStores.ClientDataSetFirmsInsert(QStringLiteral("1"), QStringLiteral("of A"));
    // No close is called in this test, so each switch has to do both halves of the work: write the
    // records of the key being left and load those of the new one. Coming back to A and then to B
    // shows that neither file took over the other's firm.
    fStores.ClientDataSetFirmsOpen(QStringLiteral("B"));
    EXPECT_TRUE(firms().IsEmpty());
    fStores.ClientDataSetFirmsInsert(QStringLiteral("2"), QStringLiteral("of B"));
    fStores.ClientDataSetFirmsOpen(QStringLiteral("A"));
    ASSERT_EQ(firms().RecordCount(), 1);
    EXPECT_EQ(firms().AsString(QStringLiteral("Unvan")), QStringLiteral("of A"));
    fStores.ClientDataSetFirmsOpen(QStringLiteral("B"));
    ASSERT_EQ(firms().RecordCount(), 1);
    EXPECT_EQ(firms().AsString(QStringLiteral("Unvan")), QStringLiteral("of B"));
}

// A record left in edit state is posted by the close that saves it; a cancelled new one is gone.
TEST_F(StoreInsertTest, PendingEditsAndCancelledAppends) {
    fStores.ClientDataSetFirmsOpen(QStringLiteral("A"));
    firms().Append();
    firms().SetValue(QStringLiteral("VergiNo"), QStringLiteral("dropped"));
    firms().Cancel();
    // This record is never posted; the close below has to do it.
    firms().Append();
    firms().SetValue(QStringLiteral("VergiNo"), QStringLiteral("pending"));
    fStores.ClientDataSetFirmsClose();
    fStores.ClientDataSetFirmsOpen(QStringLiteral("A"));
    ASSERT_EQ(firms().RecordCount(), 1);
    EXPECT_EQ(firms().AsString(QStringLiteral("VergiNo")), QStringLiteral("pending"));
    // The cancelled append used up no number, unlike a deleted record, whose number stays taken.
    EXPECT_EQ(firms().AsInteger(QStringLiteral("RecId")), 1);
}

TEST_F(StoreInsertTest, DeletingAnAccountantsFilesSkipsMissingOnes) {
    // Opening for 8 saves the stores of 7, and the closes below save those of 8. No record is
    // added, so this also shows that an empty store still gets its file.
    for (const char* code : {"7", "8"}) {
        fStores.ClientDataSetFirmsOpen(QString::fromUtf8(code));
        fStores.ClientDataSetEMailsOpen(QString::fromUtf8(code));
    }
    fStores.ClientDataSetFirmsClose();
    fStores.ClientDataSetEMailsClose();
    fStores.DeleteAccountantStoreFiles(QStringLiteral("7"));
    // An accountant without any files is passed over quietly, and the files of 8 must remain.
    fStores.DeleteAccountantStoreFiles(QStringLiteral("nobody"));
    EXPECT_EQ(QDir(appDir()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Telvaran.8.Pst"), QStringLiteral("Telvaran.8.Unv")}));
}

} // namespace
} // namespace telvaran
