/*
 * Builds the field lists of the three stores and the tables that turn stored numbers into texts.
 * Each is made once, on the first call of its accessor, and the same object is handed out from
 * then on, so callers may keep references and pointers to it. Positions carry meaning in both: a
 * field's place is its column place in the store file, and a lookup text's place is the number
 * that records hold for it. Moving a lookup text therefore changes what existing records say.
 */
#include "mail/StoreLayouts.h"

#include "framework/StringConversions.h"
#include "mail/MailTexts.h"

namespace telvaran {

namespace {

TFieldDef autoInc(const char* name) {
    return {QString::fromLatin1(name), TFieldType::AutoInc};
}
TFieldDef boolean(const char* name) {
    return {QString::fromLatin1(name), TFieldType::Boolean};
}
TFieldDef integer(const char* name) {
    return {QString::fromLatin1(name), TFieldType::Integer};
}
// Size counts characters; a text declared without one gets 20.
TFieldDef wide(const char* name, int size = 20) {
    return {QString::fromLatin1(name), TFieldType::WideString, size};
}
// The trailing true sets Password, which marks the field for protection in the file and keeps it
// out of the grids; a field moved from here to wide() loses both.
TFieldDef secret(const char* name, int size = 20) {
    return {QString::fromLatin1(name), TFieldType::WideString, size, true};
}

TStoreLayout makeAccountants() {
    return {QStringLiteral("Accountants"),
            {autoInc("RecId"),     boolean("Secim"),     boolean("VarSayilan"), wide("KullaniciKodu"),
             secret("Parola", 40), secret("Sifre", 40),  wide("Ad", 40),        wide("SoyAd", 40),
             wide("GSM1"),         wide("GSM2"),         wide("SMSIsim"),       secret("SMSSifre"),
             wide("EPosta1", 100), wide("EPosta2", 100), wide("EPosta3", 100),  wide("EPosta4", 100),
             wide("Rezerv0"),      wide("Rezerv1"),      wide("Rezerv2"),       wide("Rezerv3")}};
}

TStoreLayout makeEMails() {
    // HesapTuru and BaglantiTuru hold numbers from HesapTurleri and BaglantiTurleri; SMTPKanali is
    // a plain number with no table.
    return {QStringLiteral("EMails"),
            {autoInc("RecId"), boolean("Secim"), boolean("VarSayilan"), integer("HesapTuru"),
             wide("HesapAdi", 100), wide("AdSoyAd", 200), wide("Kurulus", 200), wide("EPostaAdr", 100),
             wide("YanitAdr", 100), wide("Kullanici", 100), secret("Parola", 100), wide("SMTPSunucu", 100),
             integer("SMTPKanali"), integer("BaglantiTuru")}};
}

// The left column of the firm table first, then the right one.
TStoreLayout makeFirms() {
    // SirketTuru, KDVDonemi and MuhDonemi are stored as lookup numbers, while codes such as
    // VergiNo and VDKodu are texts, which keeps leading zeros.
    return {QStringLiteral("Firms"),
            {autoInc("RecId"),
             boolean("Secim"),
             boolean("Aktif"),
             boolean("Sirket"),
             integer("SirketTuru"),
             wide("FirmaKodu", 3),
             wide("VergiNo"),
             wide("Unvan", 200),
             wide("Ad", 40),
             wide("SoyAd", 40),
             wide("Adres1", 100),
             wide("Adres2", 100),
             wide("Semt", 40),
             wide("KapiNo", 10),
             wide("DaireNo", 10),
             wide("PostaKodu", 10),
             wide("Ilce", 40),
             wide("Il"),
             wide("Telefon1"),
             wide("Telefon2"),
             wide("Faks1"),
             wide("Faks2"),
             wide("GSM1"),
             wide("GSM2"),
             wide("EPosta1", 100),
             wide("EPosta2", 100),
             wide("EPosta3", 100),
             wide("EPosta4", 100),
             wide("VDKodu"),
             // "province / tax office" outgrows twenty characters for longer names.
             wide("VDIli", 40),
             integer("KDVDonemi"),
             integer("MuhDonemi"),
             wide("IVDKullaniciKodu"),
             secret("IVDParola"),
             secret("IVDSifre"),
             wide("SGKBolgeMd", 40),
             // A workplace number with its dots runs to about thirty characters.
             wide("SGKNo", 40),
             wide("SGKKullaniciKodu"),
             wide("SGKIsYeriKodu"),
             secret("SGKSistemSifresi"),
             secret("SGKIsYeriSifresi"),
             wide("IsKurNo"),
             wide("IsKurTCKimlikNo"),
             secret("IsKurSifre"),
             wide("IBAN", 40),
             wide("TicariSicilNo"),
             secret("Sifre"),
             wide("Rezerv0"),
             wide("Rezerv1"),
             wide("Rezerv2"),
             wide("Rezerv3")}};
}

std::vector<TLookupRow> rows(std::initializer_list<const char16_t*> texts) {
    // Numbers the texts from 0: size() is taken before the push, so the first text gets 0 and the
    // third gets 2.
    std::vector<TLookupRow> result;
    for (const char16_t* t : texts)
        result.push_back({static_cast<int>(result.size()), text(t)});
    return result;
}

} // namespace

int TStoreLayout::IndexOf(const QString& field) const {
    // Ignores case, so "recid" finds RecId. Two names that differ only in case would both lead to
    // the first one.
    for (std::size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    // Has to be tested before the result is used as an index into Fields.
    return -1;
}

const TStoreLayout& AccountantLayout() {
    // A local static is built once even when two threads make the first call together, and it
    // lives until the program ends.
    static const TStoreLayout layout = makeAccountants();
    return layout;
}
const TStoreLayout& EMailLayout() {
    static const TStoreLayout layout = makeEMails();
    return layout;
}
const TStoreLayout& FirmLayout() {
    static const TStoreLayout layout = makeFirms();
    return layout;
}

const std::vector<TLookupRow>& Donemler() {
    using namespace mail_texts;
    // PeriodMonthly is 0, PeriodQuarterly 1 and PeriodNone 2.
    static const auto table = rows({PeriodMonthly, PeriodQuarterly, PeriodNone});
    return table;
}

const std::vector<TLookupRow>& SirketTurleri() {
    using namespace mail_texts;
    // Ten texts, numbers 0 to 9. A new kind belongs at the end; inserted earlier, it would shift
    // the numbers after it, and stored firms would show another kind.
    static const auto table =
        rows({CompanySoleProprietor, CompanyLimited, CompanyJointStock, CompanyCollective, CompanyCommandite,
              CompanyCooperative, CompanyFoundation, CompanyAssociation, CompanySchool, CompanySimple});
    return table;
}

const std::vector<TLookupRow>& HesapTurleri() {
    using namespace mail_texts;
    // AccountOther stands fifth and so has number 4, which OtherAccountType repeats; the two must
    // change together.
    static const auto table =
        rows({AccountHotMail, AccountOffice365, AccountGMail, AccountYahoo, AccountOther});
    return table;
}

const std::vector<TLookupRow>& BaglantiTurleri() {
    using namespace mail_texts;
    // Numbers 0 to 3, from ConnectionNoTls to ConnectionExplicitTls; a record with another number
    // shows no text in the grid.
    static const auto table =
        rows({ConnectionNoTls, ConnectionImplicitTls, ConnectionRequireTls, ConnectionExplicitTls});
    return table;
}

} // namespace telvaran
