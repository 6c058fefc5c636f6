#pragma once

#include "framework/FtpClient.h"

#include <algorithm>
#include <string>
#include <vector>

namespace telvaran::test {

// The listed entry of that name, or null.
inline const FtpEntry* Find(const std::vector<FtpEntry>& entries, const std::string& name) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const FtpEntry& e) { return e.Name == name; });
    return it == entries.end() ? nullptr : &*it;
}

} // namespace telvaran::test
