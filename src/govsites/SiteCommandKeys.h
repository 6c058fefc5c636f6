#pragma once

// The keys of the eighteen site commands, built from the pages' own key lists.
#include "govsites/WebSite.h"

namespace telvaran {

struct CommandKeyTable;

const CommandKeyTable& SiteCommandKeys(TWebSite Page);
// Makes them known to the command-file checker.
void RegisterGovSitesCommandKeys();

} // namespace telvaran
