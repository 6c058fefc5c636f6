#pragma once

namespace telvaran {

class TDataModuleCommonTelvaran;

// Attaches the government-site windows and commands: the security-code prompt on the main thread,
// the social-security, employment-agency and internet tax office commands and the opener of the
// tax plates.
void InstallGovSites(TDataModuleCommonTelvaran& Module);

} // namespace telvaran
