/*
 * Opens the social-security and employment-agency pages in a driven browser, logs in with the keys
 * of the command's section and, for certain pages, goes on to upload a file or fill a
 * notification. InstallSocialSecuritySites registers a handler per page; the handler looks the
 * page up, shows the wait window and runs one of three workers through RunThread. A worker reads
 * its keys and checks its address before it makes its TBrowserSession, so a command with missing
 * settings opens no browser. From then on the steps share the session's current window and
 * selected form, which is why SelectForm comes before the fields are filled. A step that cannot go
 * on returns early, and no result reaches the handler.
 */
#include "govsites/SocialSecuritySites.h"

#include "core/CommandContext.h"
#include "core/CoreTexts.h"
#include "core/Dispatcher.h"
#include "core/Identity.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/Utils.h"
#include "framework/WaitWindow.h"
#include "govsites/BrowserSecurityCode.h"
#include "govsites/BrowserSession.h"
#include "govsites/BrowserUpload.h"
#include "govsites/GovSitesTexts.h"
#include "govsites/LoginPageFile.h"
#include "govsites/SiteCommandKeys.h"
#include "govsites/SiteRun.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QUrl>

#include <optional>

namespace telvaran {

namespace {

using enum TWebSite;

const QString kForm1 = QStringLiteral("form1");
const QString kFormTemp = QStringLiteral("formTemp");
// Goes with the bodies of SgkLoginBody, which are form-encoded pairs; the server needs this type
// to split them into fields.
const QString kFormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");
// How often the EBorcuYoktur run looks for its pop-up window.
constexpr int kPopUpPollMs = 200;

// A form's item by name or position; null when the form or the item is missing.
constexpr char kFormItem[] = R"(
var form = document.forms[arguments[0]];
var item = form ? form.elements[arguments[1]] : null;
if (item && !item.tagName && item.length) item = item[0];
return item || null;)";

// An element of the document by id, else by name.
constexpr char kDocumentItem[] = R"(
return document.getElementById(arguments[0]) || document.getElementsByName(arguments[0])[0] || null;)";

// The first submit input inside the element with the id.
constexpr char kSubmitInside[] = R"(
var holder = document.getElementById(arguments[0]);
if (!holder) return null;
var inputs = holder.getElementsByTagName('input');
for (var i = 0; i < inputs.length; i++)
  if (String(inputs[i].getAttribute('type')).toUpperCase() === 'SUBMIT') return inputs[i];
return null;)";

// A document without a body gives an empty string, so the search for a heading simply finds
// nothing.
constexpr char kBodyHtml[] = "return document.body ? document.body.innerHTML : '';";

// The script returns either an element or null; null becomes an empty TBrowserElement, which
// callers hand straight on to Click. The element is tied to the session's main window as it is at
// this moment.
TBrowserElement ScriptElement(TBrowserSession& Browser, const char* Script, const QJsonArray& Args) {
    const auto element = WebDriverClient::ElementOf(Browser.ExecuteScript({}, QLatin1String(Script), Args));
    return element ? TBrowserElement{Browser.MainWindow(), {}, *element} : TBrowserElement{};
}

// A string looks the item up by its name, a number by its position counted from 0. Where several
// controls share the name, the script takes the first of them.
TBrowserElement FormItem(TBrowserSession& Browser, const QString& Form, const QJsonValue& Item) {
    return ScriptElement(Browser, kFormItem, QJsonArray{Form, Item});
}

// The result matters in FillHiring, which tries another button after a failed click; the other
// callers go on without looking at it.
bool ClickFormItem(TBrowserSession& Browser, const QString& Form, const QJsonValue& Item) {
    return Browser.Click(FormItem(Browser, Form, Item));
}

// Searches the whole document, so it needs no selected form and also reaches controls that lie
// outside one.
bool ClickDocumentItem(TBrowserSession& Browser, const QString& Id) {
    return Browser.Click(ScriptElement(Browser, kDocumentItem, QJsonArray{Id}));
}

