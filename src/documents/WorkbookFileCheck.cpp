#include "documents/WorkbookFileCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace telvaran {

namespace {

constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderFatSectors = 109;
constexpr std::size_t kDirectoryEntrySize = 128;
// A directory name is at most 31 UTF-16 characters and its terminating zero.
constexpr std::uint16_t kMaxNameBytes = 64;
// The library counts offsets in 32 bits.
constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFF;

// Little-endian numbers; the caller keeps `at` inside.
std::uint16_t le16(std::string_view bytes, std::uint64_t at) {
    return std::uint16_t(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}
std::uint32_t le32(std::string_view bytes, std::uint64_t at) {
    return std::uint32_t(le16(bytes, at)) | std::uint32_t(le16(bytes, at + 2)) << 16;
}

// The compound file as the library reads it: sector n lies at (n + 1) * sector size, whatever the
// header's size.
class CompoundFile {
public:
    explicit CompoundFile(std::string_view bytes) : fBytes(bytes) {}

    bool readable() {
        return header() && fatSectors() && miniFat() && directory() && workbookStream();
    }

    // The workbook stream's bytes as the library reads them, once readable() holds.
    const std::string& stream() const { return fStream; }
    // Whether the workbook lies in the short-stream area (the library reads it differently).
    bool shortStream() const { return fWorkbookSize <= fMiniCutoff; }

private:
    std::uint16_t u16(std::uint64_t at) const { return le16(fBytes, at); }
    std::uint32_t u32(std::uint64_t at) const { return le32(fBytes, at); }

    std::uint64_t sectorOffset(std::uint32_t sector) const { return (std::uint64_t(sector) + 1) * fSectorSize; }
    bool sectorInFile(std::uint32_t sector) const { return sectorOffset(sector) + fSectorSize <= fBytes.size(); }
    // Sectors after the header: a bound for every count and chain.
    std::uint64_t sectorCount() const { return fBytes.size() / fSectorSize - 1; }

    bool header() {
        static constexpr unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (fBytes.size() < kHeaderSize || fBytes.size() > kMaxFileSize ||
            std::memcmp(fBytes.data(), signature, sizeof signature) != 0 || u16(0x1C) != 0xFFFE)
            return false;
        const std::uint16_t shift = u16(0x1E);
        if (shift != 9 && shift != 12)
            return false;
        fSectorSize = 1u << shift;
        return fBytes.size() >= 2 * std::uint64_t(fSectorSize);
    }

    // The sectors of the allocation table: the header's list, then the chain of further lists.
    bool fatSectors() {
        for (std::size_t i = 0; i < kHeaderFatSectors; ++i)
            if (!addFatSector(u32(0x4C + 4 * i)))
                return false;
        const std::uint32_t listSectors = u32(0x48);
        if (listSectors > 0) {
            if (listSectors > sectorCount())
                return false;
            const std::uint32_t perSector = fSectorSize / 4;
            std::uint32_t next = u32(0x44);
            std::uint32_t read = 0;
            bool ended = false;
            while (true) {
                if (!sectorInFile(next))
                    return false;
                const std::uint64_t at = sectorOffset(next);
                ++read;
                for (std::uint32_t i = 0; i < perSector; ++i) {
                    const std::uint32_t value = u32(at + 4 * i);
                    if (value == kEndOfChain) {
                        ended = true;
                        break;
                    }
                    if (i == perSector - 1)
                        next = value;
                    else if (!addFatSector(value))
                        return false;
                }
                if (read == listSectors || ended)
                    break;
            }
            if (read != listSectors)
                return false;
        }
        // Each table sector is a sector of its own in a whole file.
        return !fFat.empty() && fFat.size() <= sectorCount();
    }

    bool addFatSector(std::uint32_t sector) {
        if (sector == kFreeSector)
            return true;
        if (!sectorInFile(sector))
            return false;
        fFat.push_back(sector);
        return true;
    }

    std::uint64_t fatEntries() const { return std::uint64_t(fFat.size()) * (fSectorSize / 4); }
    std::uint32_t nextSector(std::uint32_t sector) const {
        const std::uint32_t perSector = fSectorSize / 4;
        return u32(sectorOffset(fFat[sector / perSector]) + 4 * (sector % perSector));
    }

    // The short-stream table is read as a run of sectors from the sector before its first.
    bool miniFat() {
        const std::uint32_t sectors = u32(0x40);
        if (sectors == 0)
            return true;
        const std::uint32_t first = u32(0x3C);
        if (first == 0 || first == kEndOfChain || first == kFreeSector ||
            std::uint64_t(first) * fSectorSize + std::uint64_t(sectors) * fSectorSize > fBytes.size())
            return false;
        // The cutoff is fixed; the library takes the header's word for which streams are short.
        if (u32(0x38) != 4096)
            return false;
        fMiniCutoff = 4096;
        return true;
    }

    // The entries of the first directory sector, up to the workbook stream.
    bool directory() {
        const std::uint32_t sector = u32(0x30);
        if (!sectorInFile(sector))
            return false;
        const std::size_t entries = fSectorSize / kDirectoryEntrySize;
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint64_t at = sectorOffset(sector) + i * kDirectoryEntrySize;
            const std::uint16_t nameBytes = u16(at + 64);
            if (nameBytes > kMaxNameBytes || nameBytes % 2 != 0)
                return false;
            const std::string name = asciiName(at, nameBytes / 2);
            const std::uint32_t start = u32(at + 116);
            const std::uint32_t size = u32(at + 120);
            if (name == "Root Entry") {
                fRoot = true;
                fRootStart = start;
                fRootSize = size;
            }
            if (name == "Workbook" || name == "Book") {
                fWorkbookStart = start;
                fWorkbookSize = size;
                return true;
            }
        }
        return false;
    }

    // The name up to its terminating zero, as far as it is ASCII (the names looked for are).
    std::string asciiName(std::uint64_t at, std::size_t units) const {
        std::string name;
        for (std::size_t i = 0; i < units; ++i) {
            const std::uint16_t unit = u16(at + 2 * i);
            if (unit == 0)
                break;
            name += unit < 0x80 ? char(unit) : '?';
        }
        return name;
    }

    bool workbookStream() {
        if (shortStream()) {
            // A short workbook is read from the start of the short-stream area, which the library
            // loads whole from the root's chain.
            if (!fRoot || fRootSize < fWorkbookSize || fRootSize > fBytes.size() ||
                !readChain(fRootStart, fRootSize))
                return false;
        } else if (!readChain(fWorkbookStart, fWorkbookSize)) {
            return false;
        }
        fStream.resize(fWorkbookSize);
        return true;
    }

    // The chain from `start` ends after exactly the sectors that `size` bytes fill; their bytes
    // go to fStream.
    bool readChain(std::uint32_t start, std::uint32_t size) {
        const std::uint64_t needed = (std::uint64_t(size) + fSectorSize - 1) / fSectorSize;
        fStream.clear();
        std::uint32_t sector = start;
        for (std::uint64_t count = 1; count <= sectorCount(); ++count) {
            if (!sectorInFile(sector) || sector >= fatEntries())
                return false;
            fStream.append(fBytes.substr(sectorOffset(sector), fSectorSize));
            const std::uint32_t next = nextSector(sector);
            if (next == kEndOfChain)
                return count == std::max<std::uint64_t>(needed, 1);
            if (count >= needed)
                return false;
            sector = next;
        }
        return false;
    }

    std::string_view fBytes;
    std::uint32_t fSectorSize = 512;
    std::vector<std::uint32_t> fFat;
    std::uint32_t fMiniCutoff = 0;
    bool fRoot = false;
    std::uint32_t fRootStart = 0;
    std::uint32_t fRootSize = 0;
    std::uint32_t fWorkbookStart = 0;
    std::uint32_t fWorkbookSize = 0;
    std::string fStream;
};

// The workbook stream's records as the library parses them. It copies a string by the length the
// record states, not by the record's size, so every string it copies must lie inside its record;
// the shared-string table is followed through its continuation records step by step as the library
// goes, with the same check at each step.
class WorkbookRecords {
public:
    WorkbookRecords(std::string_view stream, bool shortStream) : fStream(stream), fShortStream(shortStream) {}

