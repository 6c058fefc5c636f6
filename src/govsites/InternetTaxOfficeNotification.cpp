// The taxpayer-information notification and the address-number finder of the internet tax office:
// the taxpayer's page opened, then the notification form filled tab by tab, or the finder's lists
// preselected. The user checks and sends.
#include "govsites/InternetTaxOffice.h"

#include "core/Dispatcher.h"
#include "framework/StringConversions.h"
#include "govsites/BrowserSession.h"
#include "govsites/GovSitesTexts.h"
#include "govsites/InternetTaxOfficeData.h"
#include "govsites/InternetTaxOfficeKeys.h"
#include "govsites/InternetTaxOfficeScripts.h"

#include <QElapsedTimer>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

// Numbered("elkkurum", 1, "aboneno") gives "elkkurum1aboneno"; without a suffix the name ends in
// the number.
QString Numbered(const QString& Name, int N, const QString& Suffix = {}) { return Name + QString::number(N) + Suffix; }

// Builds the call that moves from one tab to another: Tab("isYeriAdresBilgiDiv", "duzenleyenDiv",
// 5) gives tabBelirle("isYeriAdresBilgiDiv", "duzenleyenDiv", "5", "1"). The two names are filled
// in by one arg call and the number by the next.
QString Tab(const char* From, const char* To, int N) {
    return u"tabBelirle(\"%1\", \"%2\", \"%3\", \"1\")"_s.arg(QLatin1String(From), QLatin1String(To)).arg(N);
}

// Turns the result of the ListOptions script into pairs of value and inner HTML. The script's null
// for an absent list becomes an empty result here, so a caller that must tell an absent list from
// an empty one tests isArray first, as AddressFinder does.
QList<std::pair<QString, QString>> Options(const QJsonValue& Value) {
    QList<std::pair<QString, QString>> options;
    for (const QJsonValue& option : Value.toArray())
        options.append({option[0].toString(), option[1].toString()});
    return options;
}

} // namespace

// Expects the tab script to have run already. The field is looked for at once, and the wait is
// entered only when it is not there yet.
bool TInternetTaxOfficeRun::OpenTab(const QString& FirstField) {
    if (fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::HasElement), {FirstField}).toBool())
        return true;
    return WaitFor(FirstField, fPauses.MarkerWait);
}

// Reaches the notification form by one of two ways: an accountant enters the taxpayer's number
// first, a taxpayer goes straight to the page. Both ways meet at the tax office list "vdkodu", and
// the result is true only once the form's "uyruk" field has come.
bool TInternetTaxOfficeRun::TaxpayerPage() {
    if (ActsForTaxpayer(fKeys)) {
        if (!EnterTaxpayerNumber(u"cmd=IVD_MUK_BILGI_BILDIRIM"_s, u"mukellefBilgiBildirimVKNGirisiForm"_s,
                                 u"mukellefBilgiBildirimVKNGirisiForm"_s))
            return false;
    } else {
        const QString menu = text(govsites_texts::IvdNotificationMenu);
        // HasCell compares a cell's whole inner HTML with the text, so the menu text must match
        // the cell exactly, markup and spaces included.
        if (!fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::HasCell), {menu}).toBool()) {
            // Shown in the site's window, where the user is, and not waited for: the next command to the
            // browser would close it. The balloon keeps the message where the other errors are.
            const QString message = text(govsites_texts::IvdNotificationMissing);
            fBrowser.Navigate2(u"javascript:alert(\"%1\")"_s.arg(message));
            ShowCommandError(message);
            return false;
        }
        if (!LoadContent(u"cmd=IVD_MUK_BILGI_BILDIRIM_VKN_GIRIS"_s))
            return false;
    }
    if (!WaitFor(u"vdkodu"_s, fPauses.MarkerWait))
        return false;
    // The same form name is written into the parameters expression below, which gathers the fields
    // to send, so the two must stay alike.
    fForm = u"baslikSonVersionListeleForm"_s;
    if (!fBrowser.SelectForm(fForm, false))
        return false;
    QStringList offices;
    // Only the option values are collected, not the captions, because the chosen one is what goes
    // into the "vdkodu" field. When the list is absent, ChooseTaxOffice gets an empty list.
    for (const auto& option : Options(fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::ListOptions), {u"vdkodu"_s})))
        offices << option.first;
    const QString office = ChooseTaxOffice(offices, Key(u"VergiDairesiKodu"_s));
    // Without an office nothing has been sent yet, and the run of this page ends here.
    if (office.isEmpty())
        return false;
    Field(u"vdkodu"_s, office, u"VergiDairesiKodu"_s);
    const QString parameters = u"getParameterStringFromFormID(\"baslikSonVersionListeleForm\")"_s;
    // YeniGiris "1", the default, loads a new entry into "contentivd"; any other value asks for
    // the BASLIKSONVRS_LISTELE command and loads its answer into "outputDiv". The office must be
    // set before this, since the form's fields are read when the script runs.
    const bool opened =
        Key(u"YeniGiris"_s) == u"1"_s
            ? Script(u"loadAJAXUsingPOST(\"dispatch\", \"contentivd\", "_s + parameters +
                     u" + \"&cmd=IVD_MUK_BILGI_BILDIRIM_YENIGIRIS\")"_s)
            : Script(u"loadAJAXUsingPOST3(\"dispatch\", \"outputDiv\", "_s + parameters +
                     u" + \"&cmd=IVD_MUK_BILGI_BILDIRIM_BASLIKSONVRS_LISTELE\");"_s);
    return opened && WaitFor(u"uyruk"_s, fPauses.MarkerWait);
}

