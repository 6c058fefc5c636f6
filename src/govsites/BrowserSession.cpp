/*
 * Drives one browser through a WebDriver process for a site script: it opens the browser, finds
 * elements, fills forms, navigates, and at the end closes the browser or leaves it to the user.
 * Page actions first go through SwitchTo, which moves the driver to a window and frame and
 * remembers the place. Driver errors mostly end in NoteFailure, which sorts them into cancelled,
 * broken or passing; StopRequested then ends the waiting loops. An action that may change the page
 * later marks the old elements first, so that searches skip them. After Finish the session cannot
 * be started again.
 */
#include "govsites/BrowserSession.h"

#include "core/CoreTexts.h"
#include "core/Dispatcher.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/WaitWindow.h"
#include "govsites/BrowserCapabilities.h"
#include "govsites/BrowserRegistry.h"
#include "govsites/BrowserScripts.h"
#include "govsites/GovSitesTexts.h"
#include "govsites/WebDriverProcess.h"
#include "platform/InstallConfig.h"
#include "framework/InstallSettings.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUrl>
#include <thread>

namespace telvaran {

namespace {

// How often waits look at the page. Short: a local page answers a script in a few milliseconds.
constexpr int kPollMs = 25;
// Frames inside frames are searched this deep.
constexpr int kFrameDepth = 4;

// The selector is the one the page scripts use, so a frame's index means the same to SearchFrame,
// which counts the script's list, and to SwitchTo, which counts the driver's.
const QString kCss = QStringLiteral("css selector");
const QString kFrames = QStringLiteral("frame, iframe");

// After these errors the session or its window is gone and asking again is useless. Other errors,
// such as a stale element, concern a single call, and the polling loops simply try again.
bool IsFatal(const WebDriverError& error) {
    const QString& name = error.Error();
    return name == QLatin1String("invalid session id") || name == QLatin1String("no such window") ||
           name == QLatin1String("transport") || name == QLatin1String("session not created");
}

// The address without its query: "page?x=1" gives "page".
QString Cut(const QString& url) { return url.section(QLatin1Char('?'), 0, 0); }

// "Content-Type: x" among header lines; empty when not given.
QString ContentType(const QString& headers) {
    for (const QString& line : headers.split(QLatin1Char('\n'))) {
        // Trimming also takes off the carriage return when lines end in CR LF. The 13 below is the
        // length of "content-type:".
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("content-type:"), Qt::CaseInsensitive))
            return trimmed.mid(13).trimmed();
    }
    return {};
}

// Decoded pairs of a url-encoded body and the charset that encodes them back to the same bytes.
struct TFormPairs {
    QJsonArray Pairs;
    QString Charset;
};

// Works in two passes, because the charset is known only after the whole body has been seen. The
// first turns the escapes into bytes and tests them as UTF-8; a single name or value that fails
// makes the whole body windows-1254, as a form is sent in one charset. In "ad=%DEen" the byte DE
// is not followed by a continuation byte, so the value is read as "Şen".
TFormPairs DecodeUrlEncoded(const QByteArray& body) {
    QList<QPair<QByteArray, QByteArray>> raw;
    bool utf8 = true;
    for (const QByteArray& part : body.split('&')) {
        if (part.isEmpty())
            continue;
        // A part without "=" is a name with an empty value: "a=1&b" gives a with "1" and b with
        // "". Only the first "=" separates, so a value may contain more of them.
        const qsizetype equals = part.indexOf('=');
        QByteArray name = equals < 0 ? part : part.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        // Plus signs become blanks before the escapes are decoded; the other way round a real
        // plus, sent as %2B, would be lost.
        name = QByteArray::fromPercentEncoding(name.replace('+', ' '));
        value = QByteArray::fromPercentEncoding(value.replace('+', ' '));
        for (const QByteArray* bytes : {&name, &value}) {
            // A fresh stateless decoder for each piece: a character cut off at the end counts as
            // an error here instead of waiting for bytes from the next piece.
            auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)QString(decoder(*bytes));
            utf8 = utf8 && !decoder.hasError();
        }
        raw << qMakePair(name, value);
    }
    TFormPairs result;
    result.Charset = utf8 ? QStringLiteral("utf-8") : QStringLiteral("windows-1254");
    QStringDecoder decoder(utf8 ? "UTF-8" : "windows-1254");
    for (const auto& [name, value] : raw) {
        const QString decodedName = decoder(name);
        const QString decodedValue = decoder(value);
        result.Pairs.append(QJsonArray{decodedName, decodedValue});
    }
    return result;
}

} // namespace

