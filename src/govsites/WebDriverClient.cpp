/*
 * Drives a browser through the WebDriver protocol, turning each browser operation into JSON over
 * HTTP with libcurl. The operations go through Command, which builds the address, sends the
 * request and returns the answer's "value" member or throws a WebDriverError. NewSession has to
 * succeed first: it stores the session id that SessionPath puts into the later addresses. The curl
 * handle is shared by all requests, so one client must not run two commands at the same time.
 */
#include "govsites/WebDriverClient.h"

#include "framework/CurlTransfer.h"

#include <QJsonDocument>
#include <curl/curl.h>

namespace telvaran {

namespace {

// libcurl may deliver an answer in several pieces, so each is appended. Returning fewer bytes than
// were given would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* text = static_cast<std::string*>(user);
    text->append(data, size * count);
    return size * count;
}

QString Latin(const char* text) { return QString::fromLatin1(text); }

} // namespace

// A handle that cannot be made stays null and nothing is thrown here; the first Command reports
// it.
WebDriverClient::WebDriverClient(std::string Base) : fBase(std::move(Base)) {
    curl_transfer::GlobalInit();
    fEasy = curl_easy_init();
    fMulti = curl_multi_init();
}

WebDriverClient::~WebDriverClient() {
    if (fEasy)
        curl_easy_cleanup(static_cast<CURL*>(fEasy));
    if (fMulti)
        curl_multi_cleanup(static_cast<CURLM*>(fMulti));
}

// Session "abc" and path "/url" give "/session/abc/url"; an empty path gives "/session/abc", the
// address DeleteSession uses.
QString WebDriverClient::SessionPath(const QString& Path) const { return QStringLiteral("/session/") + fSession + Path; }

// Global is for the requests that exist before a session, "/status" and "/session": it skips the
// session check and leaves the path as it is.
QJsonValue WebDriverClient::Command(const char* Method, const QString& Path, const QJsonObject& Body, bool Global) {
    if (!fEasy || !fMulti)
        throw WebDriverError(QStringLiteral("transport"), QStringLiteral("libcurl could not start"));
    if (!Global && fSession.isEmpty())
        throw WebDriverError(QStringLiteral("invalid session id"), QStringLiteral("no session"));
    auto* easy = static_cast<CURL*>(fEasy);
    curl_easy_reset(easy); // keeps the connection to the driver
    const std::string url = fBase + (Global ? Path : SessionPath(Path)).toStdString();
    const std::string method = Method;
    // An empty Body still goes out as "{}", because the protocol wants a JSON object with every
    // POST. For other methods Body is ignored.
    const std::string body = method == "POST" ? QJsonDocument(Body).toJson(QJsonDocument::Compact).toStdString() : "";
    std::string answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    // The empty value removes the header, so libcurl does not hold back a larger body to wait for
    // a "100 Continue".
    headers = curl_slist_append(headers, "Expect:");
    // The reset above dropped every option, so all of them are set again for each request.
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    // The driver is on loopback: never through the user's proxy.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    // Keeps libcurl from using signals for its timeouts, which would not work well in a program
    // with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, fTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, Method);
    if (method == "POST") {
        // libcurl does not copy this data, so body has to live until the transfer is over.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    const CURLcode code = curl_transfer::Perform(easy, static_cast<CURLM*>(fMulti), fCancelled);
    // Freed before the first throw below, so no error path leaks the list.
    curl_slist_free_all(headers);
    // Kept apart from transport errors so that callers can recognise a cancelled run; the message
    // names the request, such as "POST /url".
    if (code == CURLE_ABORTED_BY_CALLBACK)
        throw WebDriverError(QStringLiteral("cancelled"), QString::fromLatin1(Method) + QLatin1Char(' ') + Path);
    if (code != CURLE_OK)
        throw WebDriverError(QStringLiteral("transport"), Latin(curl_easy_strerror(code)));
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(answer), &parseError);
    const QJsonValue value = document.object().value(QLatin1String("value"));
    // The status is judged before the parse result: an answer of 500 whose body is not JSON still
    // gives the error name "HTTP 500".
    if (status != 200) {
        const QJsonObject error = value.toObject();
        QString name = error.value(QLatin1String("error")).toString();
        if (name.isEmpty())
            name = QStringLiteral("HTTP %1").arg(status);
        // Only the first line of the driver's message is kept; drivers may add several lines of
        // detail after it.
        throw WebDriverError(name, error.value(QLatin1String("message")).toString().section(QLatin1Char('\n'), 0, 0));
    }
    if (parseError.error != QJsonParseError::NoError)
        throw WebDriverError(QStringLiteral("transport"), QStringLiteral("unreadable answer"));
    return value;
}