// Tells a step that failed because the run is over from one that failed because the page lacks an
// item.
bool Stopped(const TBrowserSession& Browser) { return Browser.Cancelled() || Browser.Broken(); }

// Sets the form's field to the key's value; the key names the field in a failure message, and
// the run goes on after one.
class TFieldFiller {
public:
    TFieldFiller(TBrowserSession& Browser, const TSiteKeys& Keys) : fBrowser(Browser), fKeys(Keys) {}
    void operator()(const char* Field, const char* Key) const {
        const QString key = QString::fromLatin1(Key);
        fBrowser.SetFormField(QString::fromLatin1(Field), fKeys.Value(key), false, key);
    }
    // For values that are changed before they go into the form, such as the occupation or the
    // dates; Key then serves just to name the field in a message.
    void operator()(const char* Field, const QString& Value, const char* Key) const {
        fBrowser.SetFormField(QString::fromLatin1(Field), Value, false, QString::fromLatin1(Key));
    }

private:
    // Both are references, so a filler must not outlive the session and the keys it was made from.
    TBrowserSession& fBrowser;
    const TSiteKeys& fKeys;
};

// The common start of every worker: the keys, or nothing after the missing-keys balloon.
std::optional<TSiteKeys> ReadPageKeys(const CommandContext& Context, const QString& Section, TWebSite WebSite) {
    // The required keys are checked as the command gives them. PrepareSocialSecurityKeys comes
    // afterwards, so its rule that "IsKolu" "00" counts as not given has not been applied yet at
    // the check.
    TSiteKeys keys = TSiteKeys::FromCommand(Context, Section, SiteCommandKeys(WebSite));
    if (ReportMissingKeys(keys.Missing(SocialSecurityRequiredKeys(WebSite))))
        return std::nullopt;
    PrepareSocialSecurityKeys(keys);
    return keys;
}

// True means that the message was shown and the caller has to stop. The address is empty when
// SgkAddress found its host unset.
bool ReportUnsetAddress(const QString& Address) {
    if (!Address.isEmpty())
        return false;
    ShowCommandError(text(govsites_texts::SiteAddressNotSet));
    return true;
}

// The scratch window opened and closed once, then the run's window, maximised.
bool OpenBrowserAfterScratch(TBrowserSession& Browser) {
    if (!Browser.OpenScratchBrowser())
        return false;
    Browser.WaitForScratchBrowser();
    Browser.QuitScratchBrowser();
    // The run may have been cancelled during the scratch window's wait, so this is checked before
    // the real window opens.
    if (Stopped(Browser) || !Browser.OpenBrowser())
        return false;
    ShowMaximized(Browser);
    return true;
}

// Moves the current window out of the screen, as the form that once carried the login page was.
void MoveOffScreen(TBrowserSession& Browser) {
    if (!Browser.UseFrame({}))
        return;
    try {
        // The window moves by its own size plus one pixel: one of 1024 by 768 goes to x -1025 and
        // y -769, which puts its right and bottom edges at -1. Width and height are not sent, so
        // the size stays as it was.
        const QJsonObject rect = Browser.Client()->Command("GET", QStringLiteral("/window/rect")).toObject();
        Browser.Client()->Command("POST", QStringLiteral("/window/rect"),
                                  {{QStringLiteral("x"), -(rect.value(u"width").toInt() + 1)},
                                   {QStringLiteral("y"), -(rect.value(u"height").toInt() + 1)}});
    } catch (const WebDriverError&) {
        // A window manager may keep it on the screen; the page still does its work.
    }
}

