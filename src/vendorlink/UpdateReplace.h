#pragma once

#include <filesystem>

namespace telvaran {

// Whether a process of this computer has the file open or mapped (a running program, a loaded
// library). Only processes whose /proc entries we may read are seen; other computers never are.
bool FileInUse(const std::filesystem::path& file);

// Frees the name of a file about to be replaced: deletes it, or, while it is in use, moves it into the
// folder beside its own named like its folder with "ZentSil" appended (/a/b/x -> /a/bZentSil/x.{GUID}),
// then deletes whatever in that folder is no longer in use. True when the name is free afterwards.
bool FreeFileName(const std::filesystem::path& file);

// The move-aside folder of a file's folder.
std::filesystem::path MoveAsideFolder(const std::filesystem::path& file);

} // namespace telvaran
