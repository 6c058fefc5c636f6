// Console launcher: hands a sibling program's request to the tray program.
#include "platform/Version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Ravelkin %s\n", telvaran::BuildVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Kullanım: Ravelkin [seçenekler]\n"
                        "Zent programlarının isteklerini Telvaran'a iletir.\n\n"
                        "  --version  Sürüm bilgisini gösterir.\n"
                        "  --help     Bu yardımı gösterir.\n");
            return 0;
        }
    }
    return 0;
}