// The login page posts into a window of its own; that window becomes the run's. The page's file
// is removed as soon as that window is there, and in any case when the run ends.
void OpenEBorcuYoktur(TBrowserSession& Browser, const TOpenSGKRec& Rec, const TSiteKeys& Keys) {
    TLoginPageFile page;
    if (!page.Write(EBorcuYokturLoginPage(Rec.WebAdr1, Keys))) {
        ShowCommandError(text(govsites_texts::LoginPageNotWritten));
        return;
    }
    if (!Browser.OpenBrowser())
        return;
    // Remembered before the page posts, because the search below may also find this window and
    // must not take it for the pop-up.
    const QString loader = Browser.MainWindow();
    MoveOffScreen(Browser);
    if (!Browser.Navigate2(QUrl::fromLocalFile(page.Path()).toString()))
        return;
    QString popUp;
    for (;;) {
        // There is no limit on the number of tries: the loop ends when a window other than the
        // loader is found, when the browser is no longer open or when the pause is broken off.
        popUp = Browser.FindIEWindow(Rec.WebAdr1);
        if (!popUp.isEmpty() && popUp != loader)
            break;
        if (!Browser.IsOpen() || !SitePause(kPopUpPollMs, false))
            return;
    }
    page.Remove();
    // The loader is closed only once the pop-up exists, so the browser is never left without a
    // window.
    if (Browser.UseWindow(loader)) {
        try {
            Browser.Client()->CloseWindow();
        } catch (const WebDriverError&) {
            // Left open; the user may close it.
        }
    }
    // Needed after the close above: the driver has no current window then, and further commands
    // would fail until another one is chosen.
    Browser.UseWindow(popUp);
}

bool LogIn(TBrowserSession& Browser, const TOpenSGKRec& Rec, const TSiteKeys& Keys, const QString& Code) {
    // The page decides how the login travels: as a query string in the address, or as a form body
    // posted to WebAdr1. Both carry the same keys and the security code.
    if (SocialSecurityLogin(Rec.WebSite) == TSgkLogin::QueryString)
        Browser.Navigate2(SgkLoginAddress(Rec.WebSite, Rec.WebAdr1, Keys, Code));
    else
        Browser.Navigate2(Rec.WebAdr1, SgkLoginBody(Keys, Code), kFormHeader, QStringLiteral("self"));
    // True means that the two-second pause ran to its end, not that the site accepted the login.
    return SitePause(2000);
}

void UploadServiceDeclaration(TBrowserSession& Browser, const QString& File) {
    if (!Browser.WaitForBrowser())
        return;
    const QString transfer = SgkAddress(TSgkHost::EDeclaration, QStringLiteral("/WPEB/amp/dosyatransfer"));
    // Each part runs only if the one before it succeeded, so the upload starts from a loaded
    // transfer page after four more seconds.
    if (!Browser.Navigate2(transfer) || !Browser.WaitForBrowser() || !SitePause(4000))
        return;
    UpLoadFilesHTTPPost(Browser, transfer, QStringLiteral("frame1"), {QStringLiteral("dosya")}, {File}, {}, {});
    SitePause(8000);
}

// FirstHiring counts only together with Hiring. On a first hiring FillHiring has already set
// "SigortalilikKodu" through "cmb_SigTur", so "sigtur" is left out here.
void FillCommonPart(TBrowserSession& Browser, const TSiteKeys& Keys, bool Hiring, bool FirstHiring) {
    const TFieldFiller fill(Browser, Keys);
    if (Hiring && !FirstHiring)
        fill("sigtur", "SigortalilikKodu");
    if (Hiring) {
        fill("30gundenaz", "OtuzGundenAz");
        // The number of days goes in only when the key is exactly "E"; with any other value, a
        // small "e" included, "gunsayisi" is not touched.
        if (Keys.Value(QStringLiteral("OtuzGundenAz")) == QLatin1String("E"))
            fill("gunsayisi", "GunSayisi");
    }
    // The list's entries are written with two blanks after a given name, so the key's plain text
    // would not do; a failure message still names "MeslekAdi".
    fill("cbMeslek", SiteOccupation(Keys), "MeslekAdi");
    fill("csgbiskolukod", "IsKolu");
    if (Hiring) {
        fill("cbgorev", "Gorevi");
    } else {
        fill("tx_csgb_S", "CSGBSektor");
        fill("tx_csgb_Meslek", "CSGBMeslek");
        fill("tx_csgb_DosyaNo", "CSGBDosyaNo");
        fill("tx_csgb_Il", "CSGBIl");
    }
}

