#pragma once

namespace telvaran {

class TDataModuleCommonTelvaran;

// Attaches the chart XML ("XMLDoldur") and the transfer XML builder ("PUBAktarim") to the
// command dispatcher.
void InstallTransferDocuments(TDataModuleCommonTelvaran& module);

} // namespace telvaran
