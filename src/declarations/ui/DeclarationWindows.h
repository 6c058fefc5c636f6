#pragma once

namespace telvaran {

// Attaches the e-declaration dialogs: the selection of declarations for a package and the
// preparation program's drive.
void InstallDeclarationWindows();

} // namespace telvaran
