/*
 * Operates the e-declaration site through a browser session by calling the page's own script
 * functions and filling its forms. Login comes first and yields the page token; Query then fills
 * the search form and waits for the result list, which ResultRows reads from the page, while
 * UploadPackage works in a frame of the upload window. Query stores the form name that Click
 * relies on. Failed steps end a method early with a false or empty result, and the cancel function
 * is polled during the waits in Pause and WaitForFrameWithText.
 */
#include "declarations/GibSite.h"

#include "declarations/GibKeys.h"
#include "govsites/BrowserUpload.h"
#include "govsites/SiteAddress.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QUrl>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

// Scales the waits made through Pause, not the frame search limits below. It is atomic so that it
// can be set while another thread is pausing.
std::atomic<double> gPauseFactor{1.0};

// How long the upload page's frames are searched for their text before the upload gives up.
constexpr int kFrameSearchMs = 60000;
constexpr int kFramePollMs = 100;

// Each row becomes its title followed by a list of cells, each cell being its HTML and its title;
// missing titles become empty texts. ResultRows reads these by position, so both must change
// together. A row without "td" cells still appears, with an empty cell list.
constexpr char kRowsScript[] = R"(
var rows = document.getElementsByTagName('tr'), result = [];
for (var i = 0; i < rows.length; i++) {
  var cells = rows[i].getElementsByTagName('td'), row = [];
  for (var j = 0; j < cells.length; j++) row.push([cells[j].innerHTML, cells[j].getAttribute('title') || '']);
  result.push([rows[i].getAttribute('title') || '', row]);
}
return result;)";

// When several items share a name, the form returns a collection, which has a length but no
// tagName, and its first item is clicked. A select box also has a length but does have a tagName,
// so it is used as it is.
constexpr char kClickFormItem[] = R"(
var form = document.forms[arguments[0]];
var item = form && form.elements[arguments[1]];
if (!item) return false;
if (item.length !== undefined && !item.tagName) item = item[0];
item.click();
return true;)";

// The radio button is found by its value alone, anywhere in the document, and the first match is
// clicked.
constexpr char kClickRadio[] = R"(
var inputs = document.getElementsByTagName('input');
for (var i = 0; i < inputs.length; i++)
  if (inputs[i].type.toLowerCase() === 'radio' && inputs[i].value === arguments[0]) { inputs[i].click(); return true; }
return false;)";

constexpr char kBodyHtml[] = "return document.body ? document.body.innerHTML : '';";

} // namespace

void SetGibSitePauseFactor(double Factor) {
    gPauseFactor = Factor;
}

QString JavaScriptString(const QString& Text) {
    QString result = u"\""_s;
    for (const QChar c : Text) {
        if (c == u'"' || c == u'\\')
            result += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029))
            result += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'));
        else
            result += c;
    }
    return result + u'"';
}

// An empty text stays empty, which the completeness tests in Query depend on.
QString TwoDigits(const QString& Text) {
    return Text.size() == 1 ? u'0' + Text : Text;
}