TBrowserLaunch TBrowserLaunch::FromInstallConfig(TBrowserMode Mode) {
    TBrowserLaunch launch;
    launch.Mode = Mode;
    const InstallConfig& config = CurrentInstallConfig();
    launch.Browser = config.Web.Browser;
    launch.WebDriver = config.Web.WebDriver;
    return launch;
}

TBrowserSession::TBrowserSession(TBrowserLaunch Launch, std::function<bool()> Cancelled)
    : fLaunch(std::move(Launch)), fCancelled(std::move(Cancelled)) {
    if (!fCancelled)
        fCancelled = [] {
            // Looked up at each check, so it is the polling thread's own worker that is asked. On
            // a thread without a TThreadEx the answer is "not cancelled".
            TThreadEx* worker = TThreadEx::Current();
            return worker && !worker->CheckPoint();
        };
}

TBrowserSession::~TBrowserSession() { Finish(); }

// A cancellation is latched: once seen, the callback is not asked again and the session stays
// stopped. During Finish the callback is not asked either, so a cancellation that first arrives
// then does not cut the closing commands short.
bool TBrowserSession::StopRequested() {
    if (!fCancelledSeen && !fFinishing && fCancelled && fCancelled())
        fCancelledSeen = true;
    return fCancelledSeen || fBroken;
}

// Sleeps in slices of at most 10 ms so that a stop is noticed soon: 25 ms become roughly 10, 10
// and 5. True means the full time has passed, false that the run should stop.
bool TBrowserSession::Pause(int Ms) {
    QElapsedTimer timer;
    timer.start();
    while (!StopRequested()) {
        const qint64 left = Ms - timer.elapsed();
        if (left <= 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 10)));
    }
    return false;
}

void TBrowserSession::NoteFailure(const WebDriverError& Error) {
    if (Error.IsCancelled())
        fCancelledSeen = true;
    else if (IsFatal(Error))
        fBroken = true;
    // After an error the driver may stand in another frame than remembered. Forgetting the place
    // makes the next SwitchTo start from the top document.
    fFrameKnown = false;
}

// Does nothing when the browser is open already, and refuses once the session is broken or
// finished. Whatever a failed start had created is taken down again before it returns.
bool TBrowserSession::StartBrowser() {
    if (IsOpen())
        return true;
    if (fBroken || fFinished)
        return false;
    const std::string binary = ResolveBrowserProgram(fLaunch.Browser);
    if (binary.empty() || !fFolder.Create())
        return false;
    fDriver = std::make_unique<WebDriverProcess>();
    if (!fDriver->Start(fLaunch.WebDriver, fFolder, [this] { return StopRequested(); })) {
        fDriver.reset();
        fFolder.Remove();
        return false;
    }
    fClient = std::make_unique<WebDriverClient>(fDriver->Base());
    // Set before the session is requested, so that a stop is already in force while the browser
    // starts.
    fClient->SetCancel([this] { return StopRequested(); });
    try {
        const QJsonObject capabilities = fClient->NewSession(BrowserCapabilities(fLaunch, binary, fFolder.Profile()));
        fBrowserPid = capabilities.value(QLatin1String("goog:processID")).toInteger();
        fMainWindow = fClient->WindowHandle();
        // A new session stands in the top document of its first window, so the place is known
        // without asking.
        fCurrentWindow = fMainWindow;
        fCurrentFrame.clear();
        fFrameKnown = true;
        return true;
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        // The folder goes last, after the driver has been stopped, because the browser's profile
        // lies in it.
        fClient.reset();
        fDriver->Stop(true);
        fDriver.reset();
        fFolder.Remove();
        fBroken = false; // nothing was open; a later OpenBrowser may try again
        return false;
    }
}

