/*
 * Builds, for a page of the internet tax office, the list of keys it reads with their defaults,
 * and reports which required ones are empty. InternetTaxOfficeKeys starts from the three login
 * keys and adds the page's own, while MissingInternetTaxOfficeKeys tests the values held in a
 * TSiteKeys by the same names, so a key renamed in one must be renamed in the other. The
 * notification page has by far the longest list, and there the value of one key can make another
 * required. No state is kept between calls.
 */
#include "govsites/InternetTaxOfficeKeys.h"

#include "framework/StringConversions.h"
#include "govsites/GovSitesTexts.h"

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

// Gives each name an empty default. The names are read as Latin-1, so they must stay plain ASCII
// or Latin-1 literals.
QList<TSiteKey> Plain(std::initializer_list<const char*> Names) {
    QList<TSiteKey> keys;
    for (const char* name : Names)
        keys.append({QString::fromLatin1(name), {}});
    return keys;
}

QList<TSiteKey> NotificationKeys() {
    QList<TSiteKey> keys = {{u"TabelaUnvani"_s, u"."_s},     {u"Uyrugu"_s, u"052"_s},
                            {u"HukukiMahiyeti"_s, {}},        {u"HukukiMahiyetiDigerAciklama"_s, {}},
                            {u"IsYeriTuru"_s, u"1"_s},       {u"IsYeriNitelik"_s, {}},
                            {u"IsYeriNitelikAciklama"_s, {}}, {u"MukellefiyetTuru"_s, u"1"_s},
                            {u"AcilisYili"_s, {}}};
    for (int n = 1; n <= 10; ++n)
        keys.append({u"SicilNo"_s + QString::number(n), {}});
    keys += Plain({"TicaretSicilMemurlugu", "TicaretSicilNo", "SanayiSicilNo", "TicaretVeSanayiOdasi",
                   "TicaretVeSanayiOdasiSicilNo", "TicaretOdasi", "TicaretOdasiSicilNo", "SanayiOdasi",
                   "SanayiOdasiSicilNo", "DenizTicaretOdasi", "DenizTicaretOdasiSicilNo", "EsnafOdasi",
                   "EsnafOdasiSicilNo", "DigerOda", "DigerOdaSicilNo", "OnAltiYasUzeriKadin", "OnAltiYasUzeriErkek",
                   "OnAltiYasAltiKadin", "OnAltiYasAltiErkek", "OnAltiYasUzeriEngelliKadin",
                   "OnAltiYasUzeriEngelliErkek", "OnAltiYasAltiEngelliKadin", "OnAltiYasAltiEngelliErkek"});
    // Three keys for each number, nine for each utility: number 1 of the first gives ElkKurumu1,
    // ElkKurumu1AboneNo and ElkKurumu1DigerAciklama. MissingNotificationKeys and the form filling
    // put the names together in the same way.
    for (const QString& utility : {u"ElkKurumu"_s, u"DGazKurumu"_s})
        for (int n = 1; n <= 3; ++n) {
            const QString name = utility + QString::number(n);
            keys += {{name, {}}, {name + u"AboneNo"_s, {}}, {name + u"DigerAciklama"_s, {}}};
        }
    for (int n = 1; n <= 6; ++n) {
        const QString name = u"FaaliyetKodu"_s + QString::number(n);
        keys += {{name, {}}, {name + u"Satis"_s, {}}};
    }
    // The default "0" of IsYeriMulkiyetDurumu is the value for which one of the two owner numbers
    // is required, and "6" of AdresinNiteligi is the value for which the form's explanation is
    // filled, here with ".".
    keys += {{u"FaaliyetKoduDigerSatis"_s, {}},
             {u"IsYeriMulkiyetDurumu"_s, u"0"_s},
             {u"IsYeriMulkiyetSahibiTCKimlikNo"_s, {}},
             {u"IsYeriMulkiyetSahibiVergiKimlikNo"_s, {}},
             {u"AdresinNiteligi"_s, u"6"_s},
             {u"AdresinNiteligiAciklama"_s, u"."_s}};
    keys += Plain({"AdresNo", "MukIrtibatTelefonu", "MukEPostaAdresi", "MukWebAdresi", "DuzenleyenGorevi",
                   "DuzenleyenIrtibatTelefonu", "DuzenleyenEPostaAdresi"});
    return keys;
}

