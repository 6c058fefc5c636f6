/*
 * Connects the dialog hooks of the declarations code to real windows. Each hook builds its window
 * on the stack, runs it through RunDeclarationWindow() and reads the answer before the window
 * goes.
 */
#include "declarations/ui/DeclarationWindows.h"

#include "core/CoreHooks.h"
#include "declarations/DeclarationDialogs.h"
#include "declarations/ui/DialogTelvaranAskBDP.h"
#include "declarations/ui/DialogTelvaranSelectFiles.h"

namespace telvaran {

void RunDeclarationWindow(QDialog& window) {
    // A window on the caller's stack must not be deleted by Qt on close.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    if (Hooks().RunModal)
        Hooks().RunModal(window);
    else
        window.exec();
}

void InstallDeclarationWindows() {
    DeclarationDialogs().SelectFiles = [](TSelectFilesModel& Model) {
        TDialogTelvaranSelectFiles window(Model);
        RunDeclarationWindow(window);
        return window.result() == QDialog::Accepted ? 1 : 0;
    };
    DeclarationDialogs().AskBDP = [](const TAskBDPRequest& Request) {
        TDialogTelvaranAskBDP window(Request);
        RunDeclarationWindow(window);
        return window.Answer();
    };
}

} // namespace telvaran
