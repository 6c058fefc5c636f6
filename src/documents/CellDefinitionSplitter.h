#pragma once

#include "platform/CodePage.h"

#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

// The data files of cell definitions that the sibling programs write: one definition per line,
// items separated by ";". All functions work on UTF-8 text; the separators, quotes and blanks
// they look at are ASCII, so multi-byte characters pass through untouched.

// A template-fill line: one closing ";" is dropped, then items end at ";" or at any character
// with a code from 1 to 32 (so an unquoted blank ends an item), blanks around items are
// skipped, two ";" in a row give an empty item and a ";" at the very end an empty last item.
// An item that begins with a double quote runs to the next lone double quote; "" inside stands
// for one quote, and the quotes are dropped. Items are returned untrimmed.
std::vector<std::string> SplitCellDefinition(std::string_view line);
QStringList SplitCellDefinition(const QString& line);

// A chart line (its closing ";" already removed by the caller): split at ";" only, blanks belong
// to the items; quoted items as above. A ";" at the very end gives an empty last item.
std::vector<std::string> SplitAtSemicolons(std::string_view line);
QStringList SplitAtSemicolons(const QString& line);

// A data file's lines as UTF-8: a byte-order mark selects UTF-8 or UTF-16, otherwise the ANSI
// page is used. A final line break adds no empty line. nullopt when the file cannot be read.
std::optional<std::vector<std::string>> ReadDataFileLines(const std::string& nativePath,
                                                          CodePage ansiCodePage);

} // namespace telvaran
