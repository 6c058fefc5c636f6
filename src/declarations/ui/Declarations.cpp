#include "declarations/ui/Declarations.h"

#include "core/Dispatcher.h"
#include "declarations/GibCommand.h"
#include "declarations/GibKeys.h"
#include "declarations/ui/DeclarationWindows.h"

namespace telvaran {

void InstallDeclarations(TDataModuleCommonTelvaran&) {
    InstallDeclarationWindows();
    RegisterDeclarationsCommandKeys();
    RegisterCommandHandler(QStringLiteral("CmdGIBEBeyanname"), [](CommandContext& context) { CmdGIBEBeyanname(context); });
}

} // namespace telvaran
