#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace telvaran {

// The binary file of the memory tables that hold transfer templates and their value translations.
// Little-endian throughout:
//   "Ver", double 1.91
//   u32 field count; per field: u32 size (characters for text, value bytes otherwise), u16 type,
//   u16 name length with its terminating zero, the name and one zero byte
//   per row and field: a has-value byte (1/0); text: if present u32 character count and the
//   characters (one byte each in the ANSI page, or UTF-16LE); Integer/Boolean: the value bytes
//   always follow (i32; u16 with 0 false, non-zero true)
enum class MemFieldType : std::uint16_t { String = 1, Integer = 3, Boolean = 5, WideString = 20 };

struct MemField {
    std::string name;
    MemFieldType type = MemFieldType::String;
    std::int32_t size = 0;

    bool operator==(const MemField&) const = default;
};

// A missing value (has-value 0), text as UTF-8, an Integer or a Boolean.
using MemValue = std::variant<std::monostate, std::string, std::int32_t, bool>;

struct MemTable {
    std::vector<MemField> fields;
    std::vector<std::vector<MemValue>> rows; // one value per field, in field order

    // Index of the field, or -1.
    int fieldIndex(std::string_view name) const;
};

// The file image. Text longer than its field is cut to the field's size; single-byte text is
// written in `ansi` (characters it lacks become "?"). Booleans are written as the platform's
// true (FFFF) and false (0000).
std::string WriteMemTable(const MemTable& table, CodePage ansi);

// nullopt for a file that is not such a table, is cut short, or names a type we cannot size.
std::optional<MemTable> ReadMemTable(std::string_view bytes, CodePage ansi);

} // namespace telvaran
