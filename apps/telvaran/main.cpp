// Tray program entry.
#include "platform/Version.h"

#include <QApplication>
#include <QTextStream>

#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << "Telvaran " << telvaran::BuildVersion << '\n';
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            QTextStream(stdout) << QStringLiteral(
                "Kullanım: Telvaran [-X|-B <terminal> <klasör>] [-KillAll]\n"
                "Zent programlarının bildirim alanı yardımcısı.\n\n"
                "  (argümansız)  Bildirim alanında sürekli çalışır.\n"
                "  -X, -B        Bekleyen komutları çalıştırır ve kapanır.\n"
                "  --version     Sürüm bilgisini gösterir.\n"
                "  --help        Bu yardımı gösterir.\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    QTextStream(stdout) << "Telvaran " << telvaran::BuildVersion << '\n';
    return 0;
}