// The registry is written on each call, even when the browser is already open. A cancelled start
// stays silent, since the user asked for it.
bool TBrowserSession::OpenBrowser() {
    PrepareBrowserRegistry();
    if (StartBrowser())
        return true;
    if (!fCancelledSeen)
        ShowCommandError(text(govsites_texts::BrowserNotOpened));
    return false;
}

// Opens a second window beside the main one. fMainWindow stays as it is, so the next page action
// switches back to the main window by itself.
bool TBrowserSession::OpenScratchBrowser() {
    if (!StartBrowser()) {
        if (!fCancelledSeen)
            ShowCommandError(text(govsites_texts::BrowserNotOpened));
        return false;
    }
    try {
        const QJsonObject window =
            fClient->Command("POST", QStringLiteral("/window/new"), {{QStringLiteral("type"), QStringLiteral("window")}}).toObject();
        fScratchWindow = window.value(QLatin1String("handle")).toString();
        fClient->SwitchToWindow(fScratchWindow);
        fCurrentWindow = fScratchWindow;
        fCurrentFrame.clear();
        fFrameKnown = true;
        if (fLaunch.Mode != TBrowserMode::Headless) {
            try {
                fClient->MaximizeWindow();
            } catch (const WebDriverError&) {
                // Without a window manager there is nothing to maximise in.
            }
        }
        fClient->Navigate(QStringLiteral("about:blank"));
        return true;
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return false;
    }
}

void TBrowserSession::QuitScratchBrowser() {
    if (fScratchWindow.isEmpty() || !IsOpen())
        return;
    try {
        fClient->SwitchToWindow(fScratchWindow);
        fClient->CloseWindow();
    } catch (const WebDriverError& error) {
        NoteFailure(error);
    }
    // Once its window is closed the driver has no current one. With the remembered window cleared,
    // the next SwitchTo has to choose a window explicitly.
    fScratchWindow.clear();
    fCurrentWindow.clear();
    fFrameKnown = false;
}

// A frame is a path of zero-based indexes from the top document: {1, 0} is the first frame inside
// the page's second one, and an empty path is the page itself. When the driver is already there,
// no command is sent.
bool TBrowserSession::SwitchTo(const QString& Window, const TBrowserFrame& Frame) {
    if (!IsOpen() || Window.isEmpty())
        return false;
    try {
        if (Window != fCurrentWindow) {
            fClient->SwitchToWindow(Window);
            fCurrentWindow = Window;
            // Entering a window says nothing about the frame within it, so the path must be walked
            // again.
            fFrameKnown = false;
        }
        if (fFrameKnown && fCurrentFrame == Frame)
            return true;
        // Indexes count from the top, so the walk starts there. fCurrentFrame grows by one index
        // per step taken; if the path breaks off at a frame that does not exist, it still tells
        // where the driver really stands.
        fClient->SwitchToTop();
        fCurrentFrame.clear();
        fFrameKnown = true;
        for (int index : Frame) {
            const QList<TWebElementId> frames = fClient->FindElements(kCss, kFrames);
            if (index < 0 || index >= frames.size())
                return false;
            fClient->SwitchToFrame(frames.at(index));
            fCurrentFrame << index;
        }
        return true;
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return false;
    }
}

bool TBrowserSession::UseFrame(const TBrowserFrame& Frame) { return SwitchTo(fMainWindow, Frame); }

// The window becomes the main one only after the switch has worked. From then on searches, form
// calls and navigation go to it.
bool TBrowserSession::UseWindow(const QString& Handle) {
    if (Handle.isEmpty() || !SwitchTo(Handle, {}))
        return false;
    fMainWindow = Handle;
    return true;
}

// Polls until the document reports "complete". There is no time limit: apart from success, only a
// stop, a broken session or a closed one ends the wait.
bool TBrowserSession::WaitForWindow(const QString& Window) {
    while (!StopRequested()) {
        if (SwitchTo(Window, {})) {
            try {
                if (fClient->ExecuteScript(QLatin1String(browser_scripts::ReadyState)).toString() == QLatin1String("complete"))
                    return true;
            } catch (const WebDriverError& error) {
                // A page between two documents answers nothing useful; ask again.
                NoteFailure(error);
            }
        }
        if (!IsOpen() || !Pause(kPollMs))
            break;
    }
    return false;
}

