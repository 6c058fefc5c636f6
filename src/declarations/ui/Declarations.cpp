/*
 * Installs the dialogs first, then the file manager, and last registers the command handler, so a
 * command finds its windows in place.
 */
#include "declarations/ui/Declarations.h"

#include "core/Dispatcher.h"
#include "declarations/GibCommand.h"
#include "declarations/ui/DeclarationWindows.h"
#include "declarations/ui/DialogTelvaranFileManager.h"

namespace telvaran {

void InstallDeclarations(TDataModuleCommonTelvaran& Module) {
    InstallDeclarationWindows();
    InstallFileManager(Module);
    RegisterCommandHandler(QStringLiteral("CmdGIBEBeyanname"), [](CommandContext& context) { CmdGIBEBeyanname(context); });
}

} // namespace telvaran