// Takes the form's target from the frame's HTML and appends it to the site root. Empty when the
// HTML has no "action=" at all.
QString UploadAction(const QString& FrameHtml, const QString& SiteRoot) {
    const qsizetype start = FrameHtml.indexOf(u"action="_s, 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    // 7 is the length of "action=". The piece runs to the next ">" or, without one, to the end of
    // the text, so it may still hold further attributes.
    const qsizetype from = start + 7;
    const qsizetype end = FrameHtml.indexOf(u'>', from);
    QString value = FrameHtml.mid(from, end < 0 ? -1 : end - from);
    // The browser writes the attribute back quoted, with "&" as "&amp;".
    if (value.startsWith(u'"') || value.startsWith(u'\'')) {
        // A quoted value ends at the next quote of the same kind, which also cuts off the
        // attributes after it.
        const qsizetype close = value.indexOf(value.at(0), 1);
        value = value.mid(1, close < 0 ? -1 : close - 1);
    }
    value.replace(u"&quot;"_s, u"\""_s).replace(u"&#39;"_s, u"'"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
    // Decoded last, so that "&amp;lt;" ends as "&lt;" and is not decoded a second time to "<".
    value.replace(u"&amp;"_s, u"&"_s);
    value = QUrl::fromPercentEncoding(value.toUtf8());
    QString address = SiteRoot + value;
    // An unquoted value is still followed by its neighbours: "/up?x=1 method=post" is cut to
    // "/up?x=1". A "%20" decoded above ends the address in the same way.
    const qsizetype blank = address.indexOf(u' ');
    if (blank >= 0)
        address.truncate(blank);
    return address;
}

TGibSite::TGibSite(TBrowserSession& Browser, std::string Host, std::function<bool()> Cancelled)
    : fBrowser(Browser), fHost(std::move(Host)), fCancelled(std::move(Cancelled)) {}

QString TGibSite::Address(const QString& Path) const {
    return SiteAddress(fHost, Path);
}

// True when the time has passed, false when cancelled. Sleeping at most 20 ms at a time lets a
// cancel take effect quickly, and the cancel is asked for first, so even a pause of zero length
// reports it. With a factor of 0.5, 2000 ms become 1000.
bool TGibSite::Pause(int Ms) {
    QElapsedTimer timer;
    timer.start();
    const qint64 total = qint64(Ms * gPauseFactor.load());
    while (!(fCancelled && fCancelled())) {
        const qint64 left = total - timer.elapsed();
        if (left <= 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 20)));
    }
    return false;
}

bool TGibSite::Go(const QString& Url) {
    return fBrowser.Navigate2(Url) && fBrowser.WaitForBrowser();
}

// Works on the form named in fFormName, so Query must have set it before; false when the form or
// item is not there.
bool TGibSite::Click(const QString& FormItem) {
    return fBrowser.ExecuteScript({}, QLatin1String(kClickFormItem), QJsonArray{fFormName, FormItem}).toBool();
}

bool TGibSite::SetField(const QString& Field, const QString& Value) {
    return fBrowser.SetFormField(Field, Value, false, Field);
}

// Each early return leaves Ok unset, and the token is filled in only after all steps have
// succeeded.
TGibSite::TLoginResult TGibSite::Login(const TGibKeys& Keys, const QString& OldToken, bool SearchWindow) {
    TLoginResult result;
    if (!Go(Address(u"/index.html"_s)) || !Go(u"javascript:w=window.open(\".\", \"_self\", \"\");self.opener=w;"_s) ||
        !Go(Address(u"/giris.html"_s)))
        return result;
    if (!OldToken.isEmpty()) {
        // Ends the session of the earlier visit before a new one starts.
        const QString logout = u"eyekscommand=ajaxlogout&redirectionpath=context1&TOKEN="_s + OldToken;
        // The logout request runs in the background without loading a page, so it gets two seconds
        // before the login page is opened afresh. JavaScriptString quotes the command, token
        // included, for the script call.
        if (!fBrowser.Navigate2(u"javascript:loadAJAXUsingPOSTHelper2(\"eyeks\", %1);"_s.arg(JavaScriptString(logout))) ||
            !Pause(2000) || !Go(Address(u"/giris.html"_s)))
            return result;
    }
    if (!fBrowser.SelectForm(u"loginForm"_s, true))
        return result;
    // The field numbers run against the key order: "Parola" goes to password2 and "Sifre" to
    // password1.
    if (!SetField(u"username"_s, Keys.value(u"KullaniciKodu"_s)) || !SetField(u"password2"_s, Keys.value(u"Parola"_s)) ||
        !SetField(u"password1"_s, Keys.value(u"Sifre"_s)))
        return result;
    if (!Go(u"javascript:ajaxLogin(\"eyeks\");"_s))
        return result;
    // The login answers in the background and then loads the site's page, which carries the token.
    if (fBrowser.FindElementById(u"Token"_s, -1).IsNull() || !fBrowser.WaitForBrowser())
        return result;
    // Opens the search window, waits for its button and closes it again; the token is read after
    // that.
    if (SearchWindow) {
        if (!fBrowser.Navigate2(u"javascript:beyannameAraFormu();"_s) || !Pause(2000) ||
            fBrowser.FindElementById(u"sorgulaButon"_s, -1).IsNull() ||
            !fBrowser.Navigate2(u"javascript:Windows.close(\"mainWindow\", event);"_s) || !Pause(2000))
            return result;
    }
    result.Token = fBrowser.ReadPageToken();
    result.Ok = true;
    return result;
}

