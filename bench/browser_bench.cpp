// A site run against the stand-in site in one headless browser: login (form fields and the site's
// javascript: submit), a query, then three further result pages through "Sonraki Sayfa". Prints,
// per step, the time the session took (click or navigation until the next page's marker is found
// and the page is complete) beside the browser's own navigation time of that page (navigation
// start to load end, from the page's performance entry).
// Usage: browser_bench <site base URL> [rounds]
#include "govsites/BrowserSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace telvaran;

namespace {

const QString kNavigationTime = QStringLiteral(
    "var e = performance.getEntriesByType('navigation')[0]; return e ? e.loadEventEnd - e.startTime : -1;");

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: browser_bench <site base URL> [rounds]\n");
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    TBrowserLaunch launch;
    launch.Mode = TBrowserMode::Headless;
    launch.Browser = "chromium";
    launch.WebDriver = "chromedriver";
    launch.ExtraArguments = {QStringLiteral("--no-proxy-server"),
                             QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1")};
    TBrowserSession session(launch, [] { return false; });

    QElapsedTimer timer;
    timer.start();
    if (!session.OpenBrowser()) {
        std::fprintf(stderr, "the browser did not start\n");
        return 1;
    }
    std::printf("browser and driver start: %lld ms\n", static_cast<long long>(timer.elapsed()));

    std::vector<QString> steps;
    std::map<QString, std::vector<double>> ours, browsers;
    auto note = [&](const QString& step, qint64 elapsed) {
        if (std::find(steps.begin(), steps.end(), step) == steps.end())
            steps.push_back(step);
        ours[step].push_back(static_cast<double>(elapsed));
        browsers[step].push_back(session.ExecuteScript({}, kNavigationTime).toDouble());
    };

    for (int round = 0; round < rounds; ++round) {
        timer.restart();
        bool ok = session.Navigate2(base + QStringLiteral("/login.html")) && session.WaitForBrowser() &&
                  session.SelectForm(QStringLiteral("loginForm"), false) &&
                  session.SetFormField(QStringLiteral("username"), QStringLiteral("ayşe"), false, QStringLiteral("K")) &&
                  session.SetFormField(QStringLiteral("password"), QStringLiteral("gizli"), false, QStringLiteral("S"));
        note(QStringLiteral("login page"), timer.restart());
        ok = ok && session.Navigate2(QStringLiteral("javascript:girisYap()")) &&
             !session.FindElementById(QStringLiteral("sayfa-1"), 30000).IsNull() && session.WaitForBrowser();
        note(QStringLiteral("login"), timer.restart());
        ok = ok && session.Navigate2(base + QStringLiteral("/results?page=1&last=4")) && session.WaitForBrowser() &&
             !session.FindElementById(QStringLiteral("sayfa-1"), 30000).IsNull();
        note(QStringLiteral("query"), timer.restart());
        for (int page = 2; page <= 4; ++page) {
            ok = ok && session.GoToNextPage();
            note(QStringLiteral("page %1").arg(page), timer.restart());
        }
        if (!ok) {
            std::fprintf(stderr, "round %d failed\n", round + 1);
            return 1;
        }
    }

    std::printf("%d rounds, medians in ms\n%-12s %10s %12s\n", rounds, "step", "session", "browser nav");
    for (const QString& step : steps)
        std::printf("%-12s %10.1f %12.1f\n", qPrintable(step), Median(ours[step]), Median(browsers[step]));
    return 0;
}
