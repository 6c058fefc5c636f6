// Tray program entry.
#include "core/ui/TelvaranApp.h"
#include "declarations/ui/Declarations.h"
#include "documents/FillTemplate.h"
#include "documents/ui/TransferDocuments.h"
#include "govsites/ui/GovSites.h"
#include "mail/ui/MailDialogs.h"
#include "notary/NotaryCommand.h"
#include "platform/Version.h"
#include "vendorlink/ui/UpdateRunner.h"
#include "vendorlink/ui/VendorLink.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Telvaran %s\n", telvaran::BuildVersion);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("Kullanım: Telvaran [-X|-B <terminal> <klasör>] [-KillAll]\n"
                    "Zent programlarının bildirim alanı yardımcısı.\n\n"
                    "  (argümansız)  Bildirim alanında sürekli çalışır.\n"
                    "  -X, -B        Bekleyen komutları çalıştırır ve kapanır.\n"
                    "  -KillAll      Ağdaki tüm kopyaları kapatır.\n"
                    "  --version     Sürüm bilgisini gösterir.\n"
                    "  --help        Bu yardımı gösterir.\n");
        return 0;
    }
    return telvaran::RunTelvaran(argc, argv, [](telvaran::TDataModuleCommonTelvaran& module) {
        // Each subsystem attaches its commands and windows here, one line each.
        telvaran::InstallTransferDocuments(module);
        telvaran::InstallSpreadsheetFill(module);
        telvaran::InstallVendorLink(module);
        telvaran::InstallUpdates(module);
        telvaran::InstallNotary(module);
        telvaran::InstallGovSites(module);
        telvaran::InstallDeclarations(module);
        telvaran::InstallMail(module);
    });
}
