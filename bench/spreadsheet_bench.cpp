// Fills one data file of cell definitions into a blank workbook with the real office, headless,
// and prints the time of the fill (office start included) and of the office start alone.
// Usage: spreadsheet_bench <data file> <output .xls>
#include "documents/FillTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: spreadsheet_bench <data file> <output .xls>\n");
        return 2;
    }
    using namespace telvaran;
    const QString data = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    TFillTplEnvironment environment;
    environment.office.profileFolder = QFileInfo(output).absolutePath() + QStringLiteral("/office-profile");
    environment.office.pipeNameFile =
        QFileInfo(output).absolutePath() + QStringLiteral("/office-profile.pipe");
    environment.ansiCodePage = CodePage::Cp1254;
    int reports = 0;
    environment.report = [&reports](const QString& message) {
        ++reports;
        std::fprintf(stderr, "report: %s\n", qPrintable(message));
    };
    TFillTplKeys keys;
    keys.KaynakDosya = data;
    keys.KayitDosya = output;
    keys.Goruntule = QStringLiteral("Off");

    QElapsedTimer timer;
    timer.start();
    {
        SpreadsheetApplication office(environment.office); // first start of the profile, not measured
        if (!office.Start())
            return 1;
    }
    const qint64 warm = timer.restart();
    {
        SpreadsheetApplication office(environment.office);
        if (!office.Start())
            return 1;
    }
    const qint64 start = timer.restart();
    const bool saved = RunFillTemplate(keys, environment);
    const qint64 fill = timer.elapsed();
    std::printf("profile first start: %lld ms\noffice start+stop: %lld ms\nfill (start, lines, page setup, "
                "save, stop): %lld ms\n"
                "saved: %s, reports: %d, size: %lld bytes\n",
                static_cast<long long>(warm), static_cast<long long>(start), static_cast<long long>(fill),
                saved ? "yes" : "no", reports, static_cast<long long>(QFileInfo(output).size()));
    return saved ? 0 : 1;
}
