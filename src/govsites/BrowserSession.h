#pragma once

#include "govsites/WebDriverClient.h"
#include "govsites/WebDriverProcess.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace telvaran {

// How a run leaves its browser when it ends.
enum class TBrowserMode {
    Visible,    // a window for the user, left open: the driver stops, the session is never ended
    Background, // like Visible, but the window is minimised
    Headless,   // no window; the session is ended and everything removed (tests, benchmarks)
};

// What a run starts: the programs (Telvaran.Conf, section Web) and extra browser arguments.
struct TBrowserLaunch {
    TBrowserMode Mode = TBrowserMode::Visible;
    std::string Browser;   // the browser executable; chromedriver runs it directly
    std::string WebDriver; // chromedriver
    QStringList ExtraArguments;
    // The programs of the installation's settings (a bare name is looked up, see the .cpp).
    static TBrowserLaunch FromInstallConfig(TBrowserMode Mode);
};

// A path of frames from the top document: each step is the index among the frame and iframe
// elements of that document, in document order. Empty: the top document.
using TBrowserFrame = QList<int>;

// An element found on the page; null when nothing was found. Valid in its window and frame only,
// and only as long as its document.
struct TBrowserElement {
    QString Window;
    TBrowserFrame Frame;
    TWebElementId Id;
    bool IsNull() const { return Id.isEmpty(); }
};

// The browser of one site run: one driver, one browser, the main window (IE) and a scratch
// window (EmptyIE). Every operation runs on the worker thread of the run; every wait is a
// check point of the worker (or of the Cancelled function given), and a cancel ends it at once.
// After a cancel, or when the browser has gone (the user closed it), waits end at once and
// Cancelled()/Broken() say why.
class TBrowserSession {
public:
    // Cancelled: asked at every wait step; empty = the calling worker's check point.
    explicit TBrowserSession(TBrowserLaunch Launch, std::function<bool()> Cancelled = {});
    ~TBrowserSession(); // Finish()
    TBrowserSession(const TBrowserSession&) = delete;
    TBrowserSession& operator=(const TBrowserSession&) = delete;

    // Prepares the registry and starts the run's browser (or keeps the one already running);
    // false after the error balloon when it cannot start.
    bool OpenBrowser();
    // A throwaway window of the same browser (starting it when needed), maximised, on about:blank.
    bool OpenScratchBrowser();
    void QuitScratchBrowser();

    // Loads a page in the main window. "javascript:" addresses run as script in the page; with
    // PostData the page is loaded by a POST of exactly those bytes (Headers may give
    // "Content-Type: ..."; url-encoded, multipart and text/plain bodies can be posted this way).
    // TargetFrame names the frame the answer goes to (searched in every frame of the window; a
    // name no frame has opens a window of that name); empty, "_self" or "self": the page itself.
    // False when the browser refused it or the run was cancelled.
    bool Navigate2(const QString& Url);
    bool Navigate2(const QString& Url, const QByteArray& PostData, const QString& Headers,
                   const QString& TargetFrame = {});

    // Waits until the window's page is complete; false when cancelled or the browser has gone.
    bool WaitForBrowser();
    bool WaitForScratchBrowser();

    // SelectForm and SetFormField retry for 10 s before they report; tests shorten it.
    void SetRetryWindowMs(int Ms) { fRetryMs = Ms; }
    bool SelectForm(const QString& FormName, bool WaitFirst);
    bool SetFormField(const QString& Field, const QString& Value, bool WaitFirst, const QString& Caption);
    QString ReadPageToken();

    // Searches the page, then its frames (depth first), comparing the attribute exactly. Timeout in
    // ms: 0 gives null at once, a positive one bounds the search, a negative one searches until
    // found or cancelled. After an operation that may change the page in place or later (Click, a
    // javascript: Navigate2, GoToNextPage) elements that were on the page before it do not count
    // until the first search has succeeded.
    TBrowserElement FindElementById(const QString& Text, int TimeoutMs);
    TBrowserElement FindElementByTitle(const QString& Text, int TimeoutMs);