    bool safe() {
        std::size_t at = 0;
        while (at + 4 <= fStream.size()) {
            const std::uint16_t type = le16(fStream, at);
            const std::uint16_t size = le16(fStream, at + 2);
            at += 4;
            // Where the library stops reading; an empty record of type 0 ends only a stream read
            // by sectors.
            if ((type == 0 && size == 0 && !fShortStream) || size > kMaxRecord || at + size > fStream.size())
                return true;
            if (!record(type, fStream.substr(at, size)))
                return false;
            at += size;
        }
        return true;
    }

private:
    static constexpr std::size_t kMaxRecord = 8224;
    static constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kContinue = 0x003C, kSst = 0x00FC,
                                   kFormat = 0x041E, kLabel = 0x0204, kDimension = 0x0200;
    static constexpr std::uint32_t kMaxSharedStrings = 1024 * 1024;


    // The flags byte before a string and the optional counts after it.
    struct StringHead {
        std::size_t length = 0; // of the head itself
        bool wide = false;
        std::uint32_t trailing = 0; // bytes of formatting runs and phonetic data after the text
    };
    static std::optional<StringHead> stringHead(std::string_view record, std::size_t at) {
        if (at >= record.size())
            return std::nullopt;
        const auto flags = static_cast<unsigned char>(record[at]);
        StringHead head{1, (flags & 0x01) != 0, 0};
        std::uint32_t runs = 0, phonetic = 0;
        if (flags & 0x08) {
            if (at + head.length + 2 > record.size())
                return std::nullopt;
            runs = le16(record, at + head.length);
            head.length += 2;
        }
        if (flags & 0x04) {
            if (at + head.length + 4 > record.size())
                return std::nullopt;
            phonetic = le32(record, at + head.length);
            head.length += 4;
        }
        head.trailing = phonetic + runs * 4;
        return head;
    }

