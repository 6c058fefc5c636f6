// Stamp duty by filing year from the vendor database's oTaxes (the schema's sample rows).
#include "vendorlink/TaxValues.h"

#include "VendorDatabaseFixture.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

class TaxValuesTest : public test::VendorDatabaseFixture {};

TEST_F(TaxValuesTest, TheYearsRowOrNothing) {
    QSqlDatabase db = Db();
    EXPECT_EQ(LookupTaxValue(db, 2019), 53.5);
    EXPECT_FALSE(LookupTaxValue(db, 1999));
    Sql(QStringLiteral("Insert Into oTaxes (Tax_Year, Tax_Value) Values (2031, 99.99)"));
    EXPECT_EQ(LookupTaxValue(db, 2031), 99.99);
}

TEST_F(TaxValuesTest, FromTheMainThreadOverAWorkersConnection) {
    EXPECT_EQ(TaxValueOfYear(*fModule, 2018), 45.2);
    EXPECT_FALSE(TaxValueOfYear(*fModule, 1999));
}

} // namespace
} // namespace telvaran