bool TGibSite::Query(const TGibKeys& Keys) {
    // "1" searches the archive, and any other value, including an empty one, the current
    // declarations. The two searches differ in the script that opens them and in the form name.
    const bool archive = Keys.value(u"Kaynak"_s) == u"1"_s;
    const QString open =
        archive ? u"javascript:istekGonder(\"dispatch\", \"pleaseWaitDivForCommon\", \"cmd=ARSIVBEYANNAMESORGU\", "
                  "\"Arşiv Beyanname Ara\", \"mainWindow\", commonWindowProcess);"_s
                : u"javascript:beyannameAraFormu();"_s;
    if (!fBrowser.Navigate2(open) || fBrowser.FindElementById(u"sorgulaButon"_s, -1).IsNull())
        return false;
    // Must be set before the first Click below, which looks its items up in this form.
    fFormName = archive ? u"taxReturnSearchFormArchive"_s : u"taxReturnSearchForm"_s;
    if (!fBrowser.SelectForm(fFormName, false))
        return false;

    const auto key = [&](const char16_t* name) { return Keys.value(QString::fromUtf16(name)); };
    // Once a step fails, the && chains skip the remaining ones, and the query gives up before the
    // button is pressed.
    bool ok = true;
    if (!key(u"TCKimlikNo").isEmpty())
        ok = ok && Click(u"sorguTipiT"_s) && SetField(u"tcKimlikNo"_s, key(u"TCKimlikNo"));
    if (!key(u"VergiNo").isEmpty())
        ok = ok && Click(u"sorguTipiN"_s) && SetField(u"vergiNo"_s, key(u"VergiNo"));
    if (!key(u"Beyanname").isEmpty())
        ok = ok && Click(u"sorguTipiB"_s) && SetField(u"btbeyannameTanim"_s, key(u"Beyanname"));
    const QString tarih = key(u"Tarih");
    const QString startDay = TwoDigits(key(u"BaslangicGun")), startMonth = TwoDigits(key(u"BaslangicAy")),
                  startYear = key(u"BaslangicYil"), endDay = TwoDigits(key(u"BitisGun")),
                  endMonth = TwoDigits(key(u"BitisAy")), endYear = key(u"BitisYil");
    // The form takes each date in parts and also joined as year, month, day: 2024, "03" and "05"
    // give "20240305". The years come from the keys in both uses.
    const auto setDates = [&](const QString& sd, const QString& sm, const QString& ed, const QString& em) {
        return SetField(u"baslangicTarihiGun"_s, sd) && SetField(u"baslangicTarihiAy"_s, sm) &&
               SetField(u"baslangicTarihiYil"_s, startYear) && SetField(u"baslangicTarihi"_s, startYear + sm + sd) &&
               SetField(u"bitisTarihiGun"_s, ed) && SetField(u"bitisTarihiAy"_s, em) &&
               SetField(u"bitisTarihiYil"_s, endYear) && SetField(u"bitisTarihi"_s, endYear + em + ed);
    };
    // "1" searches by exact dates and "2" by periods. A period search passes the months as given,
    // without a leading zero, and sets the date fields from 1 January of the start year to 31
    // December of the end year. If a needed part is empty, this criterion is left out and the
    // query goes on without it.
    if (tarih == u"1"_s && !startDay.isEmpty() && !startMonth.isEmpty() && !startYear.isEmpty() && !endDay.isEmpty() &&
        !endMonth.isEmpty() && !endYear.isEmpty())
        ok = ok && Click(u"sorguTipiZ"_s) && setDates(startDay, startMonth, endDay, endMonth);
    else if (tarih == u"2"_s && !startMonth.isEmpty() && !startYear.isEmpty() && !endMonth.isEmpty() &&
             !endYear.isEmpty())
        ok = ok && Click(u"sorguTipiP"_s) && SetField(u"donemBasAy"_s, key(u"BaslangicAy")) &&
             SetField(u"donemBasYil"_s, startYear) && SetField(u"donemBitAy"_s, key(u"BitisAy")) &&
             SetField(u"donemBitYil"_s, endYear) && setDates(u"01"_s, u"01"_s, u"31"_s, u"12"_s);
    const QString durum = key(u"Durum");
    if (!durum.isEmpty())
        ok = ok && Click(u"sorguTipiD"_s) &&
             fBrowser.ExecuteScript({}, QLatin1String(kClickRadio), QJsonArray{durum}).toBool();
    if (!ok)
        return false;

    const TBrowserElement button = fBrowser.FindElementById(u"sorgulaButon"_s, 10000);
    // Success means that the result list's element has appeared; whether it holds any declarations
    // is for the reader of the rows to find out.
    return fBrowser.Click(button) && Pause(4000) && !fBrowser.FindElementById(u"bynList0"_s, -1).IsNull();
}

