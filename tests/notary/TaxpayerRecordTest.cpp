// The taxpayer record sent with a set, built from the information service's answer.
#include "notary/WebServiceTNB.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

// The result has an empty Name, so a caller that puts it into a record names it first. Street,
// door and flat are the same in each address, which leaves only the district and city to show
// which one was used.
XmlElement address(const char* district, const char* city) {
    XmlElement a{"", {}, {}};
    a.add("MahalleSemt", "Moda");
    a.add("CaddeSokak", "Bahariye Cd.");
    a.add("KapiNO", "5");
    a.add("DaireNO", "3");
    a.add("IlceAdi", district);
    a.add("IlAdi", city);
    return a;
}

// A successful answer in which only the identity type and the company kind vary, the two values
// that decide which fields the built record gets.
XmlElement answer(const char* type, const char* company) {
    XmlElement r{"Result", {}, {}};
    r.add("SonucKod", "201");
    r.add("SorguKimlikNO", "1234567890");
    r.add("SorguKimlikNOTipi", type);
    r.add("VergiDairesiKodu", "034250");
    r.add("VergiDairesiAdi", "Kadıköy");
    r.add("Unvan", "Örnek A.Ş.");
    r.add("SirketTuru", company);
    return r;
}

TEST(TaxpayerRecord, TitleFallsBackToTheName) {
    const struct {
        const char* title;
        const char* name;
        const char* surname;
        const char* expected;
    } cases[] = {
        {"Örnek Ltd.", "Ali", "Veli", "Örnek Ltd."},
        {"", "Ali", "Veli", "Ali Veli"},
        {"", "", "Veli", "Veli"},
        {"", "Ali", "", "Ali "},
    };
    // The space belongs to the name and not to the surname: "Veli" alone gets no leading space,
    // while "Ali" alone keeps the trailing one.
    for (const auto& c : cases) {
        XmlElement r;
        r.add("Unvan", c.title);
        r.add("Adi", c.name);
        r.add("Soyadi", c.surname);
        EXPECT_EQ(TaxpayerTitle(r), QString::fromUtf8(c.expected)) << c.expected;
    }
}

// An incomplete business address is dropped as a whole and never merged with the home address.
// With the city İstanbul but no district, the text ends in "Çankaya, Ankara", not in "Çankaya,
// İstanbul".
TEST(TaxpayerRecord, BusinessAddressOnlyWithDistrictAndCity) {
    const struct {
        const char* businessDistrict;
        const char* businessCity;
        const char* expected;
    } cases[] = {
        {"Kadıköy", "İstanbul", "Moda Bahariye Cd. 5/3 Kadıköy, İstanbul"},
        {"", "İstanbul", "Moda Bahariye Cd. 5/3 Çankaya, Ankara"},
        {"Kadıköy", "", "Moda Bahariye Cd. 5/3 Çankaya, Ankara"},
    };
    for (const auto& c : cases) {
        XmlElement r;
        XmlElement business = address(c.businessDistrict, c.businessCity);
        business.Name = "IsAdresi";
        XmlElement home = address("Çankaya", "Ankara");
        home.Name = "IkametgahAdresi";
        r.Children = {business, home};
        EXPECT_EQ(TaxpayerAddress(r), QString::fromUtf8(c.expected)) << c.expected;
    }
    // Qt treats a null and an empty QString as equal, so this asks only for no text.
    EXPECT_EQ(TaxpayerAddress(XmlElement{}), QString());
}

TEST(TaxpayerRecord, OccupationsJoined) {
    XmlElement r;
    // The reference points at the element inside r, so the occupations added below land in the
    // record itself.
    XmlElement& list = r.add("MeslekListesi");
    list.add("Meslek").add("MeslekAdi", "Muhasebe");
    list.add("Meslek").add("MeslekAdi", "Danışmanlık");
    EXPECT_EQ(TaxpayerOccupation(r), QStringLiteral("Muhasebe, Danışmanlık"));
    EXPECT_EQ(TaxpayerOccupation(XmlElement{}), QString());
}

// A comma is the decimal mark and turns the dots into grouping: "1.250.000,50" gives "1250000.50".
// Without a comma a dot stays decimal, as in "250000.75". Two commas make no number, and the
// result is empty as for "abc".
TEST(TaxpayerRecord, DecimalsAsTheServicesReadThem) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"250000", "250000"}, {"250000.75", "250000.75"}, {"250000,75", "250000.75"},
        {"1.250.000,50", "1250000.50"}, {" 1 000 ", "1000"}, {"", ""}, {"abc", ""}, {"1,2,3", ""}, {"-5", "-5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServiceDecimal(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(TaxpayerRecord, CapitalsOnlyForALegalEntity) {
    // The paid capital goes in before the committed one. All three arguments are strings, so
    // swapped amounts would still compile; the different values here show it.
    const XmlElement legal = BuildMukellef(answer("VKN", "Anonim"), u"T1"_s, u"500,5"_s, u"1000"_s);
    EXPECT_EQ(legal.value("KimlikNOTipi"), "VKN");
    EXPECT_EQ(legal.value("TaahhutSermaye"), "1000");
    EXPECT_EQ(legal.value("OdenenSermaye"), "500.5");
    EXPECT_EQ(legal.value("TCSN"), "T1");
    EXPECT_EQ(legal.value("SirketTipi"), "AnonimSirket");

    const XmlElement person = BuildMukellef(answer("TCKN", "Gercek"), u""_s, u"500"_s, u"1000"_s);
    EXPECT_EQ(person.value("KimlikNOTipi"), "TCKN");
    // child() is used because the element must be absent, not merely empty.
    EXPECT_EQ(person.child("TaahhutSermaye"), nullptr);
    EXPECT_EQ(person.child("OdenenSermaye"), nullptr);
    EXPECT_EQ(person.value("SirketTipi"), "GercekKisi");
}

// An unspecified kind and an unknown one are handled alike: the element is left out and no default
// is sent.
TEST(TaxpayerRecord, CompanyKindsMapByNumber) {
    const struct {
        const char* gib;
        const char* sent; // nullptr: no SirketTipi
    } cases[] = {
        {"Belirtilmemis", nullptr}, {"Gercek", "GercekKisi"}, {"Adi", "AdiOrtaklik"}, {"Kollektif", "KollektifSirket"},
        {"AdiKomandit", "AdiKomanditSirket"}, {"ESHKomandit", "EshamliKomanditSirket"}, {"LTD", "LTDSirket"},
        {"Anonim", "AnonimSirket"}, {"Koop", "KooperatifSirket"}, {"Diger", "DigerSirket"}, {"Bilinmeyen", nullptr},
    };
    for (const auto& c : cases) {
        const XmlElement record = BuildMukellef(answer("VKN", c.gib), {}, {}, {});
        if (c.sent)
            EXPECT_EQ(record.value("SirketTipi"), c.sent) << c.gib;
        else
            EXPECT_EQ(record.child("SirketTipi"), nullptr) << c.gib;
    }
}

// Only VKN and TCKN pass through under their own names. MTKN stands here for the remaining types.
TEST(TaxpayerRecord, OtherIdentityTypesAreSentUnspecified) {
    EXPECT_EQ(BuildMukellef(answer("MTKN", "Diger"), {}, {}, {}).value("KimlikNOTipi"), "Belirtilmemis");
}

} // namespace
} // namespace telvaran