// Opens the finder and preselects the lists from the top down, because each choice decides what
// the next list holds. A level whose key is empty is passed over together with the script that
// would fill the list below it.
bool TInternetTaxOfficeRun::AddressFinder() {
    if (!Script(u"adresNoBulModalAc()"_s) || !WaitFor(u"adresNoBulIlCombo"_s, fPauses.MarkerWait))
        return false;
    struct TLevel {
        const char16_t* Key;
        const char16_t* List;
        const char16_t* Next; // the script that fills the next list, and that list
        const char16_t* NextList;
    };
    // The rows must stay in this order: the NextList of one row is the List of the following one.
    // The last row has no next script, which is what the null pointers mark.
    static const TLevel levels[] = {
        {u"Il", u"adresNoBulIlCombo", u"adresNoBulIlcelerGetir()", u"adresNoBulIlceCombo"},
        {u"Ilce", u"adresNoBulIlceCombo", u"adresNoBulBucaklarGetir()", u"adresNoBulMahalleCombo"},
        {u"Mahalle", u"adresNoBulMahalleCombo", nullptr, nullptr}};
    for (const TLevel& level : levels) {
        const QString name = Key(QString::fromUtf16(level.Key));
        if (name.isEmpty())
            continue;
        const QString list = QString::fromUtf16(level.List);
        const QJsonValue options = fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::ListOptions), {list});
        if (!options.isArray())
            return false;
        // A name that matches no option leaves the list as it stands and is no error; the script
        // for the next list runs all the same.
        if (const auto value = OptionByText(Options(options), name))
            fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::SetListValue), {list, *value});
        // With Il given, adresNoBulIlcelerGetir() runs and adresNoBulIlceCombo is waited for, so
        // the next turn finds its list. The last level has nothing to load and only pauses.
        if (level.Next) {
            if (!Script(QString::fromUtf16(level.Next)) || !fBrowser.Sleep(fPauses.Short) ||
                !WaitFor(QString::fromUtf16(level.NextList), fPauses.MarkerWait))
                return false;
        } else if (!fBrowser.Sleep(fPauses.Short)) {
            return false;
        }
    }
    return true;
}

// Fills the form in the order of its tabs. The order is fixed, since each tab script names both
// the tab being left and the one being opened, and the first step that fails stops those after it.
bool TInternetTaxOfficeRun::Notification() {
    fForm = u"mukBlgBilGirisGuncelleForm"_s;
    if (!fBrowser.SelectForm(fForm, false))
        return false;
    return NotificationGeneral(IsIdentityNumber(Key(u"VergiNo"_s))) && NotificationWorkplace() &&
           NotificationEmployeesAndSubscriptions() && NotificationActivities() && NotificationAddress() &&
           NotificationPreparer();
}