// Goes through two further pages before it fills anything. The form is selected anew after each
// click, since the earlier selection belongs to the page just left.
void FillHiring(TBrowserSession& Browser, const TSiteKeys& Keys) {
    if (!Browser.SelectForm(kForm1, false))
        return;
    // Some pages offer the hiring under the third button.
    if (!ClickFormItem(Browser, kForm1, QStringLiteral("button2"))) {
        // A failed click can mean a missing "button2" or a run that is over; only in the first
        // case is "button3" worth trying.
        if (Stopped(Browser))
            return;
        ClickFormItem(Browser, kForm1, QStringLiteral("button3"));
    }
    if (!SitePause(8000) || !Browser.SelectForm(kForm1, false))
        return;
    // Position 5 is the sixth control of the form, so this depends on the order of the controls on
    // the page.
    ClickFormItem(Browser, kForm1, 5);
    if (!SitePause(8000) || !Browser.SelectForm(kForm1, false))
        return;
    // The site answers with one of two forms, told apart by a heading in the page's HTML. This has
    // to be known before the first field is filled, because the date fields have different names
    // in each.
    const bool first = Browser.ExecuteScript({}, QLatin1String(kBodyHtml)).toString().contains(text(govsites_texts::FirstHiringHeading));
    const TFieldFiller fill(Browser, Keys);
    if (first) {
        fill("tx_IsGirTarGG", "Gun");
        fill("tx_IsGirTarAA", "Ay");
        fill("tx_IsGirTarYY", "Yil");
        fill("cmb_SigTur", "SigortalilikKodu");
        fill("cmb_Cinsiyeti", "Cinsiyeti");
        fill("cmb_MedeniHal", "MedeniHali");
    } else {
        // The same three date keys as above, under the names of the other form; this form gets no
        // sex or marital status, and its insurance code follows in FillCommonPart.
        fill("tx_TekIsGirTarGG", "Gun");
        fill("tx_TekIsGirTarAA", "Ay");
        fill("tx_TekIsGirTarYY", "Yil");
    }
    fill("cmb_OgrenimDurum", "OgrenimDurumu");
    fill("mezuniyetYil", "MezuniyetYili");
    fill("tx_MezuniyetBlm", "MezuniyetBolumu");
    fill("cmb_Ozurkod", "OzurlulukKodu");
    fill("cmb_eskiHukumlu", "EskiHukumlu");
    FillCommonPart(Browser, Keys, true, first);
}

void FillLeaving(TBrowserSession& Browser, const TSiteKeys& Keys) {
    if (!Browser.SelectForm(kForm1, false))
        return;
    const TFieldFiller fill(Browser, Keys);
    // Each pair is the form's field and then the key, the order in which the filler takes them.
    // The keys of the first set carry no number, those of the second end in 2: "gun1" takes
    // "GunSayisi" and "gun2" takes "GunSayisi2".
    static const std::pair<const char*, const char*> fields[] = {
        {"belgetur1", "BelgeTuru"},        {"gun1", "GunSayisi"},
        {"heu1", "Ucret"},                 {"prim_ikrm1", "Prim"},
        {"isegirisgun1", "IseGirisGun"},   {"isegirisay1", "IseGirisAy"},
        {"istencikgun1", "IstenCikisGun"}, {"istencikay1", "IstenCikisAy"},
        {"belgetur2", "BelgeTuru2"},       {"gun2", "GunSayisi2"},
        {"heu2", "Ucret2"},                {"prim_ikrm2", "Prim2"},
        {"isegirisgun2", "IseGirisGun2"},  {"isegirisay2", "IseGirisAy2"},
        {"eksikgunnedeni", "EksikGunNedeni"}, {"eksikgunsayisi", "EksikGunSayisi"},
        {"eksikgunnedeni2", "EksikGunNedeni2"}, {"eksikgunsayisi2", "EksikGunSayisi2"},
        {"txtnedenKodu", "AyrilisNedeni"},
    };
    for (const auto& [field, key] : fields)
        fill(field, key);
    // With Hiring false this adds the four "tx_csgb" fields and leaves out the hiring ones.
    FillCommonPart(Browser, Keys, false, false);
}

