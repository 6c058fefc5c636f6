#pragma once

namespace telvaran {

class TDataModuleCommonTelvaran;
class TDataModuleDataBaseTelvaran;

// The release-notes and about windows behind the tray menu and the "Haberler" command.
void InstallVendorWindows(TDataModuleCommonTelvaran& module, TDataModuleDataBaseTelvaran& database);

} // namespace telvaran
