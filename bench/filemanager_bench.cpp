// Reads an accountant's part of a declaration store the way the file manager's search does and
// prints the time taken, the rows listed and how often the window would have been let repaint.
// Usage: filemanager_bench <store-root> <user-code>
#include "declarations/FileManagerModel.h"
#include "mail/DataModuleStores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <store-root> <user-code>\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir programFolder; // the stores beside a program of its own
    telvaran::TDataModuleStores stores(programFolder.path());
    telvaran::TFileManagerModel model(stores, QString::fromLocal8Bit(argv[1]));
    telvaran::TFileManagerArgs args;
    args.UserCode = QString::fromLocal8Bit(argv[2]);
    args.PassWord1 = args.PassWord2 = QStringLiteral("x");
    args.Indir = QStringLiteral("2"); // every kind
    model.Open(args, telvaran::CurrentYear());

    // A window's timer: how long the event loop went without running it while the store was read.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            longestGap = std::max(longestGap, sinceTick.elapsed());
        ++ticks;
        sinceTick.restart();
    });
    tick.start();
    int pumps = 0;
    model.Ports.Pump = [&] {
        ++pumps;
        QCoreApplication::processEvents();
    };

    QElapsedTimer took;
    took.start();
    sinceTick.start();
    const bool completed = model.GridReQuery(telvaran::CurrentYear());
    const qint64 ms = took.elapsed();
    longestGap = std::max(longestGap, sinceTick.elapsed());
    std::printf("seconds=%.3f rows=%lld completed=%d pumps=%d timer_ticks=%d longest_gap_ms=%lld\n", ms / 1000.0,
                static_cast<long long>(model.Files.Rows.size()), completed ? 1 : 0, pumps, ticks,
                static_cast<long long>(longestGap));
    return completed ? 0 : 1;
}
