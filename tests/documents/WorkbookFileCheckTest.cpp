// The check in front of the workbook library: whole files pass, and every number of the compound
// file or of a record that the library would follow outside its buffers or the file refuses it.
#include "documents/WorkbookFileCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace telvaran {
namespace {

constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::size_t kSector = 512;

// A literal with its zero bytes.
template <std::size_t N>
std::string raw(const char (&text)[N]) {
    return std::string(text, N - 1);
}
std::string le16(unsigned value) {
    return {char(value & 0xFF), char((value >> 8) & 0xFF)};
}
std::string le32(std::uint32_t value) {
    return le16(value & 0xFFFF) + le16(value >> 16);
}
std::string record(unsigned type, const std::string& data) {
    return le16(type) + le16(unsigned(data.size())) + data;
}
std::string bof(unsigned version) {
    return record(0x0809, le16(version) + le16(0x0005) + std::string(12, '\0'));
}
// A cell's text: row, column, format, length, then (version 8) the flags byte, then the characters.
std::string label(unsigned characters, const std::string& text, bool version8 = true) {
    return record(0x0204, std::string(6, '\0') + le16(characters) + (version8 ? std::string(1, '\0') : "") + text);
}
// The shared-string table with its count, then strings as given (length, flags, text).
std::string sharedStrings(std::uint32_t count, const std::string& strings) {
    return record(0x00FC, le32(count) + le32(count) + strings);
}
std::string continued(const std::string& data) {
    return record(0x003C, data);
}
const std::string kEndOfFile = record(0x000A, "");

// A compound file of 512-byte sectors: the allocation table in sector 0, the directory in sector 1,
// then the workbook stream (or, for a short workbook, the short-stream table and area).
class CompoundFileBytes {
public:
    explicit CompoundFileBytes(bool shortWorkbook) : fBytes(kSector * 14, '\0') {
        const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        fBytes.replace(0, 8, reinterpret_cast<const char*>(signature), 8);
        put16(0x18, 0x3E);
        put16(0x1A, 3);
        put16(0x1C, 0xFFFE);
        put16(0x1E, 9);
        put16(0x20, 6);
        put32(0x2C, 1); // table sectors
        put32(0x30, 1); // directory
        put32(0x38, 4096);
        put32(0x3C, kEnd);
        put32(0x44, kEnd);
        for (std::size_t i = 0; i < 109; ++i)
            put32(0x4C + 4 * i, i == 0 ? 0 : kFree);
        for (std::uint32_t s = 0; s < 128; ++s)
            setNext(s, kFree);
        setNext(0, kFatSector);
        setNext(1, kEnd);
        entry(0, u"Root Entry", 5, kEnd, 0);
        if (shortWorkbook) {
            // Short-stream table in sector 2, the area (one sector) in sector 3.
            put32(0x3C, 2);
            put32(0x40, 1);
            setNext(2, kEnd);
            setNext(3, kEnd);
            entry(0, u"Root Entry", 5, 3, 512);
            shortStream(bof(0x0600) + label(3, "xyz") + kEndOfFile);
        } else {
            // Sectors 2..11 hold 5000 bytes.
            for (std::uint32_t s = 2; s < 11; ++s)
                setNext(s, s + 1);
            setNext(11, kEnd);
            entry(1, u"Workbook", 2, 2, 5000);
        }
    }

