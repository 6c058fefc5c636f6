/*
 * Checks how a customer's name, contacts and reseller are found in the vendor database and kept in
 * an Identity. The lookup tests pass a connection from Db() and a licence number straight to
 * LookupCustomer and LookupReSeller. The getter tests build an Identity over files in a temporary
 * folder and hand it over with fModule; there a local setting may win over the database, and a
 * support file may stand in for it.
 */
#include "vendorlink/CustomerLookup.h"

#include "VendorDatabaseFixture.h"
#include "core/Overrides.h"
#include "platform/DriveMap.h"

#include <gtest/gtest.h>

using namespace telvaran;

namespace {

// Customer 1234 served by reseller 77; the vendor itself is customer 1 (from the schema's rows).
class CustomerLookupTest : public test::VendorDatabaseFixture {
protected:
    // The base class comes first, because Sql needs its database. Drive C is mapped into the
    // temporary folder, so that Windows paths such as the one in MakeIdentity lead to the files
    // written here.
    void SetUp() override {
        VendorDatabaseFixture::SetUp();
        std::filesystem::create_directories(fDir / "C/Zent");
        DriveMap map;
        map.set('C', (fDir / "C").string());
        DriveMap::setActive(map);
        Overrides::setTerminalNo(QStringLiteral("001"));
        Overrides::setSiblingFolder({});
        // The getters are given no licence number; this file is where the Identity's 1234 comes
        // from.
        fDir.write("C/Zent/Lisans.Set", "1234\r\n");
        Sql(QStringLiteral("Insert Into oCustomers (Customer_Id, Customer_LicenseNo, Customer_Company, "
                           "Customer_EMail1) Values (77, 77, 'Anadolu Bilgi', '  bayi@anadolu.invalid ')"));
    }
    // Puts the process-wide terminal number and drive map back to empty, so they do not reach into
    // other tests.
    void TearDown() override {
        Overrides::setTerminalNo({});
        DriveMap::setActive(DriveMap());
        VendorDatabaseFixture::TearDown();
    }
    Identity MakeIdentity() {
        IdentityContext context;
        context.programFile = QStringLiteral("C:\\Zent\\Telvaran");
        return Identity(context);
    }
    void SetReSeller(int id) {
        Sql(QStringLiteral("Update oCustomers Set Customer_ReSellerId = ? Where Customer_LicenseNo = 1234"),
            {id});
    }
};

// Values arrive trimmed: '  0216 999 ' is read as "0216 999". An empty column stays empty in the
// facts, and it is the merge that spares the cached value.
TEST_F(CustomerLookupTest, CustomerRowFillsNameAndContacts) {
    Sql(QStringLiteral("Update oCustomers Set Customer_Fax2 = '  0216 999 ', Customer_Phone2 = '' "
                       "Where Customer_LicenseNo = 1234"));
    QSqlDatabase db = Db();
    const auto facts = LookupCustomer(db, QStringLiteral("1234"));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->Company, QStringLiteral("Örnek Mali Müşavirlik"));
    EXPECT_EQ(facts->Contacts.phone1, QStringLiteral("0216 111 11 11"));
    EXPECT_EQ(facts->Contacts.mobile1, QStringLiteral("0532 111 11 11"));
    EXPECT_EQ(facts->Contacts.fax2, QStringLiteral("0216 999"));
    EXPECT_EQ(facts->Contacts.email1, QStringLiteral("ofis@ornek.invalid"));
    EXPECT_TRUE(facts->Contacts.phone2.isEmpty());
    // Fields the row leaves empty keep what the cache had.
    CustomerContacts cache;
    cache.phone2 = QStringLiteral("eski");
    cache.phone1 = QStringLiteral("eski");
    MergeContacts(cache, facts->Contacts);
    EXPECT_EQ(cache.phone2, QStringLiteral("eski"));
    EXPECT_EQ(cache.phone1, QStringLiteral("0216 111 11 11"));
}

TEST_F(CustomerLookupTest, MissingOrInvalidCustomerFindsNothing) {
    QSqlDatabase db = Db();
    // A number without a row, a text that is not a number, and no number at all: none of them
    // finds a customer or a reseller.
    for (const char* licenseNo : {"999", "12a", ""}) {
        SCOPED_TRACE(licenseNo);
        EXPECT_FALSE(LookupCustomer(db, QString::fromUtf8(licenseNo)));
        EXPECT_FALSE(LookupReSeller(db, QString::fromUtf8(licenseNo)));
    }
}

