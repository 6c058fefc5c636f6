/*
 * Writes the browser settings of the current user's registry hive: one value in each of four
 * zones, then the binary list of compatibility domains. The domains come from the configuration or
 * from a built-in list, and are packed entry by entry behind a header that needs their total size.
 */
#include "govsites/BrowserRegistry.h"

#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "platform/Registry.h"

#include <QRegularExpression>

namespace telvaran {

namespace {

constexpr const char* ZoneKeys[] = {
    "\\SoftWare\\MicroSoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\1",
    "\\SoftWare\\MicroSoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\2",
    "\\SoftWare\\MicroSoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\3",
    "\\SoftWare\\MicroSoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\4",
};
constexpr const char* ProtectedModeAction = "2500";
constexpr std::uint32_t ProtectedModeOff = 3;

constexpr const char* CompatibilityViewKey =
    "\\SoftWare\\MicroSoft\\Internet Explorer\\BrowserEmulation\\ClearableListData";
constexpr const char* CompatibilityViewValue = "UserFilter";

// The time the first entry was added (2015-01-05 09:30:00 UTC as a FILETIME); each further entry
// was added three seconds later. The list carries these, never the time of writing.
constexpr std::uint64_t FirstEntryAdded = 130649238000000000ULL;
// A FILETIME counts steps of 100 nanoseconds, so ten million of them make a second.
constexpr std::uint64_t EntrySpacing = 3ULL * 10'000'000ULL;

// Least significant byte first, whatever the machine's own order: 12 becomes 0C 00 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

} // namespace

QStringList CompatibilityDomains() {
    const QString setting = qstr(CurrentInstallConfig().Web.CompatibilityDomains);
    // A run of separators counts as one, so "a.tr; b.tr" gives two domains. A setting made of
    // separators alone gives none and takes the defaults below.
    QStringList domains = setting.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    if (domains.isEmpty())
        domains = {QStringLiteral("gib.gov.tr"), QStringLiteral("sgk.gov.tr"), QStringLiteral("iskur.gov.tr")};
    return domains;
}

std::vector<std::uint8_t> CompatibilityViewList(const QStringList& Domains) {
    std::vector<std::uint8_t> entries;
    std::uint64_t added = FirstEntryAdded;
    for (const QString& domain : Domains) {
        put32(entries, 12);
        put64(entries, added);
        put32(entries, 1);
        // The length counts UTF-16 units, not bytes: "gib.gov.tr" has 10 and takes 20 bytes after
        // it.
        put16(entries, std::uint16_t(domain.size()));
        for (const QChar unit : domain)
            put16(entries, unit.unicode());
        added += EntrySpacing;
    }

    std::vector<std::uint8_t> list{0x41, 0x1F, 0x00, 0x00, 0x53, 0x08, 0xAD, 0xBA};
    const auto count = std::uint32_t(Domains.size());
    put32(list, count);
    // The entries are built first because this field needs their size. For "gib.gov.tr" alone the
    // entry is 4 + 8 + 4 + 2 + 20 = 38 bytes, so the field is 24 + 38 - 12 = 50. The 24 are the
    // eight bytes above and four 32-bit fields.
    put32(list, std::uint32_t(24 + entries.size() - 12));
    put32(list, 1);
    put32(list, count);
    list.insert(list.end(), entries.begin(), entries.end());
    return list;
}

// Each value is deleted and then written anew, so a repeated start ends with the same contents.
void PrepareBrowserRegistry() {
    Registry registry(RegistryRoot::CurrentUser);
    for (const char* key : ZoneKeys) {
        registry.createKey(key);
        registry.deleteValue(key, ProtectedModeAction);
        registry.writeDWord(key, ProtectedModeAction, ProtectedModeOff);
    }
    registry.deleteValue(CompatibilityViewKey, CompatibilityViewValue);
    registry.writeBinary(CompatibilityViewKey, CompatibilityViewValue, CompatibilityViewList(CompatibilityDomains()));
}

} // namespace telvaran