// The hiring or leaving notification of the employee, reached from the logged-in window.
void OpenEmployeeForm(TBrowserSession& Browser, const TOpenSGKRec& Rec, const TSiteKeys& Keys, const QString& Code) {
    // When no window matches WebAdr1, the run stays in its current window.
    const QString window = Browser.FindIEWindow(Rec.WebAdr1);
    if (!window.isEmpty())
        Browser.UseWindow(window);
    // The login body is posted a second time, now to WebAdr2 and with the same security code, so
    // no new code is asked for.
    Browser.Navigate2(Rec.WebAdr2, SgkLoginBody(Keys, Code), kFormHeader, QStringLiteral("self"));
    if (!SitePause(8000) || !Browser.SelectForm(kForm1, false))
        return;
    // Any page with a WebAdr2 that is not wsSGKIstenAyrilma is treated as a hiring; a new kind of
    // page needs its own case here and below.
    const bool leaving = Rec.WebSite == wsSGKIstenAyrilma;
    const TFieldFiller fill(Browser, Keys);
    fill("tckno", "TCKimlikNo");
    if (leaving) {
        fill("tx_TekIsCikTarGG", "Gun");
        fill("tx_TekIsCikTarAA", "Ay");
        fill("tx_TekIsCikTarYY", "Yil");
    }
    // Sends the identity number, and for a leaving also the date; the notification's own form
    // comes on the next page.
    ClickFormItem(Browser, kForm1, QStringLiteral("button1"));
    if (!SitePause(8000))
        return;
    if (leaving)
        FillLeaving(Browser, Keys);
    else
        FillHiring(Browser, Keys);
}

} // namespace

void ThreadOpenSGK(const CommandContext& Context, const TOpenSGKRec& Rec) {
    const std::optional<TSiteKeys> keys = ReadPageKeys(Context, Rec.Section, Rec.WebSite);
    if (!keys || ReportUnsetAddress(Rec.WebAdr1))
        return;
    QString upload;
    // The file is checked before the browser opens, so a wrong path costs the user no login. The
    // message shows the path as the command gives it, not the converted one.
    if (Rec.WebSite == wsSSKHizmetBildirimi) {
        const QString given = keys->Value(QStringLiteral("KaynakDosya"));
        upload = Identity::nativePath(given);
        if (upload.isEmpty() || !QFileInfo(upload).isFile()) {
            ShowCommandError(FillPlaceholders(text(core_texts::FileNotFound), {given}));
            return;
        }
    }
    TBrowserSession browser(SiteBrowserLaunch());
    // This page takes no security code and opens its browser itself, so it branches off before the
    // common steps.
    if (Rec.WebSite == wsSGKEBorcuYoktur) {
        OpenEBorcuYoktur(browser, Rec, *keys);
        return;
    }
    if (!browser.OpenBrowser())
        return;
    ShowMaximized(browser);
    const TSgkCaptcha captcha = SocialSecurityCaptcha(Rec.WebSite);
    const QString captchaAddress = SgkAddress(captcha.Host, QString::fromLatin1(captcha.Path));
    // The code is asked for in the same browser session that logs in afterwards; an empty answer
    // ends the run.
    const QString code = AskSecurityCode(browser, captcha.Kind, captchaAddress);
    if (code.isEmpty() || !LogIn(browser, Rec, *keys, code))
        return;
    if (Rec.WebSite == wsSSKHizmetBildirimi)
        UploadServiceDeclaration(browser, upload);
    // A page without a WebAdr2 is finished here, with the logged-in window as its result.
    if (!Rec.WebAdr2.isEmpty())
        OpenEmployeeForm(browser, Rec, *keys, code);
}

