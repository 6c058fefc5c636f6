#pragma once

namespace telvaran {

class TDataModuleCommonTelvaran;

// Attaches the e-declarations: the "GIBEBeyanname" command, the dialogs it asks and the file
// manager (tray item and operation "8").
void InstallDeclarations(TDataModuleCommonTelvaran& Module);

} // namespace telvaran
