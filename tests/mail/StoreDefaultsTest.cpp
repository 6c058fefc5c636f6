/*
 * Checks which record of a store carries the default tick as records are added, ticked and
 * deleted. SetUp opens both stores, and the tests then take the steps of an editor: append, set,
 * post, and ClearOtherDefault once a record has been ticked, or DeleteKeepingDefault in place of a
 * plain delete. The results are compared as the list of ticked names, because a store can hold no
 * default, one or several.
 */
#include "mail/StoreDefaults.h"

#include "StoreFixture.h"

namespace telvaran {
namespace {

// The default rules on the mail-account store (keyed by account name) and the accountant store
// (keyed by user code), as the editors and managers apply them.
class StoreDefaultsTest : public test::StoreFixture {
protected:
    void SetUp() override {
        fStores.ClientDataSetEMailsOpen(QStringLiteral("K"));
        fStores.ClientDataSetAccountantsOpen();
    }

    TClientDataSet& mails() { return fStores.ClientDataSetEMails; }

    // Without tickDefault the field is left alone rather than set to false, so the tick that the
    // first record of an empty store gets by itself is not overwritten.
    void addAccount(const char* name, bool tickDefault = false) {
        mails().Append();
        mails().SetValue(QStringLiteral("HesapAdi"), QString::fromUtf8(name));
        if (tickDefault)
            mails().SetValue(QStringLiteral("VarSayilan"), true);
        mails().Post();
        if (tickDefault)
            ClearOtherDefault(mails(), QStringLiteral("HesapAdi"), QString::fromUtf8(name));
    }

    // The account names that are defaults, in store order.
    QStringList defaults(TClientDataSet& set, const QString& key) {
        // ValueAt reads by position and leaves the current record where it was, so a test can
        // check current() after this scan.
        QStringList names;
        for (int i = 0; i < set.RecordCount(); ++i)
            if (set.ValueAt(i, QStringLiteral("VarSayilan")).toBool())
                names << set.ValueAt(i, key).toString();
        return names;
    }
    QStringList mailDefaults() { return defaults(mails(), QStringLiteral("HesapAdi")); }
    QString current() { return mails().AsString(QStringLiteral("HesapAdi")); }
};

TEST_F(StoreDefaultsTest, FirstRecordOfAnEmptyStoreIsTheDefault) {
    addAccount("b");
    addAccount("a");
    EXPECT_EQ(mailDefaults(), QStringList{QStringLiteral("b")});

    // Code 2 goes in before code 1, so the tick on 2 shows that the order of adding decides, not
    // the order of the codes.
    fStores.ClientDataSetAccountantsInsert(QStringLiteral("2"), QStringLiteral("p"), QStringLiteral("s"), {},
                                           {});
    fStores.ClientDataSetAccountantsInsert(QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("s"), {},
                                           {});
    EXPECT_EQ(defaults(fStores.ClientDataSetAccountants, QStringLiteral("KullaniciKodu")),
              QStringList{QStringLiteral("2")});
}

TEST_F(StoreDefaultsTest, TickingAnotherMovesTheDefault) {
    addAccount("a");
    addAccount("b");
    addAccount("c", true);
    EXPECT_EQ(mailDefaults(), QStringList{QStringLiteral("c")});
    EXPECT_EQ(current(), QStringLiteral("c"));

    // Unticking the only default leaves the store without one.
    ASSERT_TRUE(mails().Locate(QStringLiteral("HesapAdi"), QStringLiteral("c")));
    mails().Edit();
    mails().SetValue(QStringLiteral("VarSayilan"), false);
    mails().Post();
    EXPECT_TRUE(mailDefaults().isEmpty());
}

// Only the first other default is cleared, as the editors' scan stops at it.
TEST_F(StoreDefaultsTest, ClearingStopsAtTheFirstOtherDefault) {
    addAccount("a");
    addAccount("b");
    // Position 1 is b. It is ticked without ClearOtherDefault, so a, ticked as the first record,
    // and b are both defaults. Adding c then clears a, the first other default found, and leaves b
    // and c.
    for (int i : {1}) {
        mails().MoveTo(i);
        mails().Edit();
        mails().SetValue(QStringLiteral("VarSayilan"), true);
        mails().Post();
    }
    addAccount("c", true);
    EXPECT_EQ(mailDefaults(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(StoreDefaultsTest, DeletingTheDefaultHandsItToTheFirstInGridOrder) {
    // The order of adding differs from the Turkish order on purpose, so that a choice by store
    // order would give another name.
    for (const char* name : {"zeta", "İzmir", "ılık", "alfa", "çamlık"})
        addAccount(name);
    ASSERT_TRUE(mails().Locate(QStringLiteral("HesapAdi"), QStringLiteral("zeta")));
    mails().Edit();
    mails().SetValue(QStringLiteral("VarSayilan"), true);
    mails().Post();
    ClearOtherDefault(mails(), QStringLiteral("HesapAdi"), QStringLiteral("zeta"));
    ASSERT_EQ(mailDefaults(), QStringList{QStringLiteral("zeta")});

    // Turkish order: alfa, çamlık, ılık, İzmir.
    ASSERT_TRUE(mails().Locate(QStringLiteral("HesapAdi"), QStringLiteral("alfa")));
    mails().Delete(); // not the default: nothing moves
    EXPECT_EQ(mailDefaults(), QStringList{QStringLiteral("zeta")});

    ASSERT_TRUE(mails().Locate(QStringLiteral("HesapAdi"), QStringLiteral("zeta")));
    // The store now holds zeta, İzmir, ılık, çamlık. The first one left in store order would be
    // İzmir, but the tick goes to çamlık, the first in Turkish order.
    DeleteKeepingDefault(mails(), QStringLiteral("HesapAdi"));
    EXPECT_EQ(mailDefaults(), QStringList{QStringLiteral("çamlık")});
    // The record that followed the deleted one stays current.
    EXPECT_EQ(current(), QStringLiteral("İzmir"));

    ASSERT_TRUE(mails().Locate(QStringLiteral("HesapAdi"), QStringLiteral("İzmir")));
    DeleteKeepingDefault(mails(), QStringLiteral("HesapAdi"));
    EXPECT_EQ(mailDefaults(), QStringList{QStringLiteral("çamlık")});
}

TEST_F(StoreDefaultsTest, GridOrderGivenByTheCaller) {
    addAccount("a");
    addAccount("b");
    addAccount("c");
    // Record numbers count from 1 in a new store, so this order reads c, b, a. Deleting a, the
    // default, passes the tick to c, while b, which followed a in the store, becomes current.
    const std::vector<int> descending = {3, 2, 1};
    mails().First();
    DeleteKeepingDefault(mails(), descending);
    EXPECT_EQ(mailDefaults(), QStringList{QStringLiteral("c")});
    EXPECT_EQ(current(), QStringLiteral("b"));
}

TEST_F(StoreDefaultsTest, DeletingTheLastRecordLeavesAnEmptyStore) {
    addAccount("a");
    DeleteKeepingDefault(mails(), QStringLiteral("HesapAdi"));
    EXPECT_TRUE(mails().IsEmpty());
    // With no record left to take the tick, the rule for an empty store applies again to the next
    // one added.
    addAccount("b");
    EXPECT_EQ(mailDefaults(), QStringList{QStringLiteral("b")});
}

} // namespace
} // namespace telvaran
