#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telvaran {

// Replaces the file's content as one step: a temporary sibling is written and flushed to disk, then renamed
// over the file, so readers see either the old or the new content, never a mix, even after a crash.
bool writeFileAtomically(const std::string& file, std::string_view bytes, unsigned mode = 0600);

// The whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& file);

} // namespace telvaran