    // Clicks the enabled "Sonraki Sayfa" input of a result list and waits for the next page;
    // false when there is none (last page) or the run was cancelled.
    bool GoToNextPage();

    // The n-th frame (frame or iframe element, document order) of the page or frame; nullopt when
    // there is none.
    std::optional<TBrowserFrame> FrameBrowser(const TBrowserFrame& Page, int N);

    // The handle of a window of this browser showing Url (both cut at "?", compared case-sensitively;
    // the last match wins; a single window with no address matches too); empty when none. The
    // current window stays as it was.
    QString FindIEWindow(const QString& Url);
    // Makes a window the main one (IE), as a site script does with what FindIEWindow found.
    bool UseWindow(const QString& Handle);
    QString MainWindow() const { return fMainWindow; }

    // Element operations (switching to the element's window and frame). False/null on failure.
    // ChangesPage: what is on the page now does not count for the next FindElementBy... (see there).
    bool Click(const TBrowserElement& Element, bool ChangesPage = true);
    QJsonValue Property(const TBrowserElement& Element, const QString& Name);
    bool SendKeys(const TBrowserElement& Element, const QString& Text);

    // Runs a script in a frame of the main window; null on failure.
    QJsonValue ExecuteScript(const TBrowserFrame& Frame, const QString& Script, const QJsonArray& Args = {});
    QJsonValue ExecuteAsyncScript(const TBrowserFrame& Frame, const QString& Script, const QJsonArray& Args = {});

    // The client, for operations built on this session; the current window and frame are whatever the
    // last operation left (UseFrame sets them).
    WebDriverClient* Client() { return fClient.get(); }
    bool UseFrame(const TBrowserFrame& Frame);

    bool Cancelled() const { return fCancelledSeen; }
    bool Broken() const { return fBroken; }
    bool IsOpen() const { return fClient && fClient->HasSession() && !fBroken; }
    // The browser's process id (0 when not known).
    qint64 BrowserPid() const { return fBrowserPid; }
    // The driver's address with its secret prefix; empty while none runs.
    std::string DriverBase() const { return fDriver ? fDriver->Base() : std::string(); }

    // Ends the run the way its mode says. Called by the destructor.
    void Finish();

    // A fixed pause of a site script (time for the site's own scripts); false when the run stopped.
    bool Sleep(int Ms) { return Pause(Ms); }

private:
    bool StartBrowser();
    bool StopRequested();
    bool Pause(int Ms);
    void NoteFailure(const WebDriverError& Error);
    // Runs a form script in the main window until Succeeded accepts its result, the retry window is
    // over, the run stops or the browser is gone; a failure is reported unless the run was stopped.
    bool RetryFormScript(const char* Script, const QJsonArray& Arguments,
                         const std::function<bool(const QJsonValue&)>& Succeeded, const QString& Failure);
    bool ReportUnlessStopped(const QString& Failure); // always false
    bool SwitchTo(const QString& Window, const TBrowserFrame& Frame);
    bool WaitForWindow(const QString& Window);
    void MarkPageLeaving();
    void StampFrames(int Depth);
    TBrowserElement FindElement(const QString& Attribute, const QString& Text, int TimeoutMs);
    std::optional<TBrowserElement> SearchOnce(const QString& Attribute, const QString& Text);
    std::optional<TWebElementId> SearchFrame(const QString& Attribute, const QString& Text, TBrowserFrame& Path, int Depth);

    TBrowserLaunch fLaunch;
    std::function<bool()> fCancelled;
    BrowserRunFolder fFolder;
    std::unique_ptr<WebDriverProcess> fDriver;
    std::unique_ptr<WebDriverClient> fClient;
    QString fMainWindow;
    QString fScratchWindow;
    QString fCurrentWindow;
    TBrowserFrame fCurrentFrame;
    bool fFrameKnown = false;
    int fRetryMs = 10000;
    QString fFormName;  // the form SelectForm chose; looked up again by name at each use
    QString fStaleMark; // set by an operation that changes the page, cleared by the next find
    qint64 fBrowserPid = 0;
    bool fCancelledSeen = false;
    bool fBroken = false;
    bool fFinishing = false;
    bool fFinished = false;
};

} // namespace telvaran