    void put16(std::size_t at, std::uint16_t value) {
        fBytes[at] = char(value & 0xFF);
        fBytes[at + 1] = char(value >> 8);
    }
    void put32(std::size_t at, std::uint32_t value) {
        put16(at, std::uint16_t(value & 0xFFFF));
        put16(at + 2, std::uint16_t(value >> 16));
    }
    void setNext(std::uint32_t sector, std::uint32_t next) { put32(offset(0) + 4 * sector, next); }
    void entry(std::size_t index, std::u16string_view name, unsigned char type, std::uint32_t start,
               std::uint32_t size) {
        const std::size_t at = entryAt(index);
        fBytes.replace(at, 64, 64, '\0');
        for (std::size_t i = 0; i < name.size(); ++i)
            put16(at + 2 * i, name[i]);
        put16(at + 64, std::uint16_t(2 * (name.size() + 1)));
        fBytes[at + 66] = char(type);
        put32(at + 116, start);
        put32(at + 120, size);
    }
    static std::size_t entryAt(std::size_t index) { return offset(1) + 128 * index; }
    // The workbook stream (sectors 2 to 11) from its start.
    void stream(const std::string& records) { fBytes.replace(offset(2), records.size(), records); }
    // The short workbook, exactly these records, from the start of the short-stream area (sector 3).
    void shortStream(const std::string& records) {
        fBytes.replace(offset(3), records.size(), records);
        entry(1, u"Workbook", 2, 0, std::uint32_t(records.size()));
    }
    static std::size_t offset(std::uint32_t sector) { return (sector + 1) * kSector; }

