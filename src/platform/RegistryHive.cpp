/*
 * Converts a hive between its text form and a flat list of keys, each with its full path and its
 * values. parse splits the text into lines, turns headers into keys through Hive::ensure and hands
 * the other lines to parseValue; serialize walks the list and writes the same form back. encode
 * and decode are the matching pair that keeps delimiters and control characters out of the raw
 * text. The tree exists only in the paths, so subkeys are found by comparing prefixes, and
 * look-ups expect paths already passed through normalizeKey.
 */
#include "platform/RegistryHive.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace telvaran::hive {

namespace {

// Independent of the locale. Bytes of multi-byte UTF-8 characters pass unchanged, so names
// differing only in the case of a non-ASCII letter count as different.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when path is "prefix\..." (case-insensitive).
bool isBelow(std::string_view path, std::string_view prefix) {
    // The empty prefix is the root, and every non-empty path lies below it.
    if (prefix.empty())
        return !path.empty();
    // The size test guards the index that follows. The "\" test keeps "SoftWare" from counting as
    // below "Soft": the character at index 4 is "W".
    return path.size() > prefix.size() && path[prefix.size()] == '\\' &&
           sameName(path.substr(0, prefix.size()), prefix);
}

// extra holds the further characters that would be taken for delimiters where the text is placed.
// "%" is escaped in any case, since decode reads it as the start of an escape: "a%b" becomes
// "a%25b".
std::string encode(std::string_view text, std::string_view extra) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '%' || extra.find(c) != std::string_view::npos) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// Gives -1 for anything that is not a hex digit; both cases are accepted.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lowerAscii(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<std::string> decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be present: "%4" fails, while "%41" gives 4 * 16 + 1 = 65, the letter
        // A.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Parses one line without its line end. Any deviation from the format gives nullopt for the whole
// line, so no half-read value gets into the hive.
std::optional<Value> parseValue(std::string_view line) {
    Value value;
    std::size_t pos = 0;
    if (line.starts_with("@=")) {
        pos = 2;
    } else if (line.starts_with('"')) {
        // encode escapes quotes inside names, so the next quote must be the closing one. In
        // "a"=str:x it is at index 2, and the data starts at index 4.
        const auto close = line.find('"', 1);
        if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != '=')
            return std::nullopt;
        auto name = decode(line.substr(1, close - 1));
        // An empty quoted name is refused; the unnamed value is written only as "@".
        if (!name || name->empty())
            return std::nullopt;
        value.name = std::move(*name);
        pos = close + 2;
    } else {
        return std::nullopt;
    }
    const std::string_view data = line.substr(pos);
    if (data.starts_with("str:")) {
        auto text = decode(data.substr(4));
        if (!text)
            return std::nullopt;
        value.bytes = std::move(*text);
    } else if (data.starts_with("dword:")) {
        const std::string_view digits = data.substr(6);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value.dword, 16);
        // Requiring end to reach the last character rejects trailing text, and the size limit
        // rejects more than 8 digits even if the number would fit. "0000002a" gives 42.
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || digits.size() > 8)
            return std::nullopt;
        value.type = ValueType::DWord;
    } else if (data.starts_with("hex:")) {
        value.type = ValueType::Binary;
        const std::string_view bytes = data.substr(4);
        // "ab,cd,ef": two digits per byte, one comma between bytes.
        if (!bytes.empty() && (bytes.size() + 1) % 3 != 0)
            return std::nullopt;
        // n bytes take 3n - 1 characters, "01,02,ff" being 8 for 3 bytes. The length check above
        // therefore keeps bytes[i + 1] in range, and only the last byte has no comma after it.
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            const int high = hexDigit(bytes[i]), low = hexDigit(bytes[i + 1]);
            if (high < 0 || low < 0 || (i + 2 < bytes.size() && bytes[i + 2] != ','))
                return std::nullopt;
            value.bytes += static_cast<char>(high * 16 + low);
        }
    } else {
        return std::nullopt;
    }
    return value;
}

