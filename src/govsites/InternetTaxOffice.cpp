/*
 * Drives a browser through the internet tax office for one command at a time. A registered command
 * reads its keys, shows the wait window and starts ThreadOpenIVD, which checks the keys, opens the
 * browser and hands it to a TInternetTaxOfficeRun. Run logs in and then branches by page, while
 * the new site takes its own path with a security code. The steps share the browser and fForm, the
 * name of the form last chosen, and most stop the run by returning false.
 */
#include "govsites/InternetTaxOffice.h"

#include "core/CommandContext.h"
#include "core/CoreTexts.h"
#include "core/Dispatcher.h"
#include "core/Identity.h"
#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/Utils.h"
#include "framework/WaitWindow.h"
#include "govsites/BrowserSecurityCode.h"
#include "govsites/BrowserSession.h"
#include "govsites/GovSitesTexts.h"
#include "govsites/InternetTaxOfficeData.h"
#include "govsites/InternetTaxOfficeKeys.h"
#include "govsites/InternetTaxOfficeScripts.h"
#include "govsites/SiteAddress.h"
#include "govsites/SiteCommandKeys.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <QJsonArray>
#include <QMutex>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

// Guards gViewer, which is installed from outside and read on the worker's thread.
QMutex gViewerLock;
std::function<void(const QString&)> gViewer;

// The POS list as the sibling programs read text files: the installation's ANSI page, CRLF lines.
std::string PosListBytes(const QStringList& Lines) {
    QString joined;
    for (const QString& line : Lines)
        joined += line + u"\r\n"_s;
    // The joined text passes through UTF-8 into the ANSI page; when the installation names no
    // usable page, 1254 is taken. An empty list gives an empty file.
    return encode(joined.toStdString(), CurrentInstallConfig().ansiCodePage().value_or(CodePage::Cp1254));
}

} // namespace

// Browser is kept by reference and must outlive the run; the keys are owned by it.
TInternetTaxOfficeRun::TInternetTaxOfficeRun(TBrowserSession& Browser, TWebSite Page, TSiteKeys Keys, TIvdPauses Pauses)
    : fBrowser(Browser), fPage(Page), fKeys(std::move(Keys)), fPauses(Pauses) {}

QString TInternetTaxOfficeRun::OldSite(const QString& Path) const {
    return SiteAddress(CurrentInstallConfig().Web.IvdHost, Path);
}

QString TInternetTaxOfficeRun::NewSiteAddress(const QString& Path) const {
    return SiteAddress(CurrentInstallConfig().Web.IvdNewHost, Path);
}

// The wait starts only when the navigation was accepted, so true means that both succeeded.
bool TInternetTaxOfficeRun::Go(const QString& Url) { return fBrowser.Navigate2(Url) && fBrowser.WaitForBrowser(); }

bool TInternetTaxOfficeRun::Script(const QString& Code) { return Go(u"javascript:"_s + Code); }

// Parameters is placed inside a double-quoted script string as it stands, so it must not contain a
// double quote.
bool TInternetTaxOfficeRun::LoadContent(const QString& Parameters) {
    return Script(u"loadAJAXUsingPOST(\"dispatch\", \"contentivd\", \"%1\")"_s.arg(Parameters));
}

bool TInternetTaxOfficeRun::Field(const QString& Name, const QString& Value, const QString& Caption) {
    return fBrowser.SetFormField(Name, Value, false, Caption.isEmpty() ? Name : Caption);
}

// Works on the form named by fForm, so a step must set that first. Any answer of the script other
// than "ok" counts as a failed click.
bool TInternetTaxOfficeRun::ClickItem(const QString& Name) {
    return fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::ClickItem), {fForm, Name}).toString() == u"ok"_s;
}

bool TInternetTaxOfficeRun::WaitFor(const QString& Id, int TimeoutMs) {
    // A marker that does not come in time does not stop the run by itself: the next step decides.
    fBrowser.FindElementById(Id, TimeoutMs);
    return !fBrowser.Cancelled() && !fBrowser.Broken();
}

void TInternetTaxOfficeRun::ToFront() {
    try {
        fBrowser.Client()->MaximizeWindow();
    } catch (const WebDriverError&) {
        // A desktop without a window manager cannot maximise; the window stays as it is.
    }
}

