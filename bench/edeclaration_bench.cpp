// The download of a result list: the e-declaration worker (login, query, every result page,
// every declaration PDF over one reused HTTPS connection) against the stand-in site, timed per
// document beside a floor: plain libcurl fetches of the same documents over one connection.
// Usage: edeclaration_bench <host:port> <CA file> <server key pin> <work folder> [pause factor]
#include "declarations/DownloadList.h"
#include "declarations/GibSite.h"
#include "declarations/ThreadOpenGIB.h"
#include "framework/InstallSettings.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <curl/curl.h>
#include <map>
#include <string>

using namespace telvaran;

namespace {

// Times a complete worker run, then fetches as many documents through one libcurl handle to obtain
// a lower bound. The install settings, browser launch and pause factor are put in place first
// because the worker runs under them. Login then gets the floor its own token, and Collect gathers
// each response body into the string that the handle currently points to. The final ratio compares
// the two times per document.
size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// A fresh session token of the site, for the floor's fetches.
QString Login(CURL* easy, const std::string& host) {
    // The handle keeps pointing at this local string after the return, so the caller must set a
    // new write target before its next transfer. The fetch loop in main does so for each document.
    std::string answer;
    const std::string url = "https://" + host + "/eyeks";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "eyekscommand=ajaxlogin&username=1234567&password2=parola2&password1=parola1");
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    curl_easy_perform(easy);
    // CURLOPT_POSTFIELDS turned the handle into a POST. Without this reset the document fetches on
    // the same handle would be sent as POST too.
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // A failed transfer or an answer that is not a JSON object gives an empty token, not an error.
    return QJsonDocument::fromJson(QByteArray::fromStdString(answer)).object().value(QStringLiteral("token")).toString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: edeclaration_bench <host:port> <CA file> <server key pin> <work folder> [pause factor]\n");
        return 2;
    }
    const std::string host = argv[1];
    const std::string caFile = argv[2];
    const QString pin = QString::fromLocal8Bit(argv[3]);
    const QString work = QString::fromLocal8Bit(argv[4]);
    // Without the fifth argument the factor is 0.05. It is set before the worker starts, so the
    // whole run uses it.
    SetGibSitePauseFactor(argc > 5 ? std::atof(argv[5]) : 0.05);

    // Starts from the current settings and replaces just the host and the CA bundle, so the other
    // values stay as they were.
    InstallConfig config = CurrentInstallConfig();
    config.Web.EDeclarationHost = host;
    config.System.CaBundle = caFile;
    UseInstallConfig(config);
    // The requested mode is ignored: each launch is headless. The pin is captured by value, so the
    // stored callback holds its own copy.
    SetGibBrowserLaunch([pin](TBrowserMode) {
        TBrowserLaunch launch;
        launch.Mode = TBrowserMode::Headless;
        launch.Browser = "chromium";
        launch.WebDriver = "chromedriver";
        launch.ExtraArguments = {QStringLiteral("--no-proxy-server"),
                                 QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"),
                                 QStringLiteral("--ignore-certificate-errors-spki-list=") + pin};
        return launch;
    });

    TOpenGIBWork run;
    run.SLb = TGibKeys::FromValues({{QStringLiteral("Islem"), QStringLiteral("8")},
                                    {QStringLiteral("KullaniciKodu"), QStringLiteral("1234567")},
                                    {QStringLiteral("Parola"), QStringLiteral("parola2")},
                                    {QStringLiteral("Sifre"), QStringLiteral("parola1")},
                                    {QStringLiteral("Durum"), QStringLiteral("2")},
                                    {QStringLiteral("Indir"), QStringLiteral("0")}});
    run.StoreRoot = work + QStringLiteral("/Zent_Beyannameler");
    run.PackageFolder = work + QStringLiteral("/EByn");
    run.Settings = TerminalSettings(QString(work + QStringLiteral("/Telvaran.001")).toStdString());
    run.Cancelled = [] { return false; };
    QElapsedTimer timer;
    timer.start();
    ThreadOpenGIB(run);
    const double runMs = double(timer.elapsed());
    // Besides reporting a failed run, this keeps Written from being zero in the divisions below.
    if (run.Written == 0) {
        std::fprintf(stderr, "the run stored no document\n");
        return 1;
    }

    // The floor: the same documents, fetched by libcurl alone over one connection.
    QStringList ids;
    QDirIterator files(run.StoreRoot, {QStringLiteral("*.PDF")}, QDir::Files, QDirIterator::Subdirectories);
    // The paths found here serve only the printed file count; the floor loop builds its own
    // document ids.
    while (files.hasNext())
        ids << files.next();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    // Logging in before the timer restarts keeps it out of the floor's time, and the connection it
    // opens can be reused by the fetches.
    const QString token = Login(easy, host);
    int fetched = 0;
    timer.restart();
    for (int i = 0; i < run.Written; ++i) {
        TDownLoadItem item;
        // Pads the index to 13 digits, so i = 7 gives "B0000000000007".
        item.FileId = QStringLiteral("B%1").arg(i, 13, 10, QLatin1Char('0'));
        const std::string url = DocumentAddress(host, token, item, QStringLiteral("B"), false).toStdString();
        std::string body;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        // Adds 1 only if the transfer succeeded and the body begins with "%PDF"; an error page
        // delivered normally is therefore not counted.
        fetched += curl_easy_perform(easy) == CURLE_OK && body.rfind("%PDF", 0) == 0;
    }
    const double floorMs = double(timer.elapsed());
    curl_easy_cleanup(easy);
    curl_global_cleanup();

    std::printf("documents stored by the run: %d (files found: %lld), fetched by the floor: %d\n", run.Written,
                static_cast<long long>(ids.size()), fetched);
    std::printf("worker run (browser start, login, query, %d documents, logout): %.0f ms, %.2f ms per document\n",
                run.Written, runMs, runMs / run.Written);
    std::printf("floor (libcurl alone, one connection): %.0f ms, %.2f ms per document\n", floorMs, floorMs / std::max(1, fetched));
    // The run's share includes browser start, login, query and logout, so it shrinks as documents
    // increase. With 100 documents, 5000 ms against 200 ms is 50 ms against 2 ms each, a ratio of
    // 25.
    std::printf("ratio per document, run / floor: %.1f\n", (runMs / run.Written) / (floorMs / std::max(1, fetched)));
    return 0;
}
