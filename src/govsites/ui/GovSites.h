#pragma once

namespace telvaran {

class TDataModuleCommonTelvaran;

// Attaches the government-site windows (the security-code prompt on the main thread) and registers
// the site commands.
void InstallGovSites(TDataModuleCommonTelvaran& Module);

} // namespace telvaran