bool TInternetTaxOfficeRun::NotificationGeneral(bool IdentityNumber) {
    // Only a person (identity number) has a shop sign title of their own on this form.
    if (IdentityNumber)
        Field(u"tabelaunvan"_s, Key(u"TabelaUnvani"_s), u"TabelaUnvani"_s);
    Field(u"uyruk"_s, Key(u"Uyrugu"_s), u"Uyrugu"_s);
    Field(u"hukukimahiyet"_s, Key(u"HukukiMahiyeti"_s), u"HukukiMahiyeti"_s);
    // The explanation is written only for the code that also makes it a required key, and likewise
    // for "099" below. Under another code a given explanation is ignored.
    if (Key(u"HukukiMahiyeti"_s) == u"09"_s)
        Field(u"hukukimahiyetdigeraciklama"_s, Key(u"HukukiMahiyetiDigerAciklama"_s), u"HukukiMahiyetiDigerAciklama"_s);
    Field(u"isyerituru"_s, Key(u"IsYeriTuru"_s), u"IsYeriTuru"_s);
    Field(u"isyerinitelik"_s, Key(u"IsYeriNitelik"_s), u"IsYeriNitelik"_s);
    if (Key(u"IsYeriNitelik"_s) == u"099"_s)
        Field(u"isyerinitelikdigeraciklama"_s, Key(u"IsYeriNitelikAciklama"_s), u"IsYeriNitelikAciklama"_s);
    Field(u"isyeriacilisyil"_s, Key(u"AcilisYili"_s), u"AcilisYili"_s);
    Field(u"mukellefiyettur"_s, Key(u"MukellefiyetTuru"_s), u"MukellefiyetTuru"_s);
    // No field's outcome is looked at on the way; a cancelled run or a broken browser is noticed
    // here, before the next tab is opened.
    return !fBrowser.Cancelled() && !fBrowser.Broken();
}

