#pragma once

class QDialog;

namespace telvaran {

// Attaches the e-declaration dialogs: the selection of declarations for a package and the
// preparation program's drive.
void InstallDeclarationWindows();

// Runs one of these dialogs modally (the caller owns it): through the core's modal hook when one is
// set (tests take it over), else exec().
void RunDeclarationWindow(QDialog& window);

} // namespace telvaran