void ThreadOpenVizite(const CommandContext& Context, const TOpenSGKRec& Rec) {
    const std::optional<TSiteKeys> keys = ReadPageKeys(Context, Rec.Section, Rec.WebSite);
    if (!keys || ReportUnsetAddress(Rec.WebAdr1))
        return;
    TBrowserSession browser(SiteBrowserLaunch());
    if (!OpenBrowserAfterScratch(browser))
        return;
    // WebAdr1 is only checked for being set in this worker; the addresses it opens are all built
    // here from the applications host.
    const auto vizite = [](const char* Path) { return SgkAddress(TSgkHost::Applications, QString::fromLatin1(Path)); };
    const TFieldFiller fill(browser, *keys);
    const QString login = QStringLiteral("KullaniciLoginForm");
    if (!browser.Navigate2(vizite("/vizite/welcome.do")) || !browser.WaitForBrowser() || !browser.SelectForm(login, false))
        return;
    fill("kullaniciAdi", "KullaniciKodu");
    fill("isyeriKodu", "IsYeriKodu");
    fill("isyeriSifresi", "IsYeriSifresi");
    ClickFormItem(browser, login, QStringLiteral("kaydet"));
    if (!browser.WaitForBrowser())
        return;
    // This page needs no employee: after the login it opens the approval page, presses the first
    // submit input inside "DefaultFormBean" and is done.
    if (Rec.WebSite == wsSGKIsKazasiBildir) {
        if (browser.Navigate2(vizite("/vizite/bildirimOnaylama.do")) && browser.WaitForBrowser())
            browser.Click(ScriptElement(browser, kSubmitInside, QJsonArray{QStringLiteral("DefaultFormBean")}));
        return;
    }
    const bool unfit = Rec.WebSite == wsSGKCalisamazlik;
    const QString query = QStringLiteral("LoginForm");
    if (!browser.Navigate2(vizite(unfit ? "/vizite/gooLoginCalisamama.do" : "/vizite/gooViziteKayit.do")) ||
        !browser.SelectForm(query, true))
        return;
    fill("mernisNo", "TCKimlikNo");
    ClickFormItem(browser, query, 2);
    // Both remaining pages wait for this form, but only wsSGKCalisamazlik goes on to fill the two
    // dates.
    if (!browser.SelectForm(QStringLiteral("CalisSorgulaForm"), true) || !unfit)
        return;
    const QString dot = QStringLiteral(".");
    // Both dates pass through ReplaceInvalidChars with a dot as the replacement before they go
    // into the form.
    fill("ayrilmatarih", ReplaceInvalidChars(keys->Value(QStringLiteral("RaporBaslamaTarihi")), dot), "RaporBaslamaTarihi");
    fill("baslamatarih", ReplaceInvalidChars(keys->Value(QStringLiteral("IseBaslamaTarihi")), dot), "IseBaslamaTarihi");
}