    std::string fBytes;
};

struct Damage {
    const char* name;
    bool shortWorkbook;
    std::function<void(CompoundFileBytes&)> apply;
    bool readable;
};

class WorkbookFileCheck : public ::testing::TestWithParam<Damage> {};

TEST_P(WorkbookFileCheck, RefusesWhatTheLibraryWouldReadOutsideOf) {
    CompoundFileBytes file(GetParam().shortWorkbook);
    GetParam().apply(file);
    EXPECT_EQ(IsReadableWorkbookFile(file.fBytes), GetParam().readable);
}

const auto kUntouched = [](CompoundFileBytes&) {};

INSTANTIATE_TEST_SUITE_P(
    Files, WorkbookFileCheck,
    ::testing::Values(
        Damage{"WholeFile", false, kUntouched, true},
        Damage{"WholeFileWithAShortWorkbook", true, kUntouched, true},
        Damage{"EmptyFile", false, [](auto& f) { f.fBytes.clear(); }, false},
        Damage{"CutAfterTheHeader", false, [](auto& f) { f.fBytes.resize(512); }, false},
        Damage{"NotACompoundFile", false, [](auto& f) { f.fBytes[0] = 0x09; }, false},
        Damage{"OtherByteOrder", false, [](auto& f) { f.put16(0x1C, 0xFEFF); }, false},
        Damage{"UnknownSectorSize", false, [](auto& f) { f.put16(0x1E, 10); }, false},
        // The finding: a name length the library copies from its 4 096-byte sector buffer.
        Damage{"NameOf65281Bytes", false, [](auto& f) { f.put16(CompoundFileBytes::entryAt(0) + 64, 65281); },
               false},
        Damage{"NameOf66Bytes", false, [](auto& f) { f.put16(CompoundFileBytes::entryAt(0) + 64, 66); }, false},
        Damage{"NameOf64Bytes", false, [](auto& f) { f.put16(CompoundFileBytes::entryAt(0) + 64, 64); }, true},
        Damage{"NameOfOddLength", false, [](auto& f) { f.put16(CompoundFileBytes::entryAt(0) + 64, 21); }, false},
        Damage{"NoWorkbookStream", false, [](auto& f) { f.put16(CompoundFileBytes::entryAt(1), u'X'); }, false},
        Damage{"OldNameOfTheStream", false, [](auto& f) { f.entry(1, u"Book", 2, 2, 5000); }, true},
        Damage{"DirectoryBeyondTheFile", false, [](auto& f) { f.put32(0x30, 100); }, false},
        Damage{"TableSectorBeyondTheFile", false, [](auto& f) { f.put32(0x4C + 4, 500); }, false},
        Damage{"TableListsRunOn", false,
               [](auto& f) {
                   f.put32(0x44, 12);
                   f.put32(0x48, 1000);
               },
               false},
        Damage{"StreamSectorBeyondTheFile", false, [](auto& f) { f.setNext(5, 400); }, false},
        Damage{"ChainInALoop", false, [](auto& f) { f.setNext(8, 4); }, false},
        Damage{"StreamLongerThanItsChain", false, [](auto& f) { f.entry(1, u"Workbook", 2, 2, 9000); }, false},
        Damage{"StreamShorterThanItsChain", false, [](auto& f) { f.entry(1, u"Workbook", 2, 2, 4100); },
               false},
        Damage{"ShortAreaSmallerThanTheWorkbook", true,
               [](auto& f) { f.entry(0, u"Root Entry", 5, 3, 20); }, false},
        Damage{"ShortAreaBeyondTheFile", true, [](auto& f) { f.entry(0, u"Root Entry", 5, 3, 1u << 30); },
               false},
        Damage{"ShortTableBeyondTheFile", true, [](auto& f) { f.put32(0x40, 100); }, false},
        Damage{"OtherShortStreamCutoff", true, [](auto& f) { f.put32(0x38, 0xFFFFFFFF); }, false},
        // Records: every string the library copies lies inside its record.
        Damage{"RecordsOfAWorkbook", false,
               [](auto& f) {
                   f.stream(bof(0x0600) + sharedStrings(2, le16(2) + raw("\0ab") + le16(10) + raw("\0cde")) +
                            continued(raw("\0fghijkl")) + label(3, "xyz") + kEndOfFile);
               },
               true},
        Damage{"RecordBeforeTheFirstBeginning", false, [](auto& f) { f.stream(label(3, "xyz") + kEndOfFile); },
               false},
        Damage{"TextLongerThanItsRecord", false,
               [](auto& f) { f.stream(bof(0x0600) + label(40000, "xyz") + kEndOfFile); }, false},
        Damage{"Version5TextLongerThanItsRecord", false,
               [](auto& f) { f.stream(bof(0x0500) + label(300, "xyz", false) + kEndOfFile); }, false},
        Damage{"Version5TextInsideItsRecord", false,
               [](auto& f) { f.stream(bof(0x0500) + label(3, "xyz", false) + kEndOfFile); }, true},
        Damage{"FormatLongerThanItsRecord", false,
               [](auto& f) { f.stream(bof(0x0600) + record(0x041E, le16(164) + le16(500) + "\x01" + "0.00")); },
               false},
        Damage{"ContinuedStringBeyondItsContinuation", false,
               [](auto& f) {
                   f.stream(bof(0x0600) + sharedStrings(1, le16(10) + raw("\0cde")) + continued("\x01" "fghi") +
                            kEndOfFile);
               },
               false},
        Damage{"StringDataRunningIntoTheNextRecord", false,
               [](auto& f) {
                   // 5000 formatting runs after the text: the next string would start 20 000 bytes on.
                   f.stream(bof(0x0600) + sharedStrings(2, le16(2) + "\x08" + le16(5000) + "ab") +
                            continued(le16(2) + raw("\0cd")) + kEndOfFile);
               },
               false},
        // Read from the short-stream area, the records go on after an empty one.
        Damage{"ShortWorkbookGoesOnAfterAnEmptyRecord", true,
               [](auto& f) {
                   f.shortStream(bof(0x0600) + record(0, "") + label(40000, "xyz") + kEndOfFile);
               },
               false},
        // Found by fuzzing: a sheet sized twice, the second time too large, made the library free
        // its cells by the new size.
        Damage{"SheetSizedTwice", false,
               [](auto& f) {
                   const std::string size = record(0x0200, le32(0) + le32(3) + le16(0) + le16(2) + le16(0));
                   f.stream(bof(0x0600) + size + size + kEndOfFile);
               },
               false},
        Damage{"SheetSizedOnce", false,
               [](auto& f) {
                   const std::string size = record(0x0200, le32(0) + le32(3) + le16(0) + le16(2) + le16(0));
                   f.stream(bof(0x0600) + size + kEndOfFile + bof(0x0600) + size + kEndOfFile);
               },
               true},
        Damage{"StreamEndsAtAnEmptyRecord", false,
               [](auto& f) { f.stream(bof(0x0600) + record(0, "") + label(40000, "xyz") + kEndOfFile); }, true}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

} // namespace
} // namespace telvaran