// Both names when both are empty; nothing when either is given.
void EitherOf(const TSiteKeys& Keys, const QString& First, const QString& Second, QStringList& Missing) {
    if (!Keys.Has(First) && !Keys.Has(Second))
        Missing << First << Second;
}

QStringList MissingNotificationKeys(const TSiteKeys& Keys) {
    QStringList missing = Keys.Missing({u"HukukiMahiyeti"_s});
    // The explanation is required only for the code "09", the same code for which
    // NotificationGeneral fills it; "099" below works alike for IsYeriNitelik. The codes are
    // compared as text, so the leading zero counts.
    if (Keys.Value(u"HukukiMahiyeti"_s) == u"09"_s)
        missing += Keys.Missing({u"HukukiMahiyetiDigerAciklama"_s});
    missing += Keys.Missing({u"IsYeriNitelik"_s});
    if (Keys.Value(u"IsYeriNitelik"_s) == u"099"_s)
        missing += Keys.Missing({u"IsYeriNitelikAciklama"_s});
    // One of the two numbers is enough, but when both are empty both names are reported.
    if (Keys.Has(u"TicaretSicilMemurlugu"_s))
        EitherOf(Keys, u"TicaretSicilNo"_s, u"SanayiSicilNo"_s, missing);
    // Each slot stands alone, so ElkKurumu2 may be given without ElkKurumu1. ElkKurumu1 "2200"
    // needs both its AboneNo and its DigerAciklama, while DGazKurumu1 "2200" needs only the
    // AboneNo, since its own code is "3200".
    for (const auto& [utility, otherCode] : {std::pair{u"ElkKurumu"_s, u"2200"_s}, {u"DGazKurumu"_s, u"3200"_s}})
        for (int n = 1; n <= 3; ++n) {
            const QString name = utility + QString::number(n);
            if (!Keys.Has(name))
                continue;
            missing += Keys.Missing({name + u"AboneNo"_s});
            if (Keys.Value(name) == otherCode)
                missing += Keys.Missing({name + u"DigerAciklama"_s});
        }
    // The first activity is required with its sales; activities 2 to 6 need sales only when their
    // code is given.
    missing += Keys.Missing({u"FaaliyetKodu1"_s, u"FaaliyetKodu1Satis"_s});
    for (int n = 2; n <= 6; ++n) {
        const QString name = u"FaaliyetKodu"_s + QString::number(n);
        if (Keys.Has(name))
            missing += Keys.Missing({name + u"Satis"_s});
    }
    if (Keys.Value(u"IsYeriMulkiyetDurumu"_s) == u"0"_s)
        EitherOf(Keys, u"IsYeriMulkiyetSahibiTCKimlikNo"_s, u"IsYeriMulkiyetSahibiVergiKimlikNo"_s, missing);
    return missing;
}

} // namespace

QString InternetTaxOfficeSection(TWebSite Page) {
    switch (Page) {
    case TWebSite::wsIVDSitesi: return u"IVDSitesi"_s;
    case TWebSite::wsIVDYeniSitesi: return u"IVDYeniSitesi"_s;
    case TWebSite::wsIVDSozlesme: return u"IVDSozlesme"_s;
    case TWebSite::wsIVDPOSSorgulama: return u"IVDPOSSorgulama"_s;
    case TWebSite::wsIVDVLSorgulama: return u"IVDVLSorgulama"_s;
    case TWebSite::wsIVDMukellefBildir: return u"IVDMukellefBildir"_s;
    case TWebSite::wsIVDAdresNoBul: return u"IVDAdresNoBul"_s;
    default: return {};
    }
}