bool TBrowserSession::WaitForBrowser() { return WaitForWindow(fMainWindow); }

bool TBrowserSession::WaitForScratchBrowser() { return WaitForWindow(fScratchWindow); }

// Works on the frame the driver stands in and goes down from there. The top document has depth 0,
// so frames nested four deep are still stamped, but not those inside them.
void TBrowserSession::StampFrames(int Depth) {
    const QJsonArray frames =
        fClient->ExecuteScript(QLatin1String(browser_scripts::StampElements), QJsonArray{fStaleMark}).toArray();
    if (Depth >= kFrameDepth)
        return;
    for (const QJsonValue& frame : frames) {
        const auto element = WebDriverClient::ElementOf(frame);
        if (!element)
            continue;
        try {
            fClient->SwitchToFrame(*element);
            StampFrames(Depth + 1);
        } catch (const WebDriverError& error) {
            // A frame that cannot be entered or stamped is passed over and the others are still
            // done. Only an error that concerns the whole run leaves the walk.
            if (IsFatal(error) || error.IsCancelled())
                throw;
        }
        fClient->SwitchToParentFrame();
    }
}

// The mark is a property set on the elements themselves, so it vanishes with their document and
// the next page's elements do not carry it. Must run before the action that leaves the page;
// afterwards it could stamp the new one.
void TBrowserSession::MarkPageLeaving() {
    if (!SwitchTo(fMainWindow, {}))
        return;
    // A fresh random mark for each departure, so that stamps left by an earlier one do not count.
    fStaleMark = QString::number(QRandomGenerator::global()->generate64(), 16);
    try {
        StampFrames(0);
    } catch (const WebDriverError& error) {
        NoteFailure(error);
    }
    fFrameKnown = false;
}

// Searches depth first: the current document, then its frames in order. On a hit Path leads to the
// frame and the driver is left standing in it. On a miss each step down is undone, in Path as well
// as in the driver.
std::optional<TWebElementId> TBrowserSession::SearchFrame(const QString& Attribute, const QString& Text, TBrowserFrame& Path,
                                                          int Depth) {
    const QJsonArray found = fClient->ExecuteScript(QLatin1String(browser_scripts::FindByAttribute),
                                                    QJsonArray{Attribute, Text, fStaleMark}).toArray();
    // The script answers with a pair: the element or null, then the frames to go on with.
    if (const auto element = WebDriverClient::ElementOf(found.at(0)))
        return element;
    if (Depth >= kFrameDepth)
        return std::nullopt;
    const QJsonArray frames = found.at(1).toArray();
    for (int index = 0; index < frames.size(); ++index) {
        const auto frame = WebDriverClient::ElementOf(frames.at(index));
        if (!frame)
            continue;
        fClient->SwitchToFrame(*frame);
        Path << index;
        if (const auto element = SearchFrame(Attribute, Text, Path, Depth + 1))
            return element;
        Path.removeLast();
        fClient->SwitchToParentFrame();
    }
    return std::nullopt;
}

std::optional<TBrowserElement> TBrowserSession::SearchOnce(const QString& Attribute, const QString& Text) {
    if (!SwitchTo(fMainWindow, {}))
        return std::nullopt;
    TBrowserFrame path;
    try {
        if (const auto element = SearchFrame(Attribute, Text, path, 0)) {
            fCurrentFrame = path;
            fFrameKnown = true;
            return TBrowserElement{fMainWindow, path, *element};
        }
        // A complete miss has unwound the path to empty, which means that the driver is back in
        // the top document, as remembered.
        fFrameKnown = path.isEmpty();
    } catch (const WebDriverError& error) {
        // A frame that went away during the pass: the next pass starts again from the top.
        NoteFailure(error);
    }
    return std::nullopt;
}