// Any failure counts as not ready, a refused connection or a cancelled run included, so this can
// be called repeatedly while the driver starts.
bool WebDriverClient::Ready() {
    try {
        return Command("GET", QStringLiteral("/status"), {}, true).toObject().value(QLatin1String("ready")).toBool();
    } catch (const WebDriverError&) {
        return false;
    }
}

QJsonObject WebDriverClient::NewSession(const QJsonObject& Capabilities) {
    const QJsonObject value =
        Command("POST", QStringLiteral("/session"), QJsonObject{{QStringLiteral("capabilities"), Capabilities}}, true)
            .toObject();
    // Stored before the check, so an answer without an id leaves the client without a session and
    // later session commands are refused.
    fSession = value.value(QLatin1String("sessionId")).toString();
    if (fSession.isEmpty())
        throw WebDriverError(QStringLiteral("session not created"), QStringLiteral("no session id"));
    return value.value(QLatin1String("capabilities")).toObject();
}

void WebDriverClient::DeleteSession() {
    if (fSession.isEmpty())
        return;
    // If this throws, the id is kept, as the clearing comes after it; once cleared, a second call
    // does nothing.
    Command("DELETE", QString());
    fSession.clear();
}

void WebDriverClient::Navigate(const QString& Url) { Command("POST", QStringLiteral("/url"), {{QStringLiteral("url"), Url}}); }

QString WebDriverClient::CurrentUrl() { return Command("GET", QStringLiteral("/url")).toString(); }

QString WebDriverClient::Title() { return Command("GET", QStringLiteral("/title")).toString(); }

// Script is the body of a function: it reads Args as arguments[0] and so on, and must use "return"
// to give a result.
QJsonValue WebDriverClient::ExecuteScript(const QString& Script, const QJsonArray& Args) {
    return Command("POST", QStringLiteral("/execute/sync"), {{QStringLiteral("script"), Script}, {QStringLiteral("args"), Args}});
}

// The script ends by calling the function that the driver adds as its last argument; the value
// passed to it is the result.
QJsonValue WebDriverClient::ExecuteAsyncScript(const QString& Script, const QJsonArray& Args) {
    return Command("POST", QStringLiteral("/execute/async"), {{QStringLiteral("script"), Script}, {QStringLiteral("args"), Args}});
}

std::optional<TWebElementId> WebDriverClient::FindElement(const QString& Using, const QString& Value) {
    try {
        return ElementOf(Command("POST", QStringLiteral("/element"), {{QStringLiteral("using"), Using}, {QStringLiteral("value"), Value}}));
    } catch (const WebDriverError& error) {
        // Only a missing element becomes nullopt; a lost session, a cancelled run and other errors
        // still reach the caller.
        if (error.Error() == QLatin1String("no such element"))
            return std::nullopt;
        throw;
    }
}

namespace {

// Entries that are no element references are skipped, and a value that is no array gives an empty
// list.
QList<TWebElementId> ElementList(const QJsonValue& Value) {
    QList<TWebElementId> result;
    for (const QJsonValue& item : Value.toArray())
        if (const auto element = WebDriverClient::ElementOf(item))
            result << *element;
    return result;
}

} // namespace

// Finding nothing is no error here, unlike in FindElement: the driver answers with an empty array.
QList<TWebElementId> WebDriverClient::FindElements(const QString& Using, const QString& Value) {
    return ElementList(Command("POST", QStringLiteral("/elements"), {{QStringLiteral("using"), Using}, {QStringLiteral("value"), Value}}));
}