// Fills the social security numbers, the trade registry and the chambers. Like the tabs after it,
// it first runs the tab script and then waits for a field of the new tab.
bool TInternetTaxOfficeRun::NotificationWorkplace() {
    if (!Script(Tab("mukellefIsYeriBilgiDiv1", "mukellefIsYeriBilgiDiv2", 1)) || !OpenTab(u"sgksicilno1"_s))
        return false;
    // An empty first number is declared by clicking the "isyerissksicilnoyok" item instead of
    // leaving the field blank.
    if (Key(u"SicilNo1"_s).isEmpty())
        ClickItem(u"isyerissksicilnoyok"_s);
    else
        Field(u"sgksicilno1"_s, Key(u"SicilNo1"_s), u"SicilNo1"_s);
    for (int n = 2; n <= 10; ++n) {
        const QString value = Key(Numbered(u"SicilNo"_s, n));
        if (value.isEmpty())
            continue;
        // The script runs once for each further number given, and the field of that number must be
        // there before it is filled. With SicilNo1 to SicilNo3 given it runs twice, for
        // sgksicilno2 and then sgksicilno3.
        if (!Script(u"sicilNoBirdenFazla(true)"_s) || !WaitFor(Numbered(u"sgksicilno"_s, n), fPauses.MarkerWait))
            return false;
        Field(Numbered(u"sgksicilno"_s, n), value, Numbered(u"SicilNo"_s, n));
    }
    // The two numbers are written only along with the registry office. One of them may be empty,
    // as MissingNotificationKeys asks for just one.
    if (!Key(u"TicaretSicilMemurlugu"_s).isEmpty()) {
        Field(u"ticaretsicilmemurluk"_s, Key(u"TicaretSicilMemurlugu"_s), u"TicaretSicilMemurlugu"_s);
        Field(u"ticaretsicilno"_s, Key(u"TicaretSicilNo"_s), u"TicaretSicilNo"_s);
        Field(u"sanayisicilno"_s, Key(u"SanayiSicilNo"_s), u"SanayiSicilNo"_s);
    }
    struct TChamber {
        const char16_t* Key;
        const char16_t* Check; // + "durumCheck"
        const char16_t* NameField;
        const char16_t* NumberField;
    };
    // The name field has the same name as the stem of the check box except in the last row, where
    // the name goes into "digerodaaciklama". The key of the number is not in the table: it is the
    // row's key with "SicilNo" added.
    static const TChamber chambers[] = {
        {u"TicaretVeSanayiOdasi", u"ticaretsanayioda", u"ticaretsanayioda", u"ticaretsanayiodasicilno"},
        {u"TicaretOdasi", u"ticaretoda", u"ticaretoda", u"ticaretodasicilno"},
        {u"SanayiOdasi", u"sanayioda", u"sanayioda", u"sanayiodasicilno"},
        {u"DenizTicaretOdasi", u"denizticaretoda", u"denizticaretoda", u"denizticaretodasicilno"},
        {u"EsnafOdasi", u"esnafoda", u"esnafoda", u"esnafodasicilno"},
        {u"DigerOda", u"digeroda", u"digerodaaciklama", u"digerodasicilno"}};
    for (const TChamber& chamber : chambers) {
        const QString key = QString::fromUtf16(chamber.Key);
        if (Key(key).isEmpty())
            continue;
        // For EsnafOdasi this clicks "esnafodadurumCheck", then fills "esnafoda" from EsnafOdasi
        // and "esnafodasicilno" from EsnafOdasiSicilNo.
        ClickItem(QString::fromUtf16(chamber.Check) + u"durumCheck"_s);
        Field(QString::fromUtf16(chamber.NameField), Key(key), key);
        Field(QString::fromUtf16(chamber.NumberField), Key(key + u"SicilNo"_s), key + u"SicilNo"_s);
    }
    return !fBrowser.Cancelled() && !fBrowser.Broken();
}

bool TInternetTaxOfficeRun::NotificationEmployeesAndSubscriptions() {
    if (!Script(Tab("mukellefIsYeriBilgiDiv2", "faaliyetCalisanAbonelikBilgiDiv1", 2)) ||
        !OpenTab(u"_16yasuzerikadin"_s))
        return false;
    static const std::pair<const char16_t*, const char16_t*> employees[] = {
        {u"_16yasuzerikadin", u"OnAltiYasUzeriKadin"},
        {u"_16yasuzerierkek", u"OnAltiYasUzeriErkek"},
        {u"_16yasaltikadin", u"OnAltiYasAltiKadin"},
        {u"_16yasaltierkek", u"OnAltiYasAltiErkek"},
        {u"_16yasuzerikadinengoz", u"OnAltiYasUzeriEngelliKadin"},
        {u"_16yasuzerierkekengoz", u"OnAltiYasUzeriEngelliErkek"},
        {u"_16yasaltikadinengoz", u"OnAltiYasAltiEngelliKadin"},
        {u"_16yasaltierkekengoz", u"OnAltiYasAltiEngelliErkek"}};
    // All eight counts are passed on, the empty ones too, since none of them is a required key.
    for (const auto& [field, key] : employees)
        Field(QString::fromUtf16(field), Key(QString::fromUtf16(key)), QString::fromUtf16(key));
    for (const auto& [utility, field, otherCode] :
         {std::tuple{u"ElkKurumu"_s, u"elkkurum"_s, u"2200"_s}, {u"DGazKurumu"_s, u"dgazkurum"_s, u"3200"_s}})
        for (int n = 1; n <= 3; ++n) {
            const QString key = Numbered(utility, n);
            // A subscription is filled only when both the utility and its subscriber number are
            // given; a half-given one is left out whole.
            if (Key(key).isEmpty() || Key(key + u"AboneNo"_s).isEmpty())
                continue;
            Field(Numbered(field, n), Key(key), key);
            Field(Numbered(field, n, u"aboneno"_s), Key(key + u"AboneNo"_s), key + u"AboneNo"_s);
            // The explanation belongs to the utility's own code, "2200" for the first and "3200"
            // for the second. DGazKurumu1 "3200" thus fills "dgazkurum1digeraciklama" as well.
            if (Key(key) == otherCode)
                Field(Numbered(field, n, u"digeraciklama"_s), Key(key + u"DigerAciklama"_s), key + u"DigerAciklama"_s);
        }
    return !fBrowser.Cancelled() && !fBrowser.Broken();
}