// A negative timeout waits until the element appears or the run stops. With 0 no search takes
// place at all and the result is null, as it is for an empty text.
TBrowserElement TBrowserSession::FindElement(const QString& Attribute, const QString& Text, int TimeoutMs) {
    if (Text.isEmpty())
        return {};
    QElapsedTimer elapsed;
    elapsed.start();
    while (TimeoutMs < 0 || elapsed.elapsed() < TimeoutMs) {
        if (StopRequested() || !IsOpen())
            return {};
        if (auto element = SearchOnce(Attribute, Text)) {
            // The hit came from an element without the mark, so the new content is there and later
            // searches need not leave anything out.
            fStaleMark.clear();
            return *element;
        }
        if (!Pause(kPollMs))
            return {};
    }
    return {};
}

TBrowserElement TBrowserSession::FindElementById(const QString& Text, int TimeoutMs) {
    return FindElement(QStringLiteral("id"), Text, TimeoutMs);
}

TBrowserElement TBrowserSession::FindElementByTitle(const QString& Text, int TimeoutMs) {
    return FindElement(QStringLiteral("title"), Text, TimeoutMs);
}

// An empty name succeeds and keeps the form selected before. The name is stored only after the
// page was seen to have that form, and SetFormField then uses it.
bool TBrowserSession::SelectForm(const QString& FormName, bool WaitFirst) {
    if (FormName.isEmpty())
        return true;
    if (WaitFirst && !WaitForBrowser())
        return false;
    const bool selected = RetryFormScript(
        browser_scripts::HasForm, QJsonArray{FormName}, [](const QJsonValue& Result) { return Result.toBool(); },
        text(govsites_texts::FormNotSelected));
    if (selected)
        fFormName = FormName;
    return selected;
}

bool TBrowserSession::SetFormField(const QString& Field, const QString& Value, bool WaitFirst, const QString& Caption) {
    // An empty value leaves the site's own value as it is.
    if (Field.isEmpty() || Value.isEmpty() || Caption.isEmpty())
        return true;
    if (WaitFirst && !WaitForBrowser())
        return false;
    const QString failure = text(govsites_texts::FieldNotSet).replace(QLatin1Char('|'), Caption);
    // Without a selected form another try could not help, so this fails at once instead of using
    // up the retry time.
    if (fFormName.isEmpty())
        return ReportUnlessStopped(failure);
    return RetryFormScript(
        browser_scripts::SetFormField, QJsonArray{fFormName, Field, Value},
        [](const QJsonValue& Result) { return Result.toString() == QLatin1String("ok"); }, failure);
}

// Repeats the script in the main window's top document until Succeeded accepts its result, since a
// form may appear a little after its page. Passing driver errors count as failed tries.
bool TBrowserSession::RetryFormScript(const char* Script, const QJsonArray& Arguments,
                                      const std::function<bool(const QJsonValue&)>& Succeeded,
                                      const QString& Failure) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!StopRequested() && IsOpen()) {
        if (SwitchTo(fMainWindow, {})) {
            try {
                if (Succeeded(fClient->ExecuteScript(QLatin1String(Script), Arguments)))
                    return true;
            } catch (const WebDriverError& error) {
                NoteFailure(error);
            }
        }
        // Tested after the attempt, so even a retry time of 0 allows one try.
        if (elapsed.elapsed() >= fRetryMs)
            break;
        Pause(kPollMs);
    }
    return ReportUnlessStopped(Failure);
}

// The result is false in either case, so that callers can return it directly. A stopped run gets
// no message.
bool TBrowserSession::ReportUnlessStopped(const QString& Failure) {
    if (!StopRequested())
        ShowCommandError(Failure);
    return false;
}

// An empty result stands for a missing token as well as for a page that could not be asked.
QString TBrowserSession::ReadPageToken() {
    if (!SwitchTo(fMainWindow, {}))
        return {};
    try {
        return fClient->ExecuteScript(QLatin1String(browser_scripts::ReadToken)).toString();
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return {};
    }
}

