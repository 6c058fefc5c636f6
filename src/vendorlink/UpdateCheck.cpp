/*
 * Compares the checksums published on a server with those recorded locally and makes a row for
 * each module whose package is to be offered. CheckForUpdates drives the work: it finds and
 * downloads the published list, reads both lists, then looks up package, size and notes. The
 * remaining functions translate module codes, program codes and checksums into names, folders and
 * files. Exceeded size bounds are collected as problems, while other failures pass without a
 * message.
 */
#include "vendorlink/UpdateCheck.h"

#include "core/Identity.h"
#include "framework/FtpClient.h"
#include "framework/Utils.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "vendorlink/UpdateDownload.h"
#include "vendorlink/VendorLinkTexts.h"

#include <filesystem>
#include <map>

namespace telvaran {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

// With folder set, an entry without a size also counts as a folder, for listings that do not mark
// it. Names must match in case. The pointer leads into entries and is good only as long as that
// list is unchanged.
const FtpEntry* FindEntry(const std::vector<FtpEntry>& entries, const QString& name, bool folder) {
    for (const auto& entry : entries)
        if (QString::fromStdString(entry.Name) == name && (!folder || entry.IsFolder || entry.Size < 0))
            return &entry;
    return nullptr;
}

} // namespace

// Codes are matched with their case. One that no branch knows gives an empty ModuleInfo, and
// CheckForUpdates still makes its row.
ModuleInfo DescribeModule(const QString& code, const UpdateSetup& setup) {
    static const std::map<QString, const char16_t*> vendorModules = {{u"Bil"_s, vendorlink_texts::ModuleBil},
                                                                     {u"Isl"_s, vendorlink_texts::ModuleIsl},
                                                                     {u"Per"_s, vendorlink_texts::ModulePer},
                                                                     {u"Sab"_s, vendorlink_texts::ModuleSab},
                                                                     {u"BYo"_s, vendorlink_texts::ModuleBYo}};
    if (code == u"Hbr"_s)
        return {QString::fromUtf16(vendorlink_texts::ModuleHbr), setup.OwnFolder};
    if (auto it = vendorModules.find(code); it != vendorModules.end())
        return {QString::fromUtf16(it->second), setup.ZentFolder};
    if (code == u"Bri"_s)
        return {QString::fromUtf16(vendorlink_texts::ModuleBri), setup.BriFolder};
    if (code == u"BriSQL"_s)
        return {QString::fromUtf16(vendorlink_texts::ModuleBriSQL), setup.BriSQLFolder};
    return {};
}

QString UpdateProblemText(const UpdateProblem& problem) {
    // A reason added to UpdateRefusal needs its own case below; without one the pattern stays null
    // and there is no text to fill.
    const char16_t* pattern = nullptr;
    switch (problem.Reason) {
    case UpdateRefusal::ListingTooLarge:
        pattern = vendorlink_texts::UpdatesListingTooLarge;
        break;
    case UpdateRefusal::FileTooLarge:
        pattern = vendorlink_texts::UpdatesFileTooLarge;
        break;
    case UpdateRefusal::UnpackedTooLarge:
        pattern = vendorlink_texts::UpdatesUnpackedTooLarge;
        break;
    case UpdateRefusal::UnsafeNames:
        pattern = vendorlink_texts::UpdatesUnsafePackage;
        break;
    case UpdateRefusal::UnknownModule:
        pattern = vendorlink_texts::UpdatesUnknownModule;
        break;
    case UpdateRefusal::SignatureMissing:
        pattern = vendorlink_texts::UpdatesSignatureMissing;
        break;
    case UpdateRefusal::SignatureInvalid:
        pattern = vendorlink_texts::UpdatesSignatureInvalid;
        break;
    case UpdateRefusal::KeyInvalid:
        pattern = vendorlink_texts::UpdatesKeyInvalid;
        break;
    }
    return FillPlaceholders(QString::fromUtf16(pattern), {problem.Name});
}

bool SelectedAtFirst(const QString& code) {
    return code == u"Hbr"_s || code == u"BilSQL"_s || code == u"SabSQL"_s || code == u"BriSQL"_s;
}

// Several programs can belong to one module: PUB, BRD and KRM all give "Per". A code not in the
// map is returned unchanged.
QString ModuleOfProgramCode(const QString& programCode) {
    static const std::map<QString, QString> map = {
        {u"BIL"_s, u"Bil"_s}, {u"ISM"_s, u"Isl"_s}, {u"PUB"_s, u"Per"_s}, {u"BRD"_s, u"Per"_s},
        {u"KRM"_s, u"Per"_s}, {u"SAB"_s, u"Sab"_s}, {u"BYO"_s, u"BYo"_s}, {u"BRI"_s, u"Bri"_s}};
    auto it = map.find(programCode);
    return it == map.end() ? programCode : it->second;
}

std::set<QString> InstalledModules(const std::string& programDatFile) {
    std::set<QString> installed;
    const auto text = readTextFile(programDatFile, CodePage::Cp857);
    if (!text)
        return installed;
    for (const auto& line : splitLines(*text)) {
        const QString trimmed = QString::fromStdString(line).trimmed();
        if (trimmed.isEmpty())
            continue;
        // Only the last three characters of a line count, so a line ending in "BIL" marks "Bil" as
        // installed. Programs of the same module fall together in the set.
        installed.insert(ModuleOfProgramCode(trimmed.right(3)));
    }
    return installed;
}

QString PackageName(const QString& code) {
    return u"Zent"_s + code + u".ZIP"_s;
}

// The checksum is written as eight hex digits of its unsigned 32-bit form: 255 gives
// "000000FF.Txt" and -1 gives "FFFFFFFF.Txt".
QString NoteFileName(int64_t crc) {
    return QString::number(static_cast<uint32_t>(crc), 16).toUpper().rightJustified(8, u'0') + u".Txt"_s;
}

