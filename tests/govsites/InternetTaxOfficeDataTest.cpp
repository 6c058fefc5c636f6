// What the internet tax office run reads from the pages and builds from its keys, without a browser.
#include "govsites/InternetTaxOfficeData.h"
#include "govsites/InternetTaxOfficeKeys.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

// Values pass through the page's own key list, so its defaults and the trimming apply as in a real
// run.
TSiteKeys Keys(TWebSite Page, const QList<std::pair<QString, QString>>& Values) {
    return TSiteKeys::FromValues(InternetTaxOfficeKeys(Page), Values);
}

const QList<std::pair<QString, QString>> kLogin = {
    {u"KullaniciKodu"_s, u"12345678901"_s}, {u"Parola"_s, u"p"_s}, {u"Sifre"_s, u"s"_s}};

TEST(InternetTaxOfficeKeys, DefaultsFillEmptyValuesAndValuesAreTrimmed) {
    // Renk holds only blanks and counts as empty, so it gets the default Gri. The key written as
    // vergino is found as VergiNo, so the case of key names does not matter.
    const TSiteKeys keys = Keys(TWebSite::wsIVDVLSorgulama, {{u"Renk"_s, u"  "_s}, {u"vergino"_s, u" 1234567890 "_s}});
    EXPECT_EQ(keys.Value(u"Renk"_s), u"Gri"_s);
    EXPECT_EQ(keys.Value(u"Goruntule"_s), u"0"_s);
    EXPECT_EQ(keys.Value(u"Musavir"_s), u"1"_s);
    EXPECT_EQ(keys.Value(u"VergiNo"_s), u"1234567890"_s);
    EXPECT_EQ(Keys(TWebSite::wsIVDSozlesme, {}).Value(u"HedefSayfa"_s), u"A"_s);
    const TSiteKeys notification = Keys(TWebSite::wsIVDMukellefBildir, {});
    EXPECT_EQ(notification.Value(u"Uyrugu"_s), u"052"_s);
    EXPECT_EQ(notification.Value(u"IsYeriMulkiyetDurumu"_s), u"0"_s);
    EXPECT_EQ(notification.Value(u"AdresinNiteligiAciklama"_s), u"."_s);
}

