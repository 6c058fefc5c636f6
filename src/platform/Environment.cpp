/*
 * Looks up environment variables and turns an unset one into an empty string.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

extern char** environ;

namespace telvaran {

std::string envValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string envValueAnyCase(const char* name) {
    if (const char* value = std::getenv(name))
        return value;
    const std::size_t length = std::strlen(name);
    // The "=" must follow right after the compared length, so "PATH" does not match "PATHEXT=...".
    for (char** entry = environ; entry && *entry; ++entry)
        if (strncasecmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    return {};
}

} // namespace telvaran
