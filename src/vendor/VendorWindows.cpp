/*
 * InstallVendorWindows does nothing here: its body is empty.
 */
#include "vendor/VendorWindows.h"

namespace telvaran {

void InstallVendorWindows(TDataModuleCommonTelvaran&, TDataModuleDataBaseTelvaran&) {}

} // namespace telvaran