bool TInternetTaxOfficeRun::Run() {
    // The new site has its own login, so it must branch off before Login opens the old one.
    if (fPage == TWebSite::wsIVDYeniSitesi) {
        ToFront();
        return NewSite();
    }
    if (!Login())
        return false;
    if (fPage == TWebSite::wsIVDSozlesme && !Contract())
        return false;
    // The tax plates run in the background, and maximising would bring their window in front of
    // the user.
    if (fPage != TWebSite::wsIVDVLSorgulama)
        ToFront();
    // The plain site page and the contract page have nothing left to do here: the login, or the
    // form filled by Contract, was their whole work.
    switch (fPage) {
    case TWebSite::wsIVDPOSSorgulama: return PosList();
    case TWebSite::wsIVDVLSorgulama: return TaxPlates();
    case TWebSite::wsIVDMukellefBildir: return TaxpayerPage() && Notification();
    case TWebSite::wsIVDAdresNoBul: return TaxpayerPage() && AddressFinder();
    default: return true;
    }
}

// Opens the old site's login form, fills it and starts the site's own login script. True means
// that the script was started and the wait ended; the site's verdict on the user code and
// passwords is not read here.
bool TInternetTaxOfficeRun::Login() {
    // window.open with "_self" returns the current window, so the script makes the window its own
    // opener before the login page is loaded.
    if (!Go(OldSite(u"/internetvd/index.jsp"_s)) || !Script(u"w=window.open(\".\", \"_self\", \"\");self.opener=w;"_s) ||
        !Go(OldSite(u"/internetvd/dispatch2?cmd=IVD_LOGINPAGE"_s)))
        return false;
    fForm = u"loginForm"_s;
    if (!fBrowser.SelectForm(fForm, true))
        return false;
    // Field results are not tested, so one value that cannot be set does not end the run. Note the
    // pairing: password2 takes Parola and password1 takes Sifre.
    Field(u"username"_s, Key(u"KullaniciKodu"_s), u"KullaniciKodu"_s);
    Field(u"password2"_s, Key(u"Parola"_s), u"Parola"_s);
    Field(u"password1"_s, Key(u"Sifre"_s), u"Sifre"_s);
    return Script(u"ajaxLogin(\"/internetvd/eyeks\")"_s);
}

bool TInternetTaxOfficeRun::Contract() {
    // "AS" in HedefSayfa selects the other contract page; the form name and fields below are the
    // same for both.
    const bool agency = Key(u"HedefSayfa"_s) == u"AS"_s;
    if (!LoadContent(agency ? u"cmd=IVD_EBYNYETKIARASORSOZLESMEGIRIS"_s : u"cmd=IVD_EBYNYETKIARASOZLESMEGIRIS"_s) ||
        !WaitFor(u"muhOdaSicil"_s, -1))
        return false;
    fForm = u"sozlesmeForm"_s;
    if (!fBrowser.SelectForm(fForm, false))
        return false;
    // Pairs of the site's field name and our key name; the key name also serves as the caption
    // when a value cannot be set.
    static const std::pair<const char16_t*, const char16_t*> fields[] = {
        {u"muhOdaSicil", u"MuhOdaSicil"},       {u"muhMuhurKaseNo", u"MuhMuhurKaseNo"},
        {u"muhTelNo", u"MuhTelNo"},             {u"muhGSMNo", u"MuhGSMNo"},
        {u"muhFaxNo", u"MuhFaxNo"},             {u"muhEPosta", u"MuhEPosta"},
        {u"mukellefVergiNoText", u"MukVergiNo"}, {u"mukellefTcKimlikNoText", u"MukTCKimlikNo"},
        {u"mukOdaSicil", u"MukOdaSicil"},       {u"mukTelNo", u"MukTelNo"},
        {u"mukGSMNo", u"MukGSMNo"},             {u"mukFaxNo", u"MukFaxNo"},
        {u"mukEPosta", u"MukEPosta"},           {u"sozlesmeNo", u"SozNo"},
        {u"sozTarihDsp", u"SozTarihi"},         {u"hizSozNo", u"HizSozNo"},
        {u"hizSozTarihDsp", u"HizSozTarihi"}};
    for (const auto& [field, key] : fields)
        Field(QString::fromUtf16(field), Key(QString::fromUtf16(key)), QString::fromUtf16(key));
    // Must follow the filling of the fields. The tax number takes precedence: the identity-number
    // script runs only when MukVergiNo is empty, even if both keys are given.
    if (!Script(Key(u"MukVergiNo"_s).isEmpty() ? u"mukellefGetirTckn()"_s : u"mukellefGetirVkn()"_s))
        return false;
    return fBrowser.Sleep(fPauses.Script);
}

