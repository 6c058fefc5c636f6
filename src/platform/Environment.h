#pragma once

#include <string>

namespace telvaran {

// Value of an environment variable; empty when unset.
std::string envValue(const char* name);

} // namespace telvaran