// The required keys of each page and their conditions; missing ones are reported together.
TEST(InternetTaxOfficeKeys, RequiredKeysFollowThePageAndTheOtherKeys) {
    struct Case {
        const char* Name;
        TWebSite Page;
        QList<std::pair<QString, QString>> Values;
        QStringList Missing;
    };
    // This set is complete for the notification page, as the "notification complete" case shows.
    // Whatever another case reports therefore comes from the pair it adds. The owner's tax number
    // is in it because IsYeriMulkiyetDurumu defaults to 0, which asks for an owner.
    const QList<std::pair<QString, QString>> notificationBase = kLogin + QList<std::pair<QString, QString>>{
        {u"VergiNo"_s, u"1234567890"_s}, {u"HukukiMahiyeti"_s, u"01"_s}, {u"IsYeriNitelik"_s, u"001"_s},
        {u"FaaliyetKodu1"_s, u"471111"_s}, {u"FaaliyetKodu1Satis"_s, u"10"_s},
        {u"IsYeriMulkiyetSahibiVergiKimlikNo"_s, u"9876543210"_s}};
    // Extra pairs go to the end, and the cases rely on the last value of a key winning:
    // HukukiMahiyeti is 01 in the base and 09 after the addition.
    const auto with = [&](QList<std::pair<QString, QString>> extra) { return notificationBase + extra; };
    // Musavir defaults to 1, so plates need VergiNo until it is set to 0, while the address finder
    // needs it either way. For the trade registry and the owner one of two numbers is enough, but
    // when both are absent both are reported. The lists are compared in order, so the order of the
    // rules is fixed here too.
    const Case cases[] = {
        {"login only", TWebSite::wsIVDSitesi, {}, {u"KullaniciKodu"_s, u"Parola"_s, u"Sifre"_s}},
        {"POS target file", TWebSite::wsIVDPOSSorgulama, kLogin, {u"HedefDosya"_s}},
        {"plates for a taxpayer", TWebSite::wsIVDVLSorgulama, kLogin, {u"VergiNo"_s}},
        {"own plates", TWebSite::wsIVDVLSorgulama, kLogin + QList<std::pair<QString, QString>>{{u"Musavir"_s, u"0"_s}}, {}},
        {"address finder always", TWebSite::wsIVDAdresNoBul,
         kLogin + QList<std::pair<QString, QString>>{{u"Musavir"_s, u"0"_s}}, {u"VergiNo"_s}},
        {"notification complete", TWebSite::wsIVDMukellefBildir, notificationBase, {}},
        {"other legal form", TWebSite::wsIVDMukellefBildir, with({{u"HukukiMahiyeti"_s, u"09"_s}}),
         {u"HukukiMahiyetiDigerAciklama"_s}},
        {"other workplace", TWebSite::wsIVDMukellefBildir, with({{u"IsYeriNitelik"_s, u"099"_s}}),
         {u"IsYeriNitelikAciklama"_s}},
        {"trade registry without numbers", TWebSite::wsIVDMukellefBildir, with({{u"TicaretSicilMemurlugu"_s, u"İstanbul"_s}}),
         {u"TicaretSicilNo"_s, u"SanayiSicilNo"_s}},
        {"trade registry with one number", TWebSite::wsIVDMukellefBildir,
         with({{u"TicaretSicilMemurlugu"_s, u"İstanbul"_s}, {u"SanayiSicilNo"_s, u"5"_s}}), {}},
        {"electricity of another kind", TWebSite::wsIVDMukellefBildir, with({{u"ElkKurumu2"_s, u"2200"_s}}),
         {u"ElkKurumu2AboneNo"_s, u"ElkKurumu2DigerAciklama"_s}},
        {"gas of another kind", TWebSite::wsIVDMukellefBildir,
         with({{u"DGazKurumu1"_s, u"3200"_s}, {u"DGazKurumu1AboneNo"_s, u"7"_s}}), {u"DGazKurumu1DigerAciklama"_s}},
        {"further activity without sales", TWebSite::wsIVDMukellefBildir, with({{u"FaaliyetKodu3"_s, u"1"_s}}),
         {u"FaaliyetKodu3Satis"_s}},
        {"rented without owner", TWebSite::wsIVDMukellefBildir, with({{u"IsYeriMulkiyetSahibiVergiKimlikNo"_s, u" "_s}}),
         {u"IsYeriMulkiyetSahibiTCKimlikNo"_s, u"IsYeriMulkiyetSahibiVergiKimlikNo"_s}},
        {"own workplace", TWebSite::wsIVDMukellefBildir,
         with({{u"IsYeriMulkiyetSahibiVergiKimlikNo"_s, {}}, {u"IsYeriMulkiyetDurumu"_s, u"1"_s}}), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissingInternetTaxOfficeKeys(c.Page, Keys(c.Page, c.Values)), c.Missing) << c.Name;
}

TEST(InternetTaxOfficeKeys, MissingKeysAreNamedInOneMessage) {
    EXPECT_EQ(MissingKeysText({u"Parola"_s, u"HedefDosya"_s}), u"Parola, HedefDosya değer(ler)i tanımsız ya da boş !"_s);
}

// Four leaves make a row; "&nbsp;" and "TOPLAM" leaves count but add nothing; the header goes, and
// an unfinished last row too. The text is what the cell shows (entities decoded).
TEST(InternetTaxOfficeData, PosListRowsFromTheTableLeaves) {
    // Each leaf holds the cell's markup and then its shown text. The 17 leaves make four rows and
    // one left over. The first row is the header, and "yarım" starts a row that never fills.
    const QList<TPosLeaf> leaves = {
        {u"No"_s, u"No"_s},       {u"Banka"_s, u"Banka"_s},  {u"Dönem"_s, u"Dönem"_s}, {u"Tutar"_s, u"Tutar"_s},
        {u"1"_s, u"1"_s},         {u"A &amp; B"_s, u"A & B"_s}, {u"11/2026"_s, u"11/2026"_s}, {u"5,00"_s, u"5,00"_s},
        {u"2"_s, u"2"_s},         {u"C"_s, u"C"_s},          {u"11/2026"_s, u"11/2026"_s}, {u"&nbsp;"_s, u"\u00a0"_s},
        {u"TOPLAM"_s, u"TOPLAM"_s}, {u"&nbsp;"_s, u"\u00a0"_s}, {u"&nbsp;"_s, u"\u00a0"_s}, {u"5,00"_s, u"5,00"_s},
        {u"yarım"_s, u"yarım"_s}};
    // The third row loses its blank amount and gives three fields. The total row keeps only 5,00
    // of its four leaves. "A & B" shows that the second text of the leaf is used.
    EXPECT_EQ(PosListLines(leaves), (QStringList{u"1;A & B;11/2026;5,00"_s, u"2;C;11/2026"_s, u"5,00"_s}));
    EXPECT_TRUE(PosListLines({}).isEmpty());
}

// The code's div is followed three divs on by its time; a code without a time is left out and the
// div at that place is looked at again.
TEST(InternetTaxOfficeData, ApprovalsPairCodesWithTheTimeThreeDivsOn) {
    // K1 at index 1 finds its time at index 4. K2 at index 5 meets onayKodu_2 at index 8 instead
    // of a time and is dropped. Index 8 is then read as a code itself, and K3 finds its time at
    // index 11. Skipping past index 8 would lose K3. The last code is empty and gives no approval
    // although a time follows.
    const QList<std::pair<QString, QString>> divs = {
        {u"info2"_s, u"liste"_s},
        {u"onayKodu_0"_s, u" K1 "_s}, {{}, u"x"_s}, {{}, u"y"_s}, {u"onayZamani_0"_s, u"15.03.2019 10:11:12"_s},
        {u"onayKodu_1"_s, u"K2"_s},   {{}, u"x"_s}, {{}, u"y"_s}, {u"onayKodu_2"_s, u"K3"_s},
        {{}, u"x"_s}, {{}, u"y"_s},   {u"onayZamani_2"_s, u"02.01.2018 08:00:00"_s},
        {u"onayKodu_3"_s, u""_s},     {{}, u"x"_s}, {{}, u"y"_s}, {u"onayZamani_3"_s, u"01.01.2017 08:00:00"_s}};
    const QList<TTaxPlateApproval> approvals = TaxPlateApprovals(divs);
    ASSERT_EQ(approvals.size(), 2);
    // The blanks around " K1 " are gone, so the code can go into a request as it is.
    EXPECT_EQ(approvals[0].Code, u"K1"_s);
    EXPECT_EQ(approvals[0].Year(), u"2019"_s);
    EXPECT_EQ(approvals[1].Code, u"K3"_s);
    EXPECT_EQ(ApprovalTime(approvals[1].Time), QDateTime(QDate(2018, 1, 2), QTime(8, 0)));
}

TEST(InternetTaxOfficeData, OnlyTheFirstOfConsecutiveApprovalsOfAYearIsKept) {
    // A and B are both from 2019, so B is dropped; C starts a new year. Of each run the entry that
    // stands first is kept, which here is the later approval of 2019.
    const QList<TTaxPlateApproval> kept = FirstOfEachYear({{u"A"_s, u"15.03.2019 10:00:00"_s},
                                                           {u"B"_s, u"02.01.2019 10:00:00"_s},
                                                           {u"C"_s, u"10.02.2018 10:00:00"_s}});
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].Code, u"A"_s);
    EXPECT_EQ(kept[1].Code, u"C"_s);
}

