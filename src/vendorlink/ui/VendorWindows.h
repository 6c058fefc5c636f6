#pragma once

namespace telvaran {

class TDataModuleCommonTelvaran;
class TDataModuleDataBaseTelvaran;

// The release-notes window: brought to the front when open, else made and shown modally.
void ShowUpDates(TDataModuleDataBaseTelvaran& database);
// The about box: nothing happens while it is open, else made and shown modally.
void ShowAbout(TDataModuleCommonTelvaran& module, TDataModuleDataBaseTelvaran& database);
bool UpDatesOpen();
bool AboutOpen();

// Puts both windows behind the tray menu's items (and so behind the "Haberler" command); the
// other items go on to whatever handled them before.
void InstallVendorWindows(TDataModuleCommonTelvaran& module, TDataModuleDataBaseTelvaran& database);

} // namespace telvaran
