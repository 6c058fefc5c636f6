#pragma once

namespace telvaran {

class TDataModuleCommonTelvaran;

// Attaches the e-declarations: the "GIBEBeyanname" command and the dialogs it asks.
void InstallDeclarations(TDataModuleCommonTelvaran& Module);

} // namespace telvaran
