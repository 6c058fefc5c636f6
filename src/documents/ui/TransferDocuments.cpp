/*
 * Registers the document command keys, then enters two handlers with the dispatcher under the
 * command names that reach them.
 */
#include "documents/ui/TransferDocuments.h"

#include "core/Dispatcher.h"
#include "documents/ChartXml.h"
#include "documents/DocumentCommandKeys.h"
#include "documents/ui/DialogTelvaranPUBAktarimXMLBuilder.h"

namespace telvaran {

void InstallTransferDocuments(TDataModuleCommonTelvaran& module) {
    (void)module;
    RegisterDocumentsCommandKeys();
    RegisterCommandHandler(QStringLiteral("CmdFillXML"), CmdFillXML);
    RegisterCommandHandler(QStringLiteral("CmdPUBAktarim"), CmdPUBAktarim);
}

} // namespace telvaran