TEST(InternetTaxOfficeData, PlateNamesAndAddress) {
    EXPECT_EQ(TaxPlateFileName(u"1234567890"_s, 2018, u"Gri"_s), u"VL_1234567890_012018-122018-VG.PDF"_s);
    // The last letter is the colour's first letter in upper case. For "ışık" that is the dotless
    // I.
    EXPECT_EQ(TaxPlateFileName(u"1234567890"_s, 2018, u"ışık"_s), u"VL_1234567890_012018-122018-VI.PDF"_s);
    // The colour letter and the case of the extension do not matter: a plate in another colour
    // still counts as the plate of that year. The year and the single letter after V do matter, as
    // the next two checks show.
    EXPECT_TRUE(IsTaxPlateOf(u"VL_1234567890_012018-122018-VK.pdf"_s, u"1234567890"_s, 2018));
    EXPECT_FALSE(IsTaxPlateOf(u"VL_1234567890_012017-122017-VK.PDF"_s, u"1234567890"_s, 2018));
    EXPECT_FALSE(IsTaxPlateOf(u"VL_1234567890_012018-122018-VKX.PDF"_s, u"1234567890"_s, 2018));
    // A bare plus in a query is commonly read as a blank, so it has to go out as %2B. The colour
    // is put in lower case by Turkish rules, where İ becomes a plain i; the general rule would add
    // a combining dot and change the encoded text.
    EXPECT_EQ(TaxPlatePath(u"A+1"_s, u"t/k"_s, u"YEŞİL"_s),
              u"/internetvd/dispatch?cmd=IMAJ&subcmd=IVD_VRG_LVH_GORUNTULE&onayKodu=A%2B1&TOKEN=t%2Fk"
              u"&vrgLvhBoyut=buyuk&vrgLvhRenk=ye%C5%9Fil"_s);
}

