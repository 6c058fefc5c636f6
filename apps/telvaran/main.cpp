// Tray program entry.
#include "core/CommandCheckRun.h"
#include "core/StartArguments.h"
#include "core/ui/TelvaranApp.h"
#include "declarations/GibKeys.h"
#include "declarations/ui/Declarations.h"
#include "documents/DocumentCommandKeys.h"
#include "documents/FillTemplate.h"
#include "documents/ui/TransferDocuments.h"
#include "govsites/SiteCommandKeys.h"
#include "govsites/ui/GovSites.h"
#include "mail/SenderCommand.h"
#include "mail/ui/MailDialogs.h"
#include "notary/NotaryCommand.h"
#include "platform/Version.h"
#include "vendorlink/SupportMail.h"
#include "vendorlink/ui/UpdateRunner.h"
#include "vendorlink/ui/VendorLink.h"

#include <cstdio>
#include <cstring>

// Chooses between a command check, two informational options and the normal tray run, in that
// order, and returns as soon as one of them applies. The check and the normal run each receive a
// callback that brings in the subsystems: the first registers only command keys, the second
// installs into the module it is handed. The result of RunCommandCheck or RunTelvaran becomes the
// exit status.
int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The command-file check runs before anything of the program starts.
    if (const auto check = telvaran::StartArguments(arguments).checkRequest()) {
        // This path returns before the Install calls at the end are reached, so a key the check is
        // to know has to be registered in this list. The callback takes no module, which lets it
        // work without one.
        return telvaran::RunCommandCheck(*check, [] {
            // Each subsystem's command keys, one line each.
            telvaran::RegisterDocumentsCommandKeys();
            telvaran::RegisterVendorLinkCommandKeys();
            telvaran::RegisterNotaryCommandKeys();
            telvaran::RegisterGovSitesCommandKeys();
            telvaran::RegisterDeclarationsCommandKeys();
            telvaran::RegisterMailCommandKeys();
        });
    }
    // Tests argv directly and only for a single argument; "--version x" matches neither this test
    // nor the next and goes on to RunTelvaran.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Telvaran %s\n", telvaran::BuildVersion);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("Kullanım: Telvaran [-X|-B <terminal> <klasör>] [-KillAll]\n"
                    "         Telvaran --check [dosya] [--terminal NNN] [--json]\n"
                    "Zent programlarının bildirim alanı yardımcısı.\n\n"
                    "  (argümansız)  Bildirim alanında sürekli çalışır.\n"
                    "  -X, -B        Bekleyen komutları çalıştırır ve kapanır.\n"
                    "  -KillAll      Ağdaki tüm kopyaları kapatır.\n"
                    "  --check       Komut dosyasını çalıştırmadan denetler (--list-keys: komutların anahtarları).\n"
                    "  --version     Sürüm bilgisini gösterir.\n"
                    "  --help        Bu yardımı gösterir.\n");
        return 0;
    }
    // argc and argv are passed on as received, since the list built above serves only the check. A
    // subsystem left out of this callback is not installed by this entry point.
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