QList<TWebElementId> WebDriverClient::FindElementsFrom(const TWebElementId& Parent, const QString& Using, const QString& Value) {
    return ElementList(Command("POST", QStringLiteral("/element/%1/elements").arg(Parent),
                               {{QStringLiteral("using"), Using}, {QStringLiteral("value"), Value}}));
}

void WebDriverClient::SwitchToFrame(const TWebElementId& FrameElement) {
    Command("POST", QStringLiteral("/frame"), {{QStringLiteral("id"), ElementArg(FrameElement)}});
}

void WebDriverClient::SwitchToFrameIndex(int Index) { Command("POST", QStringLiteral("/frame"), {{QStringLiteral("id"), Index}}); }

// A null id leads to the top document from any depth, while SwitchToParentFrame goes up one level.
void WebDriverClient::SwitchToTop() { Command("POST", QStringLiteral("/frame"), {{QStringLiteral("id"), QJsonValue::Null}}); }

void WebDriverClient::SwitchToParentFrame() { Command("POST", QStringLiteral("/frame/parent")); }

QString WebDriverClient::WindowHandle() { return Command("GET", QStringLiteral("/window")).toString(); }

// The protocol promises no order for the handles, so a new window has to be found by comparison
// and not by position.
QStringList WebDriverClient::WindowHandles() {
    QStringList handles;
    for (const QJsonValue& handle : Command("GET", QStringLiteral("/window/handles")).toArray())
        handles << handle.toString();
    return handles;
}

void WebDriverClient::SwitchToWindow(const QString& Handle) {
    Command("POST", QStringLiteral("/window"), {{QStringLiteral("handle"), Handle}});
}

// Leaves the session without a current window; SwitchToWindow has to follow before further window
// commands.
void WebDriverClient::CloseWindow() { Command("DELETE", QStringLiteral("/window")); }

void WebDriverClient::MinimizeWindow() { Command("POST", QStringLiteral("/window/minimize")); }

void WebDriverClient::MaximizeWindow() { Command("POST", QStringLiteral("/window/maximize")); }

void WebDriverClient::ElementClick(const TWebElementId& Element) {
    Command("POST", QStringLiteral("/element/%1/click").arg(Element));
}

void WebDriverClient::ElementClear(const TWebElementId& Element) {
    Command("POST", QStringLiteral("/element/%1/clear").arg(Element));
}

// Types into the element without emptying it first; call ElementClear before it to replace a text.
void WebDriverClient::ElementSendKeys(const TWebElementId& Element, const QString& Text) {
    Command("POST", QStringLiteral("/element/%1/value").arg(Element), {{QStringLiteral("text"), Text}});
}

QJsonValue WebDriverClient::ElementProperty(const TWebElementId& Element, const QString& Name) {
    return Command("GET", QStringLiteral("/element/%1/property/%2").arg(Element, Name));
}

// Nullopt means that the attribute is not there, which differs from one that is there but empty.
std::optional<QString> WebDriverClient::ElementAttribute(const TWebElementId& Element, const QString& Name) {
    const QJsonValue value = Command("GET", QStringLiteral("/element/%1/attribute/%2").arg(Element, Name));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return value.toString();
}

void WebDriverClient::AcceptAlert() { Command("POST", QStringLiteral("/alert/accept")); }

void WebDriverClient::DismissAlert() { Command("POST", QStringLiteral("/alert/dismiss")); }

// The form in which the driver takes an element as an argument; ElementOf reads the same form
// back.
QJsonObject WebDriverClient::ElementArg(const TWebElementId& Element) {
    return QJsonObject{{QLatin1String(kWebElementKey), Element}};
}

// A value that is no object counts as an empty one, so a script's null gives nullopt and no error.
std::optional<TWebElementId> WebDriverClient::ElementOf(const QJsonValue& Value) {
    const QJsonValue id = Value.toObject().value(QLatin1String(kWebElementKey));
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

} // namespace telvaran