// Clicks the enabled input that carries the next-page title and waits for the page behind it. The
// button is looked for in the top document only. The wait for the new page's button has no time
// limit but accepts a disabled one, so a page with its button switched off ends the wait; the next
// call then returns false.
bool TBrowserSession::GoToNextPage() {
    const QString title = text(govsites_texts::NextPageTitle);
    if (!SwitchTo(fMainWindow, {}))
        return false;
    std::optional<TWebElementId> next;
    try {
        next = WebDriverClient::ElementOf(
            fClient->ExecuteScript(QLatin1String(browser_scripts::EnabledInputByTitle), QJsonArray{title}));
    } catch (const WebDriverError& error) {
        NoteFailure(error);
    }
    if (!next)
        return false;
    SetWaitHeader(text(core_texts::PleaseWait));
    SetWaitInformation(text(govsites_texts::GoingToNextPage));
    SetWaitMax(-1);
    if (!Click(TBrowserElement{fMainWindow, {}, *next}))
        return false;
    // The next page's own button, not the one of the page just left.
    if (FindElementByTitle(title, -1).IsNull())
        return false;
    return WaitForBrowser();
}

bool TBrowserSession::Click(const TBrowserElement& Element, bool ChangesPage) {
    if (Element.IsNull())
        return false;
    if (ChangesPage) {
        // Stamping walks the frames; the element's frame is entered again below.
        MarkPageLeaving();
    }
    // Entered after the marking, which moves the driver through the page's frames. The other order
    // would send the click from the wrong frame.
    if (!SwitchTo(Element.Window, Element.Frame))
        return false;
    try {
        fClient->ElementClick(Element.Id);
        return true;
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return false;
    }
}

// Null is returned for an element that is null or gone, and also when the property itself is null.
QJsonValue TBrowserSession::Property(const TBrowserElement& Element, const QString& Name) {
    if (Element.IsNull() || !SwitchTo(Element.Window, Element.Frame))
        return QJsonValue::Null;
    try {
        return fClient->ElementProperty(Element.Id, Name);
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return QJsonValue::Null;
    }
}

bool TBrowserSession::SendKeys(const TBrowserElement& Element, const QString& Text) {
    if (Element.IsNull() || !SwitchTo(Element.Window, Element.Frame))
        return false;
    try {
        fClient->ElementSendKeys(Element.Id, Text);
        return true;
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return false;
    }
}

// The frame path starts at the main window's page. A failed call gives null, just like a script
// that returns nothing.
QJsonValue TBrowserSession::ExecuteScript(const TBrowserFrame& Frame, const QString& Script, const QJsonArray& Args) {
    if (!SwitchTo(fMainWindow, Frame))
        return QJsonValue::Null;
    try {
        return fClient->ExecuteScript(Script, Args);
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return QJsonValue::Null;
    }
}

// The script has to call the callback passed as its last argument; the result is what it hands
// over. The session's script timeout ends the wait otherwise.
QJsonValue TBrowserSession::ExecuteAsyncScript(const TBrowserFrame& Frame, const QString& Script, const QJsonArray& Args) {
    if (!SwitchTo(fMainWindow, Frame))
        return QJsonValue::Null;
    try {
        return fClient->ExecuteAsyncScript(Script, Args);
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return QJsonValue::Null;
    }
}

// Gives the path of the page's frame N, counted from 0: page {1} and N 0 give {1, 0}. The frame is
// only checked to exist, not entered.
std::optional<TBrowserFrame> TBrowserSession::FrameBrowser(const TBrowserFrame& Page, int N) {
    if (N < 0 || !SwitchTo(fMainWindow, Page))
        return std::nullopt;
    try {
        if (N >= fClient->FindElements(kCss, kFrames).size())
            return std::nullopt;
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return std::nullopt;
    }
    TBrowserFrame frame = Page;
    frame << N;
    return frame;
}

// Compares addresses without their queries. The loop runs through to the end, so of several
// matching windows the last one listed is returned. A window still empty is accepted only when it
// is the sole one.
QString TBrowserSession::FindIEWindow(const QString& Url) {
    if (!IsOpen())
        return {};
    const QString previous = fCurrentWindow;
    QString result;
    try {
        const QStringList handles = fClient->WindowHandles();
        for (const QString& handle : handles) {
            try {
                fClient->SwitchToWindow(handle);
                fCurrentWindow = handle;
                fFrameKnown = false;
                const QString location = fClient->CurrentUrl();
                // The driver's own start page stands for a window that has shown nothing yet.
                const bool empty = location.isEmpty() || location == QLatin1String("data:,");
                if (!empty && Cut(location) == Cut(Url))
                    result = handle;
                else if (empty && handles.size() == 1)
                    result = handle;
            } catch (const WebDriverError& error) {
                // A window may close between the listing and the switch. That rules out just this
                // one, so the search goes on with the next.
                if (IsFatal(error) && error.Error() != QLatin1String("no such window"))
                    throw;
            }
        }
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        result.clear();
    }
    // The search has moved the driver through the windows; this returns to the earlier one, at its
    // top document.
    if (!previous.isEmpty())
        SwitchTo(previous, {});
    return result;
}

