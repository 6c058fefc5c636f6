#include "platform/Environment.h"

#include <cstdlib>

namespace telvaran {

std::string envValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace telvaran