// Pages without a text here, wsIVDYeniSitesi among them, get an empty string.
QString InternetTaxOfficeWaitText(TWebSite Page) {
    switch (Page) {
    case TWebSite::wsIVDSitesi: return text(govsites_texts::IvdLogin);
    case TWebSite::wsIVDSozlesme: return text(govsites_texts::IvdContract);
    case TWebSite::wsIVDPOSSorgulama: return text(govsites_texts::IvdPos);
    case TWebSite::wsIVDVLSorgulama: return text(govsites_texts::IvdTaxPlates);
    case TWebSite::wsIVDMukellefBildir: return text(govsites_texts::IvdTaxpayerNotification);
    case TWebSite::wsIVDAdresNoBul: return text(govsites_texts::IvdAddressFinder);
    default: return {};
    }
}

QList<TSiteKey> InternetTaxOfficeKeys(TWebSite Page) {
    QList<TSiteKey> keys = Plain({"KullaniciKodu", "Parola", "Sifre"});
    switch (Page) {
    case TWebSite::wsIVDSozlesme:
        keys.append({u"HedefSayfa"_s, u"A"_s});
        keys += Plain({"MuhOdaSicil", "MuhMuhurKaseNo", "MuhTelNo", "MuhGSMNo", "MuhFaxNo", "MuhEPosta",
                       "MukVergiNo", "MukTCKimlikNo", "MukOdaSicil", "MukTelNo", "MukGSMNo", "MukFaxNo",
                       "MukEPosta", "SozNo", "SozTarihi", "HizSozNo", "HizSozTarihi"});
        break;
    case TWebSite::wsIVDPOSSorgulama: keys += Plain({"Ay", "Yil", "HedefDosya"}); break;
    case TWebSite::wsIVDVLSorgulama:
        keys += {{u"Renk"_s, u"Gri"_s}, {u"Goruntule"_s, u"0"_s}, {u"Musavir"_s, u"1"_s}, {u"VergiNo"_s, {}}};
        break;
    case TWebSite::wsIVDMukellefBildir:
    case TWebSite::wsIVDAdresNoBul:
        // Both pages share these four keys; the finder then adds its three place names and the
        // notification its long list.
        keys += {{u"Musavir"_s, u"1"_s}, {u"VergiNo"_s, {}}, {u"VergiDairesiKodu"_s, {}}, {u"YeniGiris"_s, u"1"_s}};
        keys += Page == TWebSite::wsIVDAdresNoBul ? Plain({"Il", "Ilce", "Mahalle"}) : NotificationKeys();
        break;
    default: break;
    }
    return keys;
}

QStringList MissingInternetTaxOfficeKeys(TWebSite Page, const TSiteKeys& Keys) {
    QStringList missing = Keys.Missing({u"KullaniciKodu"_s, u"Parola"_s, u"Sifre"_s});
    if (Page == TWebSite::wsIVDPOSSorgulama)
        missing += Keys.Missing({u"HedefDosya"_s});
    // With Musavir "1" the plates and the notification need VergiNo to know the taxpayer; with
    // another value they open the user's own page. The address finder needs it either way.
    const bool forTaxpayer = (Page == TWebSite::wsIVDVLSorgulama || Page == TWebSite::wsIVDMukellefBildir) &&
                             ActsForTaxpayer(Keys);
    if (forTaxpayer || Page == TWebSite::wsIVDAdresNoBul)
        missing += Keys.Missing({u"VergiNo"_s});
    if (Page == TWebSite::wsIVDMukellefBildir)
        missing += MissingNotificationKeys(Keys);
    return missing;
}

bool ActsForTaxpayer(const TSiteKeys& Keys) { return Keys.Value(u"Musavir"_s) == u"1"_s; }

bool IsIdentityNumber(const QString& VergiNo) { return VergiNo.size() == 11; }

} // namespace telvaran