bool TBrowserSession::Navigate2(const QString& Url) {
    const bool script = Url.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive);
    // A loaded address replaces the document; a script may change the page in place, or later.
    if (script)
        MarkPageLeaving();
    if (!SwitchTo(fMainWindow, {}))
        return false;
    try {
        // The 11 characters of "javascript:" are cut off and the rest is decoded, so
        // "javascript:go(%271%27)" runs go('1'). The whole address goes along for a page that
        // forbids eval.
        if (script) {
            // The driver refuses these addresses: run their code in the page.
            const QString code = QUrl::fromPercentEncoding(Url.mid(11).toUtf8());
            return fClient->ExecuteScript(QLatin1String(browser_scripts::RunJavaScriptUrl), QJsonArray{code, Url}).toString() ==
                   QLatin1String("ok");
        }
        fClient->Navigate(Url);
        return true;
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return false;
    }
}

bool TBrowserSession::Navigate2(const QString& Url, const QByteArray& PostData, const QString& Headers,
                                const QString& TargetFrame) {
    // Null data means an ordinary navigation, while data that is empty but not null is still
    // posted.
    if (PostData.isNull())
        return Navigate2(Url);
    if (!SwitchTo(fMainWindow, {}))
        return false;
    const QString type = ContentType(Headers);
    try {
        // A body without a content type is taken as url-encoded and sent through a form, which
        // makes it a real navigation. Other types go through fetch.
        if (type.isEmpty() || type.startsWith(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive)) {
            const TFormPairs form = DecodeUrlEncoded(PostData);
            return fClient->ExecuteScript(QLatin1String(browser_scripts::PostForm), QJsonArray{Url, form.Pairs, form.Charset, TargetFrame})
                       .toString() == QLatin1String("ok");
        }
        // Script arguments travel as JSON, which cannot hold raw bytes, hence the base64.
        return fClient
                   ->ExecuteAsyncScript(QLatin1String(browser_scripts::PostFetch),
                                        QJsonArray{Url, QString::fromLatin1(PostData.toBase64()), type, TargetFrame})
                   .toString() == QLatin1String("ok");
    } catch (const WebDriverError& error) {
        NoteFailure(error);
        return false;
    }
}

// Takes effect once: the destructor calls it again after an explicit call, and that second call
// returns at once.
void TBrowserSession::Finish() {
    if (fFinished)
        return;
    fFinished = true;
    fFinishing = true;
    // Decided before anything is closed, because the driver, the session and the profile folder
    // are all treated by it. A headless browser is not left open.
    const bool leaveOpen = fLaunch.Mode != TBrowserMode::Headless && IsOpen();
    if (fClient && fClient->HasSession()) {
        try {
            if (leaveOpen && fLaunch.Mode == TBrowserMode::Background) {
                SwitchTo(fMainWindow, {});
                fClient->MinimizeWindow();
            }
        } catch (const WebDriverError&) {
            // Without a window manager a window cannot be minimised; it stays as it is.
        }
        // Deleting the session would close the browser, so a window left to the user keeps its
        // session undeleted.
        if (!leaveOpen) {
            try {
                fClient->DeleteSession();
            } catch (const WebDriverError&) {
                // The driver's stop below ends whatever is left of the browser.
            }
        }
    }
    // Outside the session check, so that a driver whose session has already gone is stopped as
    // well.
    if (fDriver)
        fDriver->Stop(!leaveOpen);
    fDriver.reset();
    fClient.reset();
    // A browser left for the user keeps its profile; a later run removes it once the browser has gone.
    if (leaveOpen)
        fFolder.Release();
    else
        fFolder.Remove();
}

} // namespace telvaran
