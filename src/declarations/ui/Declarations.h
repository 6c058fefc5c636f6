#pragma once

namespace telvaran {

class TDataModuleCommonTelvaran;

// Attaches the e-declarations: the "GIBEBeyanname" command.
void InstallDeclarations(TDataModuleCommonTelvaran& Module);

} // namespace telvaran
