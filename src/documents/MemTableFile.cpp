/*
 * Converts a memory table to its binary file image and back. Writing appends the signature,
 * version and field descriptions, then the values row by row; reading walks the same layout
 * through a bounds-checked cursor and gives up with nullopt at the first short or invalid item.
 * Values carry no type tag of their own, so both directions depend on the field list to know what
 * comes next. A change to the layout on one side therefore has to be made on the other too.
 */
#include "documents/MemTableFile.h"

#include <bit>
#include <cstring>

namespace telvaran {

namespace {

constexpr std::string_view kSignature = "Ver";
constexpr double kVersion = 1.91;

// put and Reader::get copy values in the machine's own byte order, so the host order is the file
// order.
static_assert(std::endian::native == std::endian::little, "the table files are little-endian");

// The width of T is the width in the file, which is why callers name the type explicitly instead
// of letting it be deduced.
template <typename T> void put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Cursor over bytes it does not own, so the input has to outlive it. fPos never passes the end,
// which keeps the unsigned subtractions below from wrapping; a failed read leaves the position
// unchanged.
class Reader {
public:
    explicit Reader(std::string_view bytes) : fBytes(bytes) {}

    template <typename T> bool get(T& value) {
        if (fBytes.size() - fPos < sizeof(T))
            return false;
        // Values follow each other without padding, so they may be unaligned and are copied, not
        // read through a cast pointer.
        std::memcpy(&value, fBytes.data() + fPos, sizeof(T));
        fPos += sizeof(T);
        return true;
    }
    // Hands out a view into the input, not a copy.
    bool take(std::size_t count, std::string_view& out) {
        if (fBytes.size() - fPos < count)
            return false;
        out = fBytes.substr(fPos, count);
        fPos += count;
        return true;
    }
    bool atEnd() const { return fPos == fBytes.size(); }

private:
    std::string_view fBytes;
    std::size_t fPos = 0;
};

bool isText(MemFieldType type) {
    return type == MemFieldType::String || type == MemFieldType::WideString;
}

bool knownType(std::uint16_t type) {
    switch (static_cast<MemFieldType>(type)) {
    case MemFieldType::String:
    case MemFieldType::Integer:
    case MemFieldType::Boolean:
    case MemFieldType::WideString:
        return true;
    }
    return false;
}

// UTF-8 cut to at most `count` characters (code points).
std::string firstCharacters(const std::string& utf8, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t seen = 0; pos < utf8.size(); ++pos) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. Cutting "kalın" to
        // 4 stops at "n", byte 5, since "ı" takes two bytes.
        if ((static_cast<unsigned char>(utf8[pos]) & 0xC0) != 0x80 && seen++ == count)
            break;
    }
    return utf8.substr(0, pos);
}

void writeValue(std::string& out, const MemField& field, const MemValue& value, CodePage ansi) {
    const bool present = !std::holds_alternative<std::monostate>(value);
    out += static_cast<char>(present ? 1 : 0);
    switch (field.type) {
    case MemFieldType::String:
    case MemFieldType::WideString: {
        // Missing text is the flag alone, with no count after it.
        if (!present)
            return;
        const auto* text = std::get_if<std::string>(&value);
        const std::string cut =
            firstCharacters(text ? *text : std::string(), static_cast<std::size_t>(field.size));
        const bool wide = field.type == MemFieldType::WideString;
        const std::string encoded = encode(cut, wide ? CodePage::Utf16LE : ansi);
        // The count is in code units, so UTF-16 bytes are halved: five letters give 10 bytes and a
        // count of 5.
        put<std::uint32_t>(out, static_cast<std::uint32_t>(wide ? encoded.size() / 2 : encoded.size()));
        out += encoded;
        return;
    }
    case MemFieldType::Integer: {
        const auto* number = std::get_if<std::int32_t>(&value);
        // Written for a missing value too, as 0, because the reader consumes four bytes whatever
        // the flag says.
        put<std::int32_t>(out, number ? *number : 0);
        return;
    }
    case MemFieldType::Boolean: {
        const auto* flag = std::get_if<bool>(&value);
        put<std::uint16_t>(out, flag && *flag ? 0xFFFF : 0);
        return;
    }
    }
}

} // namespace

