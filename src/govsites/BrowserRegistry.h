#pragma once

namespace telvaran {

// What the browser's start writes into the user's registry hive first. Registry failures are
// ignored: the browser starts anyway.
void PrepareBrowserRegistry();

} // namespace telvaran
