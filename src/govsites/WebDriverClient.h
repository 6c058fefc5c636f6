#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace telvaran {

// A failed WebDriver command: Error is the driver's error code ("no such element", "no such frame",
// "unknown error", ...), or "transport" when the driver could not be reached, or "cancelled" when
// the worker was cancelled while the command ran.
class WebDriverError : public std::runtime_error {
public:
    WebDriverError(QString Error, const QString& Message)
        : std::runtime_error(QString(Error + QStringLiteral(": ") + Message).toStdString()), fError(std::move(Error)) {}
    const QString& Error() const { return fError; }
    bool IsCancelled() const { return fError == QLatin1String("cancelled"); }

private:
    QString fError;
};

// A WebDriver element reference: valid only in the window and frame it was found in.
using TWebElementId = QString;

// The key of an element reference in WebDriver's JSON.
inline constexpr char kWebElementKey[] = "element-6066-11e4-a52e-4f735466cecf";

// One session of a W3C WebDriver server (chromedriver) over libcurl. Calls are synchronous and
// throw WebDriverError; the driver answers on loopback, so each call takes milliseconds, except
// those that wait for a page load. One client belongs to one thread at a time.
class WebDriverClient {
public:
    // Base: "http://127.0.0.1:<port>/<url base>" without a trailing slash.
    explicit WebDriverClient(std::string Base);
    ~WebDriverClient();
    WebDriverClient(const WebDriverClient&) = delete;
    WebDriverClient& operator=(const WebDriverClient&) = delete;

    // Asked between polls while a command runs; true ends the command with the error "cancelled".
    void SetCancel(std::function<bool()> Cancelled) { fCancelled = std::move(Cancelled); }
    // Upper bound of one command (default 120 s: a page load may take a minute).
    void SetCommandTimeoutMs(long Ms) { fTimeoutMs = Ms; }

    // GET /status: true when the driver says it is ready; false when it cannot be reached.
    bool Ready();

    // POST /session with {"capabilities": Capabilities}; returns the session's capabilities.
    QJsonObject NewSession(const QJsonObject& Capabilities);
    // Takes over an existing session id (no call).
    void UseSession(const QString& SessionId) { fSession = SessionId; }
    const QString& SessionId() const { return fSession; }
    bool HasSession() const { return !fSession.isEmpty(); }
    // DELETE /session/{id}: ends the session and closes its browser.
    void DeleteSession();

    // Navigation (blocks until the page has loaded under the "normal" load strategy).
    void Navigate(const QString& Url);
    QString CurrentUrl();
    QString Title();

    // Runs a function body in the current frame; arguments and results may hold element references
    // (ElementArg, ElementOf).
    QJsonValue ExecuteScript(const QString& Script, const QJsonArray& Args = {});
    // The last argument is the callback that ends the script.
    QJsonValue ExecuteAsyncScript(const QString& Script, const QJsonArray& Args = {});

    // Strategies: "css selector", "xpath", "tag name", "link text", ...
    std::optional<TWebElementId> FindElement(const QString& Using, const QString& Value);
    QList<TWebElementId> FindElements(const QString& Using, const QString& Value);
    QList<TWebElementId> FindElementsFrom(const TWebElementId& Parent, const QString& Using, const QString& Value);

    // Frames: an element of the current frame, an index into window.frames, the top, the parent.
    void SwitchToFrame(const TWebElementId& FrameElement);
    void SwitchToFrameIndex(int Index);
    void SwitchToTop();
    void SwitchToParentFrame();

    // Windows of the session.
    QString WindowHandle();
    QStringList WindowHandles();
    void SwitchToWindow(const QString& Handle);
    void CloseWindow(); // the current one
    void MinimizeWindow();
    void MaximizeWindow();

    // Elements.
    void ElementClick(const TWebElementId& Element);
    void ElementClear(const TWebElementId& Element);
    void ElementSendKeys(const TWebElementId& Element, const QString& Text);
    // The DOM property (what scripts see: "disabled" is a boolean, "action" an absolute URL).
    QJsonValue ElementProperty(const TWebElementId& Element, const QString& Name);
    // The attribute as written in the page; nullopt when absent.
    std::optional<QString> ElementAttribute(const TWebElementId& Element, const QString& Name);

    // Alerts of the current window.
    void AcceptAlert();
    void DismissAlert();

    static QJsonObject ElementArg(const TWebElementId& Element);
    // The element reference a script returned; nullopt for anything else (null included).
    static std::optional<TWebElementId> ElementOf(const QJsonValue& Value);

    // One command; Path below the session ("/url") or, when Global, below the base ("/status").
    // Returns the answer's "value".
    QJsonValue Command(const char* Method, const QString& Path, const QJsonObject& Body = {}, bool Global = false);

private:
    QString SessionPath(const QString& Path) const;

    std::string fBase;
    QString fSession;
    std::function<bool()> fCancelled;
    long fTimeoutMs = 120000;
    void* fEasy = nullptr;
    void* fMulti = nullptr;
};

} // namespace telvaran