void ThreadOpenIsKur(const CommandContext& Context, const TOpenIsKurRec& Rec) {
    const std::optional<TSiteKeys> keys = ReadPageKeys(Context, Rec.Section, Rec.WebSite);
    const QString home = SgkAddress(TSgkHost::IsKur, QStringLiteral("/"));
    // The keys are tested first, so a command that lacks keys and the host setting shows one
    // message, not two.
    if (!keys || ReportUnsetAddress(home))
        return;
    TBrowserSession browser(SiteBrowserLaunch());
    if (!OpenBrowserAfterScratch(browser))
        return;
    const TFieldFiller fill(browser, *keys);
    const QString login = QStringLiteral("ctl02_PageRight1_UserLogin1_ctlEmployerLogin");
    if (!browser.Navigate2(home) || !browser.WaitForBrowser() || !browser.SelectForm(kFormTemp, false))
        return;
    // Switches the login to the employer's fields; the page is then waited for and its form
    // selected again before the user id goes in.
    ClickDocumentItem(browser, QStringLiteral("ctl02_PageRight1_UserLogin1_ctlEmployerSelector"));
    if (!browser.WaitForBrowser() || !SitePause(2000) || !browser.SelectForm(kFormTemp, false))
        return;
    fill("ctl02_PageRight1_UserLogin1_ctlEmployerUserId", "TCKimlikNo");
    // The same button serves both login steps: here it sends the user id, further down the
    // password and the firm.
    ClickFormItem(browser, kFormTemp, login);
    if (!browser.WaitForBrowser() || !SitePause(2000))
        return;
    // The result is not looked at, so a page that shows no message box goes on as well.
    ClickDocumentItem(browser, QStringLiteral("ctl02_ctlMessageBox_btnClose"));
    if (!SitePause(2000) || !browser.SelectForm(kFormTemp, false))
        return;
    fill("ctl02_PageRight1_UserLogin1_ctlEmployerPassword", "Sifre");
    fill("ctl02_PageRight1_UserLogin1_ctlFirmaListe", "IsKurNo");
    ClickFormItem(browser, kFormTemp, login);
    if (!SitePause(2000))
        return;
    if (browser.Navigate2(SgkAddress(TSgkHost::IsKur, QStringLiteral("/Isgucu/IsgucuCizelgesiListele.aspx"))))
        browser.WaitForBrowser();
}

void OpenSocialSecuritySite(const CommandContext& Context, TWebSite WebSite) {
    const TSocialSecurityPage* page = FindSocialSecurityPage(WebSite);
    if (!page)
        return;
    const TOpenSGKRec rec = MakeOpenSGKRec(WebSite, Context.CurrSec());
    ShowWait(text(core_texts::PleaseWait), text(page->WaitText));
    // The lambda holds Context, rec and page by reference, which works only because the call waits
    // for the worker to end before this function returns.
    RunThread(
        [&] {
            if (page->Worker == TSgkWorker::OpenVizite)
                ThreadOpenVizite(Context, rec);
            else
                ThreadOpenSGK(Context, rec);
        },
        true);
    HideWait();
}

void OpenEmploymentAgencySite(const CommandContext& Context, TWebSite WebSite) {
    const TSocialSecurityPage* page = FindSocialSecurityPage(WebSite);
    if (!page)
        return;
    // The record carries no addresses; ThreadOpenIsKur builds them from the agency's host.
    const TOpenIsKurRec rec{Context.CurrSec(), WebSite};
    ShowWait(text(core_texts::PleaseWait), text(page->WaitText));
    RunThread([&] { ThreadOpenIsKur(Context, rec); }, true);
    HideWait();
}

void InstallSocialSecuritySites() {
    for (const TSocialSecurityPage& page : SocialSecurityPages()) {
        // Copied out of the table so that the handler, which outlives this loop, captures plain
        // values. A Command of "SSKSitesi" is registered as "CmdSSKSitesi".
        const TWebSite webSite = page.WebSite;
        const bool agency = page.Worker == TSgkWorker::OpenIsKur;
        RegisterCommandHandler(QStringLiteral("Cmd") + QString::fromLatin1(page.Command), [webSite, agency](CommandContext& Context) {
            if (agency)
                OpenEmploymentAgencySite(Context, webSite);
            else
                OpenSocialSecuritySite(Context, webSite);
        });
    }
}

} // namespace telvaran