// Exact, case-sensitive match; with duplicate names the first one wins.
int MemTable::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::string WriteMemTable(const MemTable& table, CodePage ansi) {
    std::string out(kSignature);
    put<double>(out, kVersion);
    put<std::uint32_t>(out, static_cast<std::uint32_t>(table.fields.size()));
    for (const MemField& field : table.fields) {
        put<std::int32_t>(out, field.size);
        put<std::uint16_t>(out, static_cast<std::uint16_t>(field.type));
        // The length includes the terminating zero: a two-letter name is stored as 3.
        put<std::uint16_t>(out, static_cast<std::uint16_t>(field.name.size() + 1));
        out += field.name;
        out += '\0';
    }
    for (const auto& row : table.rows) {
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            // A row shorter than the field list is filled up with missing values; extra values are
            // ignored.
            writeValue(out, table.fields[i], i < row.size() ? row[i] : MemValue{}, ansi);
        }
    }
    return out;
}

std::optional<MemTable> ReadMemTable(std::string_view bytes, CodePage ansi) {
    Reader in(bytes);
    std::string_view signature;
    double version = 0;
    std::uint32_t fieldCount = 0;
    // The version is read to step over its eight bytes; its value is not compared.
    if (!in.take(kSignature.size(), signature) || signature != kSignature || !in.get(version) ||
        !in.get(fieldCount))
        return std::nullopt;

    MemTable table;
    for (std::uint32_t i = 0; i < fieldCount; ++i) {
        MemField field;
        std::uint16_t type = 0, nameLength = 0;
        std::string_view name;
        // The zero-length test has to come before name.back(), which needs at least one character.
        if (!in.get(field.size) || !in.get(type) || !in.get(nameLength) || nameLength == 0 ||
            !in.take(nameLength, name) || name.back() != '\0' || !knownType(type))
            return std::nullopt;
        field.type = static_cast<MemFieldType>(type);
        field.name = std::string(name.substr(0, name.size() - 1));
        table.fields.push_back(std::move(field));
    }

    // The file holds no row count, so rows are read until the bytes run out. Without fields a row
    // would consume nothing and the loop would not end, hence the second condition.
    while (!in.atEnd() && !table.fields.empty()) {
        std::vector<MemValue> row;
        for (const MemField& field : table.fields) {
            std::uint8_t present = 0;
            if (!in.get(present))
                return std::nullopt;
            if (isText(field.type)) {
                if (!present) {
                    row.emplace_back();
                    continue;
                }
                const bool wide = field.type == MemFieldType::WideString;
                std::uint32_t count = 0;
                std::string_view text;
                // Widened before doubling so a large count cannot wrap in 32 bits where size_t is
                // wider; take then checks it against the bytes left.
                if (!in.get(count) || !in.take(std::size_t{count} * (wide ? 2 : 1), text))
                    return std::nullopt;
                row.emplace_back(decode(text, wide ? CodePage::Utf16LE : ansi));
            } else if (field.type == MemFieldType::Integer) {
                std::int32_t number = 0;
                if (!in.get(number))
                    return std::nullopt;
                // The number is consumed before the flag is looked at, which keeps the cursor in
                // step for missing values.
                row.emplace_back(present ? MemValue(number) : MemValue());
            } else {
                std::uint16_t flag = 0;
                if (!in.get(flag))
                    return std::nullopt;
                row.emplace_back(present ? MemValue(flag != 0) : MemValue());
            }
        }
        table.rows.push_back(std::move(row));
    }
    // Reached with bytes left only when the table has no fields; such a tail is rejected.
    if (!in.atEnd())
        return std::nullopt;
    return table;
}

} // namespace telvaran
