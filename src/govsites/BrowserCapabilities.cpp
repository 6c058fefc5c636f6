/*
 * Builds the JSON that asks the driver for a new Chrome session: the command line first, then the
 * profile preferences, then both wrapped with the page timeouts and prompt handling. The launch
 * settings decide between a headless and a visible window.
 */
#include "govsites/BrowserCapabilities.h"

#include <QJsonArray>
#include <unistd.h>

namespace telvaran {

QJsonObject BrowserCapabilities(const TBrowserLaunch& Launch, const std::string& Binary, const std::string& ProfileFolder) {
    const bool headless = Launch.Mode == TBrowserMode::Headless;
    QStringList arguments;
    if (headless)
        arguments << QStringLiteral("--headless=new") << QStringLiteral("--window-size=1280,900");
    else
        arguments << QStringLiteral("--start-maximized");
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    arguments << QStringLiteral("--user-data-dir=") + QString::fromStdString(ProfileFolder)
              << QStringLiteral("--disable-dev-shm-usage") << QStringLiteral("--no-first-run")
              << QStringLiteral("--no-default-browser-check") << QStringLiteral("--disable-sync")
              << QStringLiteral("--disable-background-networking") << QStringLiteral("--disable-component-update")
              // The on-demand component check ignores the switch above; an address that answers
              // nothing stops it.
              << QStringLiteral("--component-updater=url-source=http://127.0.0.1:9/")
              << QStringLiteral("--disable-domain-reliability") << QStringLiteral("--disable-breakpad")
              << QStringLiteral("--no-pings") << QStringLiteral("--disable-client-side-phishing-detection")
              << QStringLiteral("--safebrowsing-disable-auto-update")
              << QStringLiteral("--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication,"
                                "CertificateTransparencyComponentUpdater,NetworkTimeServiceQuerying,SafeBrowsing")
              << QStringLiteral("--lang=tr-TR");
    // Last, so that a caller's switch follows the built-in one of the same name.
    arguments << Launch.ExtraArguments;

    // These go into the profile's own settings, where a dotted name is a path. They ask for
    // Turkish pages, downloads without a question and no offer to save passwords.
    const QJsonObject prefs{{QStringLiteral("intl.accept_languages"), QStringLiteral("tr-TR,tr")},
                            {QStringLiteral("download.prompt_for_download"), false},
                            {QStringLiteral("credentials_enable_service"), false},
                            {QStringLiteral("profile.password_manager_enabled"), false},
                            {QStringLiteral("safebrowsing.enabled"), false},
                            {QStringLiteral("translate.enabled"), false}};
    QJsonObject options{{QStringLiteral("binary"), QString::fromStdString(Binary)},
                        {QStringLiteral("args"), QJsonArray::fromStringList(arguments)},
                        {QStringLiteral("prefs"), prefs},
                        // No "controlled by automated software" bar in the user's window.
                        {QStringLiteral("excludeSwitches"), QJsonArray{QStringLiteral("enable-automation")}}};
    // With detach the browser outlives the driver, so a window can stay with the user. A headless
    // one has nobody to close it and must end with its session.
    if (!headless)
        options.insert(QStringLiteral("detach"), true);
    // With the strategy "normal" a navigation returns once the page has loaded. The timeouts are
    // milliseconds: 30 seconds for a script, 60 for a page load. The implicit wait of 0 makes an
    // element search answer at once, which leaves the waiting to the session's own polling.
    const QJsonObject alwaysMatch{
        {QStringLiteral("browserName"), QStringLiteral("chrome")},
        {QStringLiteral("pageLoadStrategy"), QStringLiteral("normal")},
        // A site's "are you sure" question is answered as the user of a script would.
        {QStringLiteral("unhandledPromptBehavior"), QStringLiteral("accept")},
        {QStringLiteral("timeouts"),
         QJsonObject{{QStringLiteral("script"), 30000}, {QStringLiteral("pageLoad"), 60000}, {QStringLiteral("implicit"), 0}}},
        {QStringLiteral("goog:chromeOptions"), options}};
    return QJsonObject{{QStringLiteral("alwaysMatch"), alwaysMatch}};
}

} // namespace telvaran