QList<TResultRow> TGibSite::ResultRows() {
    QList<TResultRow> rows;
    // A script result that is no array converts to an empty one, so the list is then empty.
    for (const QJsonValue& rowValue : fBrowser.ExecuteScript({}, QLatin1String(kRowsScript)).toArray()) {
        const QJsonArray row = rowValue.toArray();
        TResultRow result{row.at(0).toString(), {}};
        for (const QJsonValue& cell : row.at(1).toArray())
            result.Cells << TResultCell{cell.toArray().at(0).toString(), cell.toArray().at(1).toString()};
        rows << result;
    }
    return rows;
}

// Finds the window by the current page's address and makes it the active one before its frames are
// searched. Html is written only when a frame matches.
std::optional<TBrowserFrame> TGibSite::FrameWithText(const QString& Text, QString* Html) {
    const QString current = fBrowser.ExecuteScript({}, u"return location.href;"_s).toString();
    const QString window = fBrowser.FindIEWindow(current);
    if (window.isEmpty() || !fBrowser.UseWindow(window))
        return std::nullopt;
    // Frames are tried by number from 0 until there is no further one.
    for (int n = 0;; ++n) {
        const std::optional<TBrowserFrame> frame = fBrowser.FrameBrowser({}, n);
        if (!frame)
            return std::nullopt;
        const QString body = fBrowser.ExecuteScript(*frame, QLatin1String(kBodyHtml)).toString();
        if (body.contains(Text)) {
            if (Html)
                *Html = body;
            return frame;
        }
    }
}

std::optional<TBrowserFrame> TGibSite::WaitForFrameWithText(const QString& Text, QString* Html) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (const auto frame = FrameWithText(Text, Html))
            return frame;
        // Tested after a search, so at least one is made, and the last one may end a little past
        // the 60 seconds.
        if (timer.elapsed() > kFrameSearchMs || !fBrowser.IsOpen())
            return std::nullopt;
        QElapsedTimer pause;
        pause.start();
        // Waits in 10 ms steps to notice a cancel, and without Pause, so the pause factor does not
        // change the polling rate.
        while (pause.elapsed() < kFramePollMs) {
            if (fCancelled && fCancelled())
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

bool TGibSite::UploadPackage(const QString& PackagePath) {
    if (!fBrowser.Navigate2(u"javascript:createPackageUploadForm();"_s) ||
        fBrowser.FindElementById(u"pgif1"_s, -1).IsNull() || !Pause(2000))
        return false;
    QString html;
    const std::optional<TBrowserFrame> frame = WaitForFrameWithText(u"Paketi Seçiniz"_s, &html);
    if (!frame)
        return false;
    // The frame gets the name that the upload below uses as its target, so the two names must stay
    // equal.
    fBrowser.ExecuteScript(*frame, u"window.name = 'uploadFrame'; return true;"_s);
    const QString action = UploadAction(html, Address(u"/"_s));
    if (action.isEmpty() || !Pause(2000))
        return false;
    UpLoadFilesHTTPPost(fBrowser, action, u"uploadFrame"_s, {u"paket"_s}, {PackagePath}, {}, {});
    if (!Pause(2000))
        return false;
    // The upload call's own outcome is not looked at; the package counts as uploaded once a frame
    // shows this text.
    return WaitForFrameWithText(u"Kontrol Et"_s).has_value();
}

// The request runs in the background, so six seconds are allowed for it before the caller goes on.
// A cancel shortens the wait, and no result is reported.
void TGibSite::Logout() {
    if (fBrowser.Navigate2(u"javascript:ajaxLogout(\"eyeks\");"_s))
        Pause(6000);
}

} // namespace telvaran
