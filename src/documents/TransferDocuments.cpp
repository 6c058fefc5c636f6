/*
 * Registers the CmdFillXML handler under its own name, which needs nothing from the module.
 */
#include "documents/TransferDocuments.h"

#include "core/Dispatcher.h"
#include "documents/ChartXml.h"

namespace telvaran {

void InstallTransferDocuments(TDataModuleCommonTelvaran& module) {
    (void)module;
    RegisterCommandHandler(QStringLiteral("CmdFillXML"), CmdFillXML);
}

} // namespace telvaran