std::string serializeValue(const Value& value) {
    // The quote must be escaped here because parseValue ends the name at the first one it meets.
    std::string line = value.name.empty() ? "@=" : "\"" + encode(value.name, "\"[]=") + "\"=";
    switch (value.type) {
    case ValueType::String:
        // Line breaks are control characters and get escaped, so a text of several lines still
        // takes one line of the file.
        return line + "str:" + encode(value.bytes, "");
    case ValueType::DWord: {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value.dword));
        return line + "dword:" + digits;
    }
    case ValueType::Binary:
        line += "hex:";
        for (std::size_t i = 0; i < value.bytes.size(); ++i) {
            // Room for a comma, two digits and the terminating zero.
            char digits[4];
            std::snprintf(digits, sizeof digits, i ? ",%02x" : "%02x",
                          static_cast<unsigned char>(value.bytes[i]));
            line += digits;
        }
        return line;
    }
    return line;
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// Joins the non-empty parts with single backslashes and keeps their case: "\SoftWare\\Telvaran\"
// becomes "SoftWare\Telvaran". A path of backslashes alone becomes empty, which means the root.
std::string normalizeKey(std::string_view key) {
    std::string path;
    std::size_t start = 0;
    while (start <= key.size()) {
        const auto end = std::min(key.find('\\', start), key.size());
        if (end > start) {
            if (!path.empty())
                path += '\\';
            path += key.substr(start, end - start);
        }
        start = end + 1;
    }
    return path;
}

Value* Key::find(std::string_view name) {
    for (auto& value : values)
        if (sameName(value.name, name))
            return &value;
    return nullptr;
}

const Value* Key::find(std::string_view name) const {
    // The cast only lets both overloads share one search, which changes nothing; the result is
    // const again.
    return const_cast<Key*>(this)->find(name);
}

Key* Hive::find(std::string_view path) {
    for (auto& key : keys)
        if (sameName(key.path, path))
            return &key;
    return nullptr;
}

const Key* Hive::find(std::string_view path) const {
    return const_cast<Hive*>(this)->find(path);
}

bool Hive::exists(std::string_view path) const {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const Key& key) { return sameName(key.path, path) || isBelow(key.path, path); });
}

// The reference points into keys, so a later ensure that adds a key, or an erase, can invalidate
// it.
Key& Hive::ensure(std::string_view path) {
    if (Key* key = find(path))
        return *key;
    // Parents first, so the file reads top-down; they keep whatever case they already have.
    const auto slash = path.rfind('\\');
    std::string parent = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
    std::string own(path);
    // Takes the parent's stored spelling: with "SoftWare" present, "software\New" is added as
    // "SoftWare\New". The recursion ends at a key that exists or at a path without a backslash.
    if (!parent.empty())
        own = ensure(parent).path + std::string(path.substr(slash));
    keys.push_back(Key{std::move(own), {}});
    return keys.back();
}

// An empty path removes everything, so callers must rule it out where that is not wanted.
bool Hive::erase(std::string_view path) {
    const auto before = keys.size();
    std::erase_if(keys, [&](const Key& key) { return sameName(key.path, path) || isBelow(key.path, path); });
    return keys.size() != before;
}

Hive parse(std::string_view text) {
    Hive hive;
    std::string current; // path of the key whose values follow
    bool inKey = false;  // false after an unreadable header: its values are dropped
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The min covers a last line without a line break, where end + 1 would go past the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Accepts CRLF files. A carriage return belonging to a value is written as %0D, so it is
        // not lost here.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const auto path = line.back() == ']' ? decode(line.substr(1, line.size() - 2)) : std::nullopt;
            inKey = path.has_value();
            // A repeated header finds the key already there, so its values are merged into the
            // first one.
            if (inKey)
                current = hive.ensure(normalizeKey(*path)).path;
            continue;
        }
        if (!inKey)
            continue;
        auto value = parseValue(line);
        Key* key = hive.find(current);
        if (value && key && !key->find(value->name)) // the first of duplicate names wins
            key->values.push_back(std::move(*value));
    }
    return hive;
}

std::string serialize(const Hive& hive) {
    std::string text = "; Telvaran registry hive (UTF-8; %XX escapes)\n";
    // Keys keep their list order, where ensure has put parents before their children. A key
    // without values still gets its header, so it exists again after parse.
    for (const auto& key : hive.keys) {
        text += "\n[\\" + encode(key.path, "[]") + "]\n";
        for (const auto& value : key.values)
            text += serializeValue(value) + "\n";
    }
    return text;
}

} // namespace telvaran::hive
