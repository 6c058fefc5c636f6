/*
 * Keeps a table of site pages and builds from it what a run needs: addresses, key lists, captcha
 * and login data. A page's row is found by its enum value; the host in it selects the configured
 * address, and the worker selects the required keys. Pages that depart from their worker's rule
 * are tested by name in the functions. Key values reach a site through FormUrlEncode, as a query
 * or a post body, or through HtmlEscape, in a page that submits itself.
 */
#include "govsites/SocialSecurityPages.h"

#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "govsites/GovSitesTexts.h"
#include "govsites/SiteAddress.h"

namespace telvaran {

namespace {

namespace t = govsites_texts;
using enum TWebSite;
using enum TSgkHost;
using enum TSgkWorker;

// Each row holds the page, its command word, the host, a first and a second path, the wait text
// and the worker. An empty second path means that the page has no second address. A page without a
// row is treated as a tax office page by the command key tables.
constexpr TSocialSecurityPage kPages[] = {
    {wsSSKSitesi, "SSKSitesi", EDeclaration, "/WPEB/amp/loginldap", "", t::SSKSitesiWait, OpenSGK},
    {wsSSKHizmetBildirimi, "SSKHizmetBildirimi", EDeclaration, "/WPEB/amp/loginldap", "", t::SSKHizmetBildirimiWait, OpenSGK},
    {wsSGKSitesi, "SGKSitesi", Applications, "/SigortaliTescil/amp/loginldap", "", t::SGKSitesiWait, OpenSGK},
    {wsSGKEBorcuYoktur, "SGKEBorcuYoktur", Applications, "/EBorcuYoktur5510/amp/loginldap", "", t::SGKEBorcuYokturWait,
     OpenSGK},
    {wsSGKYenidenYapilandirma, "SGKYenidenYapilandirma", Applications, "/IsverenSistemi", "", t::SGKYenidenYapilandirmaWait,
     OpenSGK},
    {wsSGKVizite, "SGKVizite", Applications, "/vizite/welcome.do", "", t::SGKViziteWait, OpenVizite},
    {wsSGKCalisamazlik, "SGKCalisamazlik", Applications, "/vizite/welcome.do", "", t::SGKCalisamazlikWait, OpenVizite},
    {wsSGKIsKazasiBildir, "SGKIsKazasiBildir", Applications, "/vizite/welcome.do", "", t::SGKIsKazasiBildirWait, OpenVizite},
    {wsSGKIseGiris, "SGKIseGiris", Applications, "/SigortaliTescil/amp/loginldap", "/SigortaliTescil/jsp/anamenu.jsp",
     t::SGKIseGirisWait, OpenSGK},
    {wsSGKIstenAyrilma, "SGKIstenAyrilma", Applications, "/SigortaliTescil/amp/loginldap",
     "/SigortaliTescil/jsp/istenAyrilis.jsp", t::SGKIstenAyrilmaWait, OpenSGK},
    {wsIsKurSitesi, "IsKurSitesi", IsKur, "/", "", t::IsKurSitesiWait, OpenIsKur},
};

QStringList Names(std::initializer_list<const char*> Names) {
    QStringList result;
    for (const char* name : Names)
        result << QString::fromLatin1(name);
    return result;
}

// These lists are built at program start, so the static initialisation of another source file must
// not depend on them.
const QStringList kSgkLogin = Names({"KullaniciKodu", "IsYeriKodu", "SistemSifresi", "IsYeriSifresi"});
const QStringList kViziteLogin = Names({"KullaniciKodu", "IsYeriKodu", "IsYeriSifresi"});
const QStringList kEmployee = Names({"TCKimlikNo", "Gun", "Ay", "Yil"});
// All of these are optional and without a default: SocialSecurityKeys lists them,
// SocialSecurityRequiredKeys does not.
const QStringList kLeaving = Names({"BelgeTuru",     "GunSayisi",      "Ucret",          "Prim",           "IseGirisGun",
                                    "IseGirisAy",    "IstenCikisGun",  "IstenCikisAy",   "BelgeTuru2",     "GunSayisi2",
                                    "Ucret2",        "Prim2",          "IseGirisGun2",   "IseGirisAy2",    "EksikGunNedeni",
                                    "EksikGunSayisi", "EksikGunNedeni2", "EksikGunSayisi2", "AyrilisNedeni", "CSGBSektor",
                                    "CSGBMeslek",    "CSGBDosyaNo",    "CSGBIl"});

// The hiring keys with their defaults.
const QList<TSiteKey> kHiring = {
    {QStringLiteral("SigortalilikKodu"), QStringLiteral("0")}, {QStringLiteral("Cinsiyeti"), {}},
    {QStringLiteral("MedeniHali"), {}},                        {QStringLiteral("OgrenimDurumu"), {}},
    {QStringLiteral("MezuniyetYili"), {}},                     {QStringLiteral("MezuniyetBolumu"), {}},
    {QStringLiteral("OzurlulukKodu"), QStringLiteral("H")},    {QStringLiteral("EskiHukumlu"), QStringLiteral("H")},
    {QStringLiteral("OtuzGundenAz"), QStringLiteral("H")},     {QStringLiteral("GunSayisi"), {}},
    {QStringLiteral("Gorevi"), QStringLiteral("02")},
};

// Does not look for duplicates, so the lists added for one page must not share a name.
void Add(QList<TSiteKey>& Keys, const QStringList& Names) {
    for (const QString& name : Names)
        Keys << TSiteKey{name, {}};
}

// "name=value" pairs joined by "&", every value form-encoded.
QByteArray JoinPairs(const QList<std::pair<const char*, QString>>& Pairs) {
    // Only the values are encoded, so the names must be plain form names. The pairs a: "x y" and
    // b: "1&2" give "a=x+y&b=1%262"; an empty value still leaves its "name=".
    QByteArray joined;
    for (const auto& [name, value] : Pairs) {
        if (!joined.isEmpty())
            joined += '&';
        joined += name;
        joined += '=';
        joined += FormUrlEncode(value);
    }
    return joined;
}

} // namespace

std::span<const TSocialSecurityPage> SocialSecurityPages() { return kPages; }

// The pointer leads into the constant table and stays valid; null means that the page has no row,
// which callers must test.
const TSocialSecurityPage* FindSocialSecurityPage(TWebSite WebSite) {
    for (const TSocialSecurityPage& page : kPages)
        if (page.WebSite == WebSite)
            return &page;
    return nullptr;
}

QString SgkAddress(TSgkHost Host, const QString& Path) {
    const WebConfig web = CurrentInstallConfig().Web;
    switch (Host) {
    case EDeclaration: return SiteAddress(web.SgkEDeclarationHost, Path);
    case Applications: return SiteAddress(web.SgkApplicationsHost, Path);
    case IsKur: return SiteAddress(web.IsKurHost, Path);
    }
    return {};
}

TOpenSGKRec MakeOpenSGKRec(TWebSite WebSite, const QString& Section) {
    TOpenSGKRec rec;
    rec.Section = Section;
    rec.WebSite = WebSite;
    if (const TSocialSecurityPage* page = FindSocialSecurityPage(WebSite)) {
        rec.WebAdr1 = SgkAddress(page->Host, QString::fromLatin1(page->WebAdr1));
        // The test is needed because an empty path would give the address of the bare host, not an
        // empty one.
        if (*page->WebAdr2)
            rec.WebAdr2 = SgkAddress(page->Host, QString::fromLatin1(page->WebAdr2));
    }
    return rec;
}

// The worker decides the basic list, and single pages add to it. wsSGKIseGiris, for example, needs
// the four login keys and the four of kEmployee, eight in all; a page without a row needs none.
QStringList SocialSecurityRequiredKeys(TWebSite WebSite) {
    const TSocialSecurityPage* page = FindSocialSecurityPage(WebSite);
    if (!page)
        return {};
    switch (page->Worker) {
    case OpenIsKur: return Names({"TCKimlikNo", "Sifre", "IsKurNo"});
    case OpenVizite:
        // The accident page does without TCKimlikNo, which the other two pages of this worker
        // need.
        return WebSite == wsSGKIsKazasiBildir ? kViziteLogin : kViziteLogin + QStringList{QStringLiteral("TCKimlikNo")};
    case OpenSGK: break;
    }
    QStringList required = kSgkLogin;
    if (WebSite == wsSSKHizmetBildirimi)
        required << QStringLiteral("KaynakDosya");
    if (WebSite == wsSGKIseGiris || WebSite == wsSGKIstenAyrilma)
        required += kEmployee;
    return required;
}

// Starts from the required keys, so a name added there is listed here as well, and the command key
// table can mark it as required. For wsSGKIseGiris that makes 8 required keys, 2 optional ones and
// the 11 of kHiring, 21 together.
QList<TSiteKey> SocialSecurityKeys(TWebSite WebSite) {
    QList<TSiteKey> keys;
    Add(keys, SocialSecurityRequiredKeys(WebSite));
    if (WebSite == wsSGKIseGiris || WebSite == wsSGKIstenAyrilma)
        Add(keys, Names({"MeslekAdi", "IsKolu"}));
    if (WebSite == wsSGKIseGiris)
        keys += kHiring;
    if (WebSite == wsSGKIstenAyrilma)
        Add(keys, kLeaving);
    if (WebSite == wsSGKCalisamazlik)
        Add(keys, Names({"RaporBaslamaTarihi", "IseBaslamaTarihi"}));
    return keys;
}

// Treats "00" as no value: setting the key to empty gives its default, which is empty in the lists
// built here. A run without this key is left unchanged.
void PrepareSocialSecurityKeys(TSiteKeys& Keys) {
    const QString industry = QStringLiteral("IsKolu");
    if (Keys.Value(industry) == QLatin1String("00"))
        Keys.Set(industry, {});
}

// An empty occupation stays empty and does not become two blanks, so the result can still be
// tested for a missing one.
QString SiteOccupation(const TSiteKeys& Keys) {
    const QString occupation = Keys.Value(QStringLiteral("MeslekAdi"));
    return occupation.isEmpty() ? occupation : occupation + QStringLiteral("  ");
}

TSgkCaptcha SocialSecurityCaptcha(TWebSite WebSite) {
    switch (WebSite) {
    case wsSSKSitesi:
    case wsSSKHizmetBildirimi: return {1, EDeclaration, "/WPEB/PG"};
    case wsSGKSitesi:
    case wsSGKIseGiris:
    case wsSGKIstenAyrilma: return {2, Applications, "/SigortaliTescil/PG"};
    // Kind 3 sets the code length to 5, but this page is not the one CaptchaAddress(3) gives, so
    // an ask for it has to carry its own address.
    case wsSGKYenidenYapilandirma: return {3, Applications, "/IsverenSistemi/PG"};
    default: return {};
    }
}

QByteArray FormUrlEncode(const QString& Value) {
    // The characters a browser leaves as they are in such a form; a blank becomes "+".
    QByteArray encoded = Value.toUtf8().toPercentEncoding("*-._", "~");
    // At this point a plus sign of the value is already "%2B" and a percent sign "%25", so each
    // "%20" stands for a blank: "a b+c" becomes "a+b%2Bc".
    encoded.replace("%20", "+");
    return encoded;
}

// PostBody is also the result for pages that are not named here, so a new page that logs in
// through its address must be added.
TSgkLogin SocialSecurityLogin(TWebSite WebSite) {
    return WebSite == wsSGKYenidenYapilandirma || WebSite == wsSSKHizmetBildirimi ? TSgkLogin::QueryString
                                                                                    : TSgkLogin::PostBody;
}

// The pair names are the site's form fields, and the code goes last; a key that was not read is
// sent as an empty field.
QByteArray SgkLoginBody(const TSiteKeys& Keys, const QString& Code) {
    return JoinPairs({{"j_username", Keys.Value(QStringLiteral("KullaniciKodu"))},
                      {"isyeri_kod", Keys.Value(QStringLiteral("IsYeriKodu"))},
                      {"j_password", Keys.Value(QStringLiteral("SistemSifresi"))},
                      {"isyeri_sifre", Keys.Value(QStringLiteral("IsYeriSifresi"))},
                      {"isyeri_guvenlik", Code}});
}

// The "?" is added without a look at WebAdr1, which must therefore not have a query yet. The two
// pages that log in this way differ in the names of the user and password fields. The encoded
// query is plain ASCII, so reading it as Latin-1 loses nothing.
QString SgkLoginAddress(TWebSite WebSite, const QString& WebAdr1, const TSiteKeys& Keys, const QString& Code) {
    const bool declaration = WebSite == wsSSKHizmetBildirimi;
    const QByteArray query = JoinPairs({{declaration ? "j_username" : "username", Keys.Value(QStringLiteral("KullaniciKodu"))},
                                        {"isyeri_kod", Keys.Value(QStringLiteral("IsYeriKodu"))},
                                        {declaration ? "j_password" : "password", Keys.Value(QStringLiteral("SistemSifresi"))},
                                        {"isyeri_sifre", Keys.Value(QStringLiteral("IsYeriSifresi"))},
                                        {"isyeri_guvenlik", Code}});
    return WebAdr1 + u'?' + QString::fromLatin1(query) + QStringLiteral("&_target=self");
}

// Works in one pass over the input, so the "&" of an entity just written is not escaped again:
// "a<b&c" gives "a&lt;b&amp;c". A single quote passes unchanged, so an attribute value has to
// stand in double quotes.
QString HtmlEscape(const QString& Value) {
    QString escaped;
    escaped.reserve(Value.size());
    for (const QChar c : Value) {
        switch (c.unicode()) {
        case u'&': escaped += QStringLiteral("&amp;"); break;
        case u'<': escaped += QStringLiteral("&lt;"); break;
        case u'>': escaped += QStringLiteral("&gt;"); break;
        case u'"': escaped += QStringLiteral("&quot;"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Builds a page that opens a window and posts the login into it as soon as it has loaded. Unlike
// SgkLoginBody it has no field for a security code.
QString EBorcuYokturLoginPage(const QString& WebAdr1, const TSiteKeys& Keys) {
    // The address stands in a script string: its quote and backslash must not end it.
    QString action = WebAdr1;
    // The backslash comes first, since the other two replacements add backslashes that must not be
    // doubled. "<" is written as an escape because "</Script>" inside the string would end the
    // script element.
    action.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'<', QStringLiteral("\\x3c"));
    // Both texts go into one arg call, so a "%1" or "%2" inside a key's value is not taken for a
    // placeholder, as it could be with chained calls.
    const auto hidden = [&Keys](const char* Name, const char* Key) {
        return QStringLiteral("<InPut Type = \"Hidden\" Name = \"%1\" Value = \"%2\"/>")
            .arg(QString::fromLatin1(Name), HtmlEscape(Keys.Value(QString::fromLatin1(Key))));
    };
    // The number is the indentation in blanks. The order inside SubmitForm matters: the window is
    // opened under its name first, then the form gets that name as its target, and only then is it
    // sent. The script stands before the form but runs on load, when FormA exists.
    const QList<std::pair<int, QString>> lines = {
        {0, QStringLiteral("<HTML>")},
        {2, QStringLiteral("<Head>")},
        {4, QStringLiteral("<Script Language = \"JavaScript\">")},
        {6, QStringLiteral("function SubmitForm() {")},
        {8, QStringLiteral("EBildirgeUygulamaPopUp = window.open(\"\", \"EBildirgeUygulamaPopUp\", \"Width = \" + "
                           "screen.availWidth + \", Height = \" + screen.availHeight + \", MenuBar = No, ToolBar = No, "
                           "Status = Yes, Directories = No, Location = No, ScrollBars = Yes, ReSizable = Yes, AlwaysRaised "
                           "= No, ScreenX = 20, ScreenY = 5, TitleBar = Yes, Z-Lock = Yes, Left = 0, Top = 0\");")},
        {8, QStringLiteral("FormA.action = \"%1\";").arg(action)},
        {8, QStringLiteral("FormA.target = \"EBildirgeUygulamaPopUp\";")},
        {8, QStringLiteral("EBildirgeUygulamaPopUp.focus();")},
        {8, QStringLiteral("FormA.submit();")},
        {8, QStringLiteral("}")},
        {4, QStringLiteral("</Script>")},
        {2, QStringLiteral("</Head>")},
        {2, QStringLiteral("<Body OnLoad = \"SubmitForm();\">")},
        {4, QStringLiteral("<Form Name = \"FormA\" Id = \"FormA\" Method = \"Post\">")},
        {6, hidden("j_username", "KullaniciKodu")},
        {6, hidden("isyeri_kod", "IsYeriKodu")},
        {6, hidden("j_password", "SistemSifresi")},
        {6, hidden("isyeri_sifre", "IsYeriSifresi")},
        {4, QStringLiteral("</Form>")},
        {2, QStringLiteral("</Body>")},
        {0, QStringLiteral("</HTML>")},
    };
    QString page;
    // The last line also ends with a line break.
    for (const auto& [blanks, line] : lines)
        page += QString(blanks, u' ') + line + QStringLiteral("\r\n");
    return page;
}

} // namespace telvaran