bool TInternetTaxOfficeRun::NotificationActivities() {
    if (!Script(Tab("faaliyetCalisanAbonelikBilgiDiv1", "faaliyetCalisanAbonelikBilgiDiv2", 3)) ||
        !OpenTab(u"faaliyetkodu1"_s))
        return false;
    // Stays true only while each of the six sales values is given, whatever the codes are. It
    // decides below whether the remaining sales are written.
    bool allSales = true;
    for (int n = 1; n <= 6; ++n) {
        const QString code = Key(Numbered(u"FaaliyetKodu"_s, n));
        const QString sales = Key(Numbered(u"FaaliyetKodu"_s, n, u"Satis"_s));
        allSales = allSales && !sales.isEmpty();
        // A row needs both its code and its sales; otherwise it is skipped, and the later rows are
        // still tried.
        if (code.isEmpty() || sales.isEmpty())
            continue;
        const QString field = Numbered(u"faaliyetkodu"_s, n);
        Field(field, code, Numbered(u"FaaliyetKodu"_s, n));
        // Each value goes into two fields: the sales as SalesDisplay shapes them into
        // "satisDisplayed" and as given into "satis", the code into the row's own field and into
        // "gelen". A change to one of a pair must be made to the other.
        Field(field + u"satisDisplayed"_s, SalesDisplay(sales), Numbered(u"FaaliyetKodu"_s, n, u"Satis"_s));
        Field(field + u"gelen"_s, code, Numbered(u"FaaliyetKodu"_s, n));
        Field(field + u"satis"_s, sales, Numbered(u"FaaliyetKodu"_s, n, u"Satis"_s));
        // The total is computed by the page's own script, so it has to run after the row's fields
        // are set. It is repeated for each row filled.
        if (!Script(u"faaliyetKoduSatisToplamHesapla()"_s))
            return false;
    }
    const QString other = Key(u"FaaliyetKoduDigerSatis"_s);
    // With five sales values given and the sixth empty, FaaliyetKoduDigerSatis is not written even
    // when it has a value.
    if (allSales && !other.isEmpty()) {
        Field(u"faaliyetkodudigersatisDisplayed"_s, SalesDisplay(other), u"FaaliyetKoduDigerSatis"_s);
        Field(u"faaliyetkodudigersatis"_s, other, u"FaaliyetKoduDigerSatis"_s);
        if (!Script(u"faaliyetKoduSatisToplamHesapla()"_s))
            return false;
    }
    return fBrowser.Sleep(fPauses.Short);
}