TEST(InternetTaxOfficeData, TaxOfficeChoiceFallsBackToTheFirstListed) {
    // The empty first entry stands for no office. The fallback passes over it to 034251, and when
    // nothing else is listed the choice stays empty.
    const QStringList offices = {QString(), u"034251"_s, u"006260"_s};
    EXPECT_EQ(ChooseTaxOffice(offices, u"006260"_s), u"006260"_s);
    EXPECT_EQ(ChooseTaxOffice(offices, u"999999"_s), u"034251"_s);
    EXPECT_EQ(ChooseTaxOffice(offices, {}), u"034251"_s);
    EXPECT_EQ(ChooseTaxOffice({QString()}, u"034251"_s), QString());
}

TEST(InternetTaxOfficeData, ListOptionsAreMatchedInTurkishUpperCase) {
    const QList<std::pair<QString, QString>> options = {{{}, u"Seçiniz"_s}, {u"34"_s, u"İSTANBUL"_s}, {u"35"_s, u"IĞDIR"_s}};
    // Turkish upper case turns "istanbul" into İSTANBUL. The general rule would give ISTANBUL and
    // miss the entry. The match is made on the shown text and the option's value is returned.
    EXPECT_EQ(OptionByText(options, u"istanbul"_s), std::optional<QString>(u"34"_s));
    EXPECT_EQ(OptionByText(options, u"ığdır"_s), std::optional<QString>(u"35"_s));
    // Unlike the tax office choice, there is no fallback: a text that is not listed gives no
    // value.
    EXPECT_EQ(OptionByText(options, u"Ankara"_s), std::nullopt);
}

TEST(InternetTaxOfficeData, DisplayAndSplitRules) {
    EXPECT_EQ(SalesDisplay(u"1500.25"_s), u"1500,25"_s);
    EXPECT_EQ(SplitPhone(u"2161234567"_s), std::pair(u"216"_s, u"1234567"_s));
    // With only the three digits of the area code, the number part is empty. An address without
    // "@" likewise stays whole in the first part.
    EXPECT_EQ(SplitPhone(u"216"_s), std::pair(u"216"_s, QString()));
    EXPECT_EQ(SplitEMail(u"ali@ornek.com.tr"_s), std::pair(u"ali"_s, u"ornek.com.tr"_s));
    EXPECT_EQ(SplitEMail(u"ali"_s), std::pair(u"ali"_s, QString()));
}

TEST(InternetTaxOfficeData, NewSiteLoginEncodesEveryValue) {
    // The values hold characters that have a meaning in a query. An unencoded "&" would end the
    // user name at "ab", and a "#" in the picture code would cut off the image id behind it.
    const TSiteKeys keys = Keys(TWebSite::wsIVDYeniSitesi,
                                {{u"KullaniciKodu"_s, u"ab&c"_s}, {u"Parola"_s, u"p=1 ş"_s}, {u"Sifre"_s, u"s+%"_s}});
    EXPECT_EQ(NewSiteLoginPath(keys, u"X2#4Y"_s, u"img 1"_s),
              u"/intvrg_server/assos-login?assoscmd=login&rtype=json&userid=ab%26c&sifre=s%2B%25&parola=p%3D1%20%C5%9F"
              u"&dk=X2%234Y&imageID=img%201"_s);
}

TEST(InternetTaxOfficeData, NewSiteTokenComesOnlyFromTheAnswersTokenField) {
    EXPECT_EQ(NewSiteToken(u"{\"token\":\"a1b2c3\",\"redirectUrl\":\"/x\"}"_s), u"a1b2c3"_s);
    // The token is found after another field and with blanks around the object, so neither its
    // place nor the spacing matters.
    EXPECT_EQ(NewSiteToken(u" {\"redirectUrl\":\"/x\", \"token\":\"z9\"}\n"_s), u"z9"_s);
    // An error answer and a page that is not JSON both give an empty token, so the caller has one
    // test for a failed login. QString() compares equal to any empty string, null or not.
    EXPECT_EQ(NewSiteToken(u"{\"error\":\"Güvenlik kodu hatalı\"}"_s), QString());
    EXPECT_EQ(NewSiteToken(u"<html>hata</html>"_s), QString());
}

} // namespace
} // namespace telvaran
