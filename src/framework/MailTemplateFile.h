#pragma once

#include <QString>
#include <optional>

namespace telvaran {

// A mail template's text as the office wrote it: a BOM decides the encoding, else UTF-8 when the
// bytes are UTF-8, else the ANSI page. nullopt when it cannot be read.
std::optional<QString> ReadMailTemplate(const QString& Path);

} // namespace telvaran