bool TInternetTaxOfficeRun::NotificationAddress() {
    if (!Script(Tab("faaliyetCalisanAbonelikBilgiDiv2", "isYeriAdresBilgiDiv", 4)) || !OpenTab(u"adresnitelik"_s))
        return false;
    const QString ownership = Key(u"IsYeriMulkiyetDurumu"_s);
    // "0" clicks the "kira" item and fills the owner's numbers, "1" clicks the "mulkiyet" item,
    // and any other value clicks neither.
    if (ownership == u"0"_s) {
        ClickItem(u"isyerimulkiyetdurumukira"_s);
        const QString identity = Key(u"IsYeriMulkiyetSahibiTCKimlikNo"_s);
        const QString taxNo = Key(u"IsYeriMulkiyetSahibiVergiKimlikNo"_s);
        // Each number is written to the field and to its "gelen" twin. One of the two numbers may
        // be empty, as only one is required.
        Field(u"isyerimulkiyetsahibitckn"_s, identity, u"IsYeriMulkiyetSahibiTCKimlikNo"_s);
        Field(u"isyerimulkiyetsahibitckngelen"_s, identity, u"IsYeriMulkiyetSahibiTCKimlikNo"_s);
        Field(u"isyerimulkiyetsahibivkn"_s, taxNo, u"IsYeriMulkiyetSahibiVergiKimlikNo"_s);
        Field(u"isyerimulkiyetsahibivkngelen"_s, taxNo, u"IsYeriMulkiyetSahibiVergiKimlikNo"_s);
    } else if (ownership == u"1"_s) {
        ClickItem(u"isyerimulkiyetdurumumulkiyet"_s);
    }
    Field(u"adresnitelik"_s, Key(u"AdresinNiteligi"_s), u"AdresinNiteligi"_s);
    if (Key(u"AdresinNiteligi"_s) == u"6"_s)
        Field(u"adresnitelikdigeraciklama"_s, Key(u"AdresinNiteligiAciklama"_s), u"AdresinNiteligiAciklama"_s);
    if (!Key(u"AdresNo"_s).isEmpty()) {
        Field(u"adresno"_s, Key(u"AdresNo"_s), u"AdresNo"_s);
        if (!Script(u"adresGetir()"_s))
            return false;
        // adresGetir() brings the address for the number just filled in, and "adresIl" is read
        // every 200 ms until it shows some text. Running out of time is no failure: the filling
        // goes on without the address, and only a pause that fails ends the step.
        QElapsedTimer waited;
        waited.start();
        while (fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::ShownText), {u"adresIl"_s}).toString().isEmpty() &&
               waited.elapsed() < fPauses.MarkerWait)
            if (!fBrowser.Sleep(200))
                return false;
    }
    ContactFields(u"MukIrtibatTelefonu"_s, u"adresirtibattel"_s, u"MukEPostaAdresi"_s, u"adreseposta"_s);
    // The item that says there is a web address is clicked only when one is given, before the
    // field is filled.
    if (const QString web = Key(u"MukWebAdresi"_s); !web.isEmpty()) {
        ClickItem(u"webadresidurumvar"_s);
        Field(u"webadres"_s, web, u"MukWebAdresi"_s);
    }
    return !fBrowser.Cancelled() && !fBrowser.Broken();
}

// The telephone split into area code ("…kod") and number ("…no"), the address at "@" into user
// ("…kullaniciadi") and domain ("…domain"), each only when given.
void TInternetTaxOfficeRun::ContactFields(const QString& PhoneKey, const QString& PhoneField, const QString& MailKey,
                                          const QString& MailField) {
    // The field names are made from the stem: "adresirtibattel" becomes "adresirtibattelkod" and
    // "adresirtibattelno". Both parts are filed under the one key they came from.
    if (const QString phone = Key(PhoneKey); !phone.isEmpty()) {
        const auto [area, number] = SplitPhone(phone);
        Field(PhoneField + u"kod"_s, area, PhoneKey);
        Field(PhoneField + u"no"_s, number, PhoneKey);
    }
    // The stem "adreseposta" becomes "adresepostakullaniciadi" and "adresepostadomain" in the same
    // way.
    if (const QString mail = Key(MailKey); !mail.isEmpty()) {
        const auto [user, domain] = SplitEMail(mail);
        Field(MailField + u"kullaniciadi"_s, user, MailKey);
        Field(MailField + u"domain"_s, domain, MailKey);
    }
}

// The last tab. After it the form is left filled, and no script that sends it is run here.
bool TInternetTaxOfficeRun::NotificationPreparer() {
    if (!Script(Tab("isYeriAdresBilgiDiv", "duzenleyenDiv", 5)) || !OpenTab(u"gorevi"_s))
        return false;
    Field(u"gorevi"_s, Key(u"DuzenleyenGorevi"_s), u"DuzenleyenGorevi"_s);
    ContactFields(u"DuzenleyenIrtibatTelefonu"_s, u"duzenleyenirtibattel"_s, u"DuzenleyenEPostaAdresi"_s,
                  u"duzenleyeneposta"_s);
    return !fBrowser.Cancelled() && !fBrowser.Broken();
}

} // namespace telvaran
