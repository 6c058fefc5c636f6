#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace telvaran {

// Bounds on one package; 0 = no bound.
struct UnpackLimits {
    uint64_t Bytes = 0;   // all entries together, unpacked
    uint64_t Entries = 0; // number of entries
};

struct UnpackResult {
    bool Ok = false;
    // The package would go past a bound (also an entry longer than the size it records).
    bool TooLarge = false;
    // Entries that would land outside the target (absolute, drive, "..", links, through a link).
    std::vector<std::string> Rejected;
    std::string Error;
};

// Unpacks a package into targetFolder with its folder names, creating missing folders and replacing
// existing files (files in use are moved aside, see FreeFileName). A replaced file keeps its mode; a new
// one gets the mode the archive records for Unix (else 0666), less the umask; never a set-id bit. The
// names, the entry count and the recorded sizes are checked before anything is written: a package
// with any unsafe entry, or past a bound, writes nothing. Progress gets the entry being unpacked and
// the total percentage of bytes.
UnpackResult UnpackPackage(const std::string& zipFile, const std::string& targetFolder,
                           const std::function<void(const std::string& Entry, int Percent)>& progress = {},
                           const UnpackLimits& limits = {});

// Whether an entry name stays inside the folder it is unpacked into (no root, drive or ".." part).
bool SafeEntryName(const std::string& name);

} // namespace telvaran
