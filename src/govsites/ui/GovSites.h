#pragma once

namespace telvaran {

class TDataModuleCommonTelvaran;

// Attaches the government-site windows and commands: the security-code prompt on the main thread,
// the internet tax office commands and the opener of their tax plates.
void InstallGovSites(TDataModuleCommonTelvaran& Module);

} // namespace telvaran
