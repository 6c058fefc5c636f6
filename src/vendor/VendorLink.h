#pragma once

namespace telvaran {

class TDataModuleCommonTelvaran;

// Attaches the vendor database link to the program: the database module, the news check on
// Timer1 with its balloon clicks, and the release-notes and about windows of the tray menu.
void InstallVendorLink(TDataModuleCommonTelvaran& module);

} // namespace telvaran
