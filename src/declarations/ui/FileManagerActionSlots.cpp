// The file manager's actions that work on the rows, the taxpayer import and the downloads.
#include "declarations/ui/DialogTelvaranFileManager.h"

namespace telvaran {

void TDialogTelvaranFileManager::GridSynchronizeExecute() {}

void TDialogTelvaranFileManager::GridSynchronize2Execute() {}

void TDialogTelvaranFileManager::GridDetailsExecute() {}

void TDialogTelvaranFileManager::GridOpenExecute() {}

void TDialogTelvaranFileManager::GridDeleteExecute() {}

void TDialogTelvaranFileManager::GridPrintExecute() {}

void TDialogTelvaranFileManager::GridZIPExecute() {}

void TDialogTelvaranFileManager::GridDownLoadExecute() {}

void TDialogTelvaranFileManager::GridSendEMailExecute() {}

void TDialogTelvaranFileManager::GridExportToHTMLExecute() {}

void TDialogTelvaranFileManager::GridExportToXMLExecute() {}

void TDialogTelvaranFileManager::GridExportToExcelExecute() {}

void TDialogTelvaranFileManager::GridExportToTextExecute() {}

} // namespace telvaran