bool TInternetTaxOfficeRun::PosList() {
    if (!LoadContent(u"cmd=IVD_POS_INPUT"_s) || !fBrowser.Sleep(fPauses.Script))
        return false;
    fForm = u"formPOS"_s;
    if (!fBrowser.SelectForm(fForm, false))
        return false;
    Field(u"ay1"_s, Key(u"Ay"_s), u"Ay"_s);
    Field(u"yil1"_s, Key(u"Yil"_s), u"Yil"_s);
    if (!Script(u"checkInput(this)"_s) || !fBrowser.Sleep(fPauses.Script))
        return false;
    // The script returns an array of [inner HTML, text] pairs. Any other kind of answer skips the
    // file, and the run goes on.
    const QJsonValue leaves = fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::PosLeaves));
    if (leaves.isArray()) {
        QList<TPosLeaf> list;
        for (const QJsonValue& leaf : leaves.toArray())
            list << TPosLeaf{leaf[0].toString(), leaf[1].toString()};
        const QString target = Identity::nativePath(Key(u"HedefDosya"_s));
        // An empty path fails before a write is tried. Either failure is shown to the user but
        // does not stop the run, so a true result does not prove that the file was saved.
        if (target.isEmpty() || !writeFileAtomically(target.toStdString(), PosListBytes(PosListLines(list)), 0644))
            ShowCommandError(FillPlaceholders(text(govsites_texts::NotWritten), {Key(u"HedefDosya"_s)}));
    }
    return Script(u"_dmlc(event, \"dm0m0i8tbl\")"_s) && fBrowser.Sleep(fPauses.Script);
}

// Asks the user for the security code, sends the login as an address and, when the answer holds a
// token, opens the main page with it. An empty code ends the run with false.
bool TInternetTaxOfficeRun::NewSite() {
    const QString code = AskSecurityCode(fBrowser, 3, NewSiteAddress(u"/captcha/captcha.jsp"_s));
    if (code.isEmpty())
        return false;
    // The image id must be read before Go replaces the page that holds it; the login sends it
    // together with the code.
    const QString imageId = fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::ElementValue), {u"cid"_s}).toString();
    if (!Go(NewSiteAddress(NewSiteLoginPath(fKeys, code, imageId))))
        return false;
    const QString token = NewSiteToken(fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::BodyText)).toString());
    // Without a token there is no main page to open, so the login answer stays loaded and the run
    // counts as finished.
    if (token.isEmpty())
        return true;
    const QString main = u"/intvrg_side/main.jsp?token="_s + QString::fromLatin1(QUrl::toPercentEncoding(token));
    return Go(NewSiteAddress(main)) && fBrowser.Sleep(fPauses.NewSite);
}

void ThreadOpenIVD(const TOpenIVDRec& Rec, const TSiteKeys& Keys) {
    if (ReportMissingKeys(MissingInternetTaxOfficeKeys(Rec.WebSite, Keys)))
        return;
    const bool background = Rec.WebSite == TWebSite::wsIVDVLSorgulama;
    TBrowserSession browser(TBrowserLaunch::FromInstallConfig(background ? TBrowserMode::Background : TBrowserMode::Visible));
    if (!browser.OpenScratchBrowser())
        return;
    // The scratch browser must open and be quit before the real one is started; if it does not
    // open, the run ends here.
    browser.QuitScratchBrowser();
    if (!browser.OpenBrowser())
        return;
    TInternetTaxOfficeRun(browser, Rec.WebSite, Keys).Run();
}

void OpenInternetTaxOfficeSite(CommandContext& Context, TWebSite Page) {
    const TOpenIVDRec rec{Context.keySection(), Page};
    const TSiteKeys keys = TSiteKeys::FromCommand(Context, rec.Section, SiteCommandKeys(Page));
    ShowWait(text(core_texts::PleaseWait), InternetTaxOfficeWaitText(Page));
    // The lambda holds rec and keys by reference, so RunThread must not return before the worker
    // has finished; hiding the wait window next relies on the same. The worker gets copies of the
    // keys, not Context.
    RunThread([&] { ThreadOpenIVD(rec, keys); }, true);
    HideWait();
}

void RegisterInternetTaxOfficeCommands() {
    for (TWebSite page : {TWebSite::wsIVDSitesi, TWebSite::wsIVDYeniSitesi, TWebSite::wsIVDSozlesme,
                          TWebSite::wsIVDPOSSorgulama, TWebSite::wsIVDVLSorgulama, TWebSite::wsIVDMukellefBildir,
                          TWebSite::wsIVDAdresNoBul})
        RegisterCommandHandler(u"Cmd"_s + InternetTaxOfficeSection(page),
                               [page](CommandContext& context) { OpenInternetTaxOfficeSite(context, page); });
}

void SetTaxPlateViewer(std::function<void(const QString& File)> Viewer) {
    QMutexLocker lock(&gViewerLock);
    gViewer = std::move(Viewer);
}

void ShowTaxPlate(const QString& File) {
    std::function<void(const QString&)> viewer;
    {
        // The viewer is copied under the lock and called after its release, so a slow viewer does
        // not block SetTaxPlateViewer, and one that calls it does not deadlock.
        QMutexLocker lock(&gViewerLock);
        viewer = gViewer;
    }
    if (viewer)
        viewer(File);
}

} // namespace telvaran