TEST_F(CustomerLookupTest, ReSellerIsTheNamedRowOrTheVendor) {
    struct Case {
        int reSellerId;
        int id;
        const char* name;
        const char* email;
    } const cases[] = {
        {0, 1, "Zent Bilgisayar", "destek@zent.invalid"},
        {77, 77, "Anadolu Bilgi", "bayi@anadolu.invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reSellerId);
        SetReSeller(c.reSellerId);
        QSqlDatabase db = Db();
        const auto rec = LookupReSeller(db, QStringLiteral("1234"));
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->Id, c.id);
        EXPECT_EQ(rec->Name, QString::fromUtf8(c.name));
        EXPECT_EQ(rec->EMail, QString::fromUtf8(c.email));
    }
    // A reseller number without its row finds nothing.
    SetReSeller(55);
    QSqlDatabase db = Db();
    EXPECT_FALSE(LookupReSeller(db, QStringLiteral("1234")));
}

TEST_F(CustomerLookupTest, LicenseNameComesFromTheDatabaseOnceAndIsCached) {
    Identity identity = MakeIdentity();
    // One call fills two caches, the licence name and the contacts.
    EXPECT_EQ(GetLicenseName(identity, *fModule), QStringLiteral("Örnek Mali Müşavirlik"));
    EXPECT_EQ(identity.licenseNameCache(), QStringLiteral("Örnek Mali Müşavirlik"));
    EXPECT_EQ(identity.contacts().mobile1, QStringLiteral("0532 111 11 11"));
    // The cache answers from now on, whatever the database says.
    Sql(QStringLiteral("Update oCustomers Set Customer_Company = 'Yeni' Where Customer_LicenseNo = 1234"));
    EXPECT_EQ(GetLicenseName(identity, *fModule), QStringLiteral("Örnek Mali Müşavirlik"));
}

TEST_F(CustomerLookupTest, DescriptionSettingWinsOverTheDatabase) {
    // The extension is the terminal number set in SetUp. A name from this setting is returned
    // without entering the cache, as the last check shows.
    fDir.write("C/Zent/Telvaran.001", "[Settings]\r\nDescription=Elle Yazilan\r\n");
    Identity identity = MakeIdentity();
    EXPECT_EQ(GetLicenseName(identity, *fModule), QStringLiteral("Elle Yazilan"));
    EXPECT_TRUE(identity.licenseNameCache().isEmpty());
}

TEST_F(CustomerLookupTest, ReSellerFromTheDatabaseFillsTheRecord) {
    SetReSeller(77);
    Identity identity = MakeIdentity();
    // The first getter loads the whole record, Id included, not just the address asked for.
    EXPECT_EQ(GetReSellerEMail(identity, *fModule), QStringLiteral("bayi@anadolu.invalid"));
    EXPECT_EQ(identity.reSeller().Id, 77);
    EXPECT_EQ(GetReSellerName(identity, *fModule), QStringLiteral("Anadolu Bilgi"));
}

TEST_F(CustomerLookupTest, ReSellerNameFallsBackToTheSupportFile) {
    // Removes the vendor's row too; otherwise customer 1 would answer before the support file is
    // read.
    Sql(QStringLiteral("Delete From oCustomers"));
    // Code page 857: "ğ" is 0xA7, the column bar 0xB3.
    struct Case {
        // A file that opens with the training and support heading gives the vendor's name.
        // Otherwise the name is the trimmed text between the first two bars, here "Ege Bilgi", and
        // without bars it is empty. The space after \xB3 also ends the escape: an E directly
        // behind it would be read as another hex digit.
        const char* bytes;
        const char* expected;
    } const cases[] = {
        {"[ E\xA7itim / Destek ]\r\nxx\r\n", "Zent Bilgisayar"},
        {"Bayi\r\n\xB3 Ege Bilgi \xB3 0232 \xB3\r\n", "Ege Bilgi"},
        {"Bayi\r\n   Satir isaretsiz\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        fDir.write("C/Zent/Destek.Dat", c.bytes);
        // A new Identity for each case, as an earlier one may already hold a reseller.
        Identity identity = MakeIdentity();
        EXPECT_EQ(GetReSellerName(identity, *fModule), QString::fromUtf8(c.expected));
        EXPECT_TRUE(GetReSellerEMail(identity, *fModule).isEmpty());
        EXPECT_EQ(identity.reSeller().Id, 1);
    }
}

TEST_F(CustomerLookupTest, UnreachableDatabaseLeavesTheCachesEmpty) {
    // SQLite creates a missing file but not its missing folders, so this database cannot be
    // opened. The getters answer with empty texts, and the failure is not cached as a name.
    fModule->SetConnectionStringZezod(DatabaseConfig::named((fDir / "no/such/folder/x.db").string()));
    Identity identity = MakeIdentity();
    EXPECT_TRUE(GetLicenseName(identity, *fModule).isEmpty());
    EXPECT_TRUE(identity.licenseNameCache().isEmpty());
    EXPECT_TRUE(GetReSellerEMail(identity, *fModule).isEmpty());
}

} // namespace
