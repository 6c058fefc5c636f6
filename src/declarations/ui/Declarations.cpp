#include "declarations/ui/Declarations.h"

#include "core/Dispatcher.h"
#include "declarations/GibCommand.h"

namespace telvaran {

void InstallDeclarations(TDataModuleCommonTelvaran&) {
    RegisterCommandHandler(QStringLiteral("CmdGIBEBeyanname"), [](CommandContext& context) { CmdGIBEBeyanname(context); });
}

} // namespace telvaran