    // A string of `characters` whose head starts at `at` lies inside the record.
    static bool stringInside(std::string_view record, std::size_t at, std::uint32_t characters) {
        const auto head = stringHead(record, at);
        return head && characters > 0 &&
               at + head->length + std::uint64_t(characters) * (head->wide ? 2 : 1) <= record.size();
    }

    bool record(std::uint16_t type, std::string_view record) {
        if (type == kContinue)
            return fPrevious != kSst || sharedStrings(record);
        fPrevious = type;
        if (fBof != 1) {
            // The library reads nothing else before a beginning-of-file record and takes the
            // version from the first.
            if (type != kBof || record.size() < 4)
                return false;
            if (fBof == -1) {
                const std::uint16_t version = le16(record, 0);
                if (version != 0x0500 && version != 0x0600)
                    return false;
                fWide = version == 0x0600;
            }
            fBof = 1;
            fDimensions = false;
            return true;
        }
        switch (type) {
        case kEof:
            fBof = 0;
            return true;
        case kDimension:
            // A second size for a sheet makes the library set the new size before it knows it can
            // hold it, and then free cells of the old table by the new size.
            if (fDimensions)
                return false;
            fDimensions = true;
            return record.size() >= (fWide ? 14u : 10u);
        case kSst:
            return sharedStrings(record);
        case kFormat:
            // A version-5 format's length is a byte: whatever it says stays in the library's buffer.
            return !fWide || (record.size() >= 4 && stringInside(record, 4, le16(record, 2)));
        case kLabel:
            if (record.size() < 8)
                return false;
            if (fWide)
                return stringInside(record, 8, le16(record, 6));
            return 8u + le16(record, 6) <= record.size();
        default:
            return true;
        }
    }

    // The table's first record opens it with its count; each record goes on with the string that
    // the one before left unfinished (its flags byte first), then takes whole strings while they
    // fit and keeps the start of the one that does not.
    bool sharedStrings(std::string_view record) {
        std::uint64_t at = 0;
        if (!fSstOpen) {
            if (record.size() < 8)
                return false;
            fSstCount = le32(record, 4);
            if (fSstCount > kMaxSharedStrings)
                return false;
            fSstOpen = true;
            at = 8;
        } else if (fPendingLength > 0) {
            if (record.empty())
                return false;
            const bool wide = (static_cast<unsigned char>(record[0]) & 0x01) != 0;
            const std::uint64_t rest = fPendingLength - fPendingDone;
            at = 1 + rest * (wide ? 2 : 1);
            if (at > record.size())
                return false;
            at += fPendingTrailing;
            // The library carries the overhang into the wrong counter here, so the next string
            // starts right after this one's trailing data.
            fPendingTrailing = at >= record.size() ? std::uint32_t(at - record.size()) : 0;
            fPendingLength = 0;
            fSkip = 0;
            ++fSstIndex;
        }
        for (; fSstIndex < fSstCount; ++fSstIndex) {
            if (at >= record.size())
                return true;
            at += fSkip;
            if (at + 2 > record.size())
                return false;
            const std::uint32_t characters = le16(record, std::size_t(at));
            at += 2;
            const auto head = stringHead(record, std::size_t(at));
            if (!head)
                return false;
            at += head->length;
            const std::uint64_t needed = std::uint64_t(characters) * (head->wide ? 2 : 1);
            if (needed > record.size() - at) {
                // Continued in the next record.
                fPendingLength = characters;
                fPendingDone = head->wide ? (record.size() - at) / 2 : record.size() - at;
                fPendingTrailing = head->trailing;
                fSkip = 0;
                return true;
            }
            if (characters == 0)
                return false;
            at += needed + head->trailing;
            fSkip = at >= record.size() ? std::uint32_t(at - record.size()) : 0;
        }
        return true;
    }

    std::string_view fStream;
    bool fShortStream;
    int fBof = -1; // -1 before the first beginning-of-file record, 0 after an end, 1 inside
    bool fWide = false;
    bool fDimensions = false; // the current sheet's size was given
    std::uint16_t fPrevious = 0;
    bool fSstOpen = false;
    std::uint32_t fSstCount = 0;
    std::uint32_t fSstIndex = 0;
    std::uint32_t fSkip = 0;
    std::uint32_t fPendingLength = 0;
    std::uint64_t fPendingDone = 0;
    std::uint32_t fPendingTrailing = 0;
};

} // namespace

bool IsReadableWorkbookFile(std::string_view bytes) {
    CompoundFile file(bytes);
    return file.readable() && WorkbookRecords(file.stream(), file.shortStream()).safe();
}

} // namespace telvaran
