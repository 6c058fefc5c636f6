#include "govsites/BrowserRegistry.h"

namespace telvaran {

// Placeholder until the registry preparation lands; OpenBrowser already calls it.
void PrepareBrowserRegistry() {}

} // namespace telvaran
