#pragma once

// In-memory form of one registry hive file and its text format. Internal to Registry.
//
// Format (UTF-8, one line per entry, lines starting with ";" are comments):
//   [\SoftWare\Telvaran]
//   "GUId"=str:{0F1E...}
//   @=dword:0000002a            (@ is the key's unnamed default value)
//   "Blob"=hex:01,02,ff
// Key paths, names and string values escape control characters, "%", quotes and brackets as %XX, so every
// value round-trips. Lines that do not parse are skipped; values under an unreadable header are dropped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran::hive {

enum class ValueType { String, DWord, Binary };

struct Value {
    std::string name;
    ValueType type = ValueType::String;
    std::string bytes; // String: UTF-8 text; Binary: raw bytes
    std::uint32_t dword = 0;
};

struct Key {
    std::string path; // normalised: no leading/trailing or doubled "\"
    std::vector<Value> values;

    Value* find(std::string_view name);
    const Value* find(std::string_view name) const;
};

struct Hive {
    std::vector<Key> keys;

    Key* find(std::string_view path);
    const Key* find(std::string_view path) const;
    // True when the key or any key below it is present.
    bool exists(std::string_view path) const;
    // Finds or creates the key and its parents; existing keys keep their case.
    Key& ensure(std::string_view path);
    // Removes the key and every key below it; true when anything was removed.
    bool erase(std::string_view path);
};

// ASCII case-insensitive equality, the way the registry compares names.
bool sameName(std::string_view a, std::string_view b);
std::string normalizeKey(std::string_view key);

Hive parse(std::string_view text);
std::string serialize(const Hive& hive);

} // namespace telvaran::hive