// Signed and unsigned spellings of the same 32 bits must compare equal, so "4294967295" and "-1"
// both become -1. Text that is no number gives 0, the same as a code that is not listed.
int64_t ParseChecksum(const std::string& text) {
    bool ok = false;
    const qlonglong value = QString::fromStdString(text).trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::vector<std::pair<QString, int64_t>> ReadChecksums(const std::string& file) {
    std::vector<std::pair<QString, int64_t>> result;
    IniFile ini(file);
    for (const auto& [key, value] : ini.sectionValues("CRC")) {
        const QString code = QString::fromStdString(key).trimmed();
        if (!code.isEmpty())
            result.emplace_back(code, ParseChecksum(value));
    }
    return result;
}

namespace {

// Ignores case and takes the first match. A code missing from both lists compares as 0 with 0 and
// so counts as unchanged.
int64_t ChecksumOf(const std::vector<std::pair<QString, int64_t>>& list, const QString& code) {
    for (const auto& [key, value] : list)
        if (key.compare(code, Qt::CaseInsensitive) == 0)
            return value;
    return 0;
}

} // namespace

// The items are input and output: their selection is kept or widened, and their checksum and size
// are filled in. With force, unchanged modules get a row as well, provided their package is on the
// server.
UpdateCheckResult CheckForUpdates(FtpClient& ftp, const UpdateSetup& setup, std::vector<TUpDateItem>& items,
                                  bool force) {
    UpdateCheckResult result;
    // What went past a bound is reported; other failures end the check quietly.
    auto bounded = [&](UpdateRefusal reason, const QString& name) {
        // This asks the connection about its failure, so it must be called right after the failing
        // transfer and before another one.
        if (ftp.tooLarge())
            result.Problems.push_back({reason, name});
    };
    ftp.setListingLimit(setup.Limits.ListingBytes);
    const auto root = ftp.list("");
    if (!root)
        bounded(UpdateRefusal::ListingTooLarge, {});
    if (!root || !FindEntry(*root, u"UpDates"_s, true))
        return result;
    const auto updates = ftp.list("UpDates");
    if (!updates)
        bounded(UpdateRefusal::ListingTooLarge, {});
    if (!updates || !FindEntry(*updates, u"CRC.Ini"_s, false))
        return result;
    // Stored beside the recorded list rather than over it, because the two are compared below.
    if (!ftp.download("UpDates/CRC.Ini", setup.crcNewFile(), setup.Limits.ListBytes)) {
        bounded(UpdateRefusal::FileTooLarge, u"CRC.Ini"_s);
        return result;
    }
    // Set only once the list has arrived, so a result without rows can be told from a server that
    // was not reached.
    result.Fetched = true;

    std::error_code error;
    if (!fs::exists(setup.crcFile(), error)) {
        // The first check only records what the server has (flushed to disk, in one step).
        TakeOverChecksums(setup, {});
        result.FirstCheck = true;
        return result;
    }

    const auto recorded = ReadChecksums(setup.crcFile());
    // An empty list is filled from the recorded codes, so a module that only the published list
    // names gets no row unless the caller passed it in.
    if (items.empty())
        for (const auto& [code, value] : recorded)
            items.push_back({code, 0, 0, SelectedAtFirst(code)});
    // Reset to the recorded value, since a former check may have left the published one here and
    // the change would go unseen.
    for (auto& item : items)
        item.CRC = ChecksumOf(recorded, item.App);

    const auto installed =
        InstalledModules(Identity::nativePath(setup.ZentFolder + u"/Program.Dat"_s).toStdString());
    // Only ever switches the selection on; a module that is not installed keeps the choice it had.
    for (auto& item : items)
        if (installed.count(item.App))
            item.Selected = true;

    const auto published = ReadChecksums(setup.crcNewFile());
    for (auto& item : items) {
        const int64_t newCrc = ChecksumOf(published, item.App);
        if (newCrc == item.CRC && !force)
            continue;
        // Taken over before the package is looked for, and the name of the notes is built from it.
        // With 5 recorded and 9 published, the notes are "00000009.Txt".
        item.CRC = newCrc;
        const FtpEntry* package = FindEntry(*updates, PackageName(item.App), false);
        if (!package)
            continue;
        // A negative size means the listing gave none; the server is then asked for it, and 0
        // stands for unknown.
        item.Size = package->Size;
        if (item.Size < 0)
            item.Size = ftp.fileSize("UpDates/" + PackageName(item.App).toStdString()).value_or(0);
        const QString notes = NoteFileName(item.CRC);
        // Notes are optional: if they are absent or cannot be fetched, the row is still made. The
        // local copy serves only for reading and is removed afterwards.
        if (FindEntry(*updates, notes, false)) {
            const std::string local = (fs::path(setup.WorkFolder) / notes.toStdString()).string();
            if (ftp.download("UpDates/" + notes.toStdString(), local, setup.Limits.NotesBytes)) {
                if (const auto text = readTextFile(local, CodePage::Cp1254))
                    for (const auto& line : splitLines(*text))
                        result.Descriptions.push_back({item.CRC, QString::fromStdString(line)});
                fs::remove(local, error);
            } else {
                bounded(UpdateRefusal::FileTooLarge, notes);
            }
        }
        const ModuleInfo module = DescribeModule(item.App, setup);
        result.Rows.push_back(
            {item.Selected, item.App, module.Description, module.Target, item.CRC, item.Size, 0});
    }
    // Without rows there is nothing to take over, so the downloaded list is dropped; otherwise it
    // stays on disk.
    if (result.Rows.empty())
        fs::remove(setup.crcNewFile(), error);
    return result;
}

} // namespace telvaran
