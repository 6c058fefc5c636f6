#pragma once

#include <string>

namespace telvaran {

// Value of an environment variable; empty when unset.
std::string envValue(const char* name);

// Like envValue, but when the exact name is unset, the first variable whose name matches it
// ignoring ASCII case: Windows programs treat "Zent" and "ZENT" as one variable.
std::string envValueAnyCase(const char* name);

} // namespace telvaran
