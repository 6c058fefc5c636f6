/*
 * Connects the site modules to the user interface: registers their commands and supplies the code
 * prompt and the tax plate opener.
 */
#include "govsites/ui/GovSites.h"

#include "core/CoreHooks.h"
#include "govsites/InternetTaxOffice.h"
#include "govsites/SecurityCode.h"
#include "govsites/SiteCommandKeys.h"
#include "govsites/SocialSecuritySites.h"
#include "framework/ui/ShellOpen.h"
#include "govsites/ui/DialogTelvaranAskCaptcha.h"

#include <QCoreApplication>

namespace telvaran {

namespace {

QString PromptSecurityCode(TSecurityCodeRequest& Request) {
    TSecurityCodeRequest* request = &Request;
    TDialogTelvaranAskCaptcha window(Request.Kind(), [request] { request->ReloadCaptcha(); });
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // A withdrawn request closes the dialog as rejected, so the caller gets an empty string, just
    // as when the user cancels.
    QObject::connect(&Request, &TSecurityCodeRequest::Withdrawn, &window, &QDialog::reject);
    if (Hooks().RunModal)
        Hooks().RunModal(window);
    else
        window.exec();
    return window.result() == QDialog::Accepted ? window.Code() : QString();
}

} // namespace

void InstallGovSites(TDataModuleCommonTelvaran&) {
    SetSecurityCodePrompt(&PromptSecurityCode);
    RegisterGovSitesCommandKeys();
    InstallSocialSecuritySites();
    RegisterInternetTaxOfficeCommands();
    SetTaxPlateViewer([](const QString& File) {
        // Queued on the application object, so the file opens from the main thread's event loop
        // whichever thread calls the viewer; File is captured by value to last until then.
        QMetaObject::invokeMethod(qApp, [File] { ShellOpen(File); }, Qt::QueuedConnection);
    });
}

} // namespace telvaran
