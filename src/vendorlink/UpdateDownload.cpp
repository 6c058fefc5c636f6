/*
 * Fetches the selected modules' packages over FTP one row at a time, checks each against its
 * detached signature when a key is set, unpacks it into its target and finally renews the recorded
 * checksum list. One DownloadResult collects the outcome, and its Failed list links the two
 * halves: TakeOverChecksums puts the old checksum back for those codes. A problem with one row
 * moves on to the next. Only a missing or unreadable UpDates folder ends the run early, and then
 * both checksum files stay untouched.
 */
#include "vendorlink/UpdateDownload.h"

#include "core/Identity.h"
#include "framework/FtpClient.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "vendorlink/UpdateSignature.h"
#include "vendorlink/UpdateUnpack.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace telvaran {

namespace fs = std::filesystem;

namespace {

// Names are compared exactly, case included, so a package listed in another case counts as absent.
bool Listed(const std::vector<FtpEntry>& entries, const QString& name) {
    for (const auto& entry : entries)
        if (QString::fromStdString(entry.Name) == name)
            return true;
    return false;
}

// Reads the whole file into memory, so the caller has to bound its size first, as the signature
// download does. An empty file gives an empty string, not nullopt.
std::optional<std::string> ReadSmallFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

bool TakeOverChecksums(const UpdateSetup& setup, const std::vector<QString>& failed) {
    // The list that ends up in ".CRC" is made whole in memory and replaces the old one in one step:
    // a kill or power cut at any moment leaves either the old list or the new one, never no list (which
    // the next check would take for a first one) nor a list claiming failed modules as current.
    const std::optional<std::string> published = readWholeFile(setup.crcNewFile());
    if (!published)
        return false;
    const auto recorded = ReadChecksums(setup.crcFile());
    // The object takes its text from the published list but carries the path of ".CRC", so save()
    // writes there. The recorded values have to be read before that, because saving replaces them.
    IniFile ini(setup.crcFile(), *published, CodePage::Cp1254);
    for (const QString& code : failed) {
        const std::string key = code.toStdString();
        // The published value goes first, so a failed module with no recorded checksum ends up
        // without an entry instead of with the new one. Example: published 200, recorded 100 gives
        // 100 again, which still differs from the server's list.
        ini.deleteKey("CRC", key);
        // Codes match in any case, but the value is written back under the spelling of the failed
        // list.
        for (const auto& [recordedCode, value] : recorded)
            if (recordedCode.compare(code, Qt::CaseInsensitive) == 0)
                ini.writeString("CRC", key, std::to_string(value));
    }
    if (!ini.save())
        return false;
    // Removed only after the save succeeded. A failed removal does not change the result, since
    // ".CRC" is already in place.
    std::error_code error;
    fs::remove(setup.crcNewFile(), error);
    return true;
}

DownloadResult DownloadUpdates(FtpClient& ftp, const UpdateSetup& setup, std::vector<UpdateRow>& rows,
                               const DownloadEvents& events) {
    DownloadResult result;
    ftp.setListingLimit(setup.Limits.ListingBytes);
    // The root is listed first to see that the folder exists, so no listing of it is requested
    // from a server without one.
    const auto root = ftp.list("");
    bool hasUpdates = false;
    if (root)
        for (const auto& entry : *root)
            hasUpdates = hasUpdates || entry.Name == "UpDates";
    const auto listing = hasUpdates ? ftp.list("UpDates") : std::nullopt;
    if (!listing) {
        // An oversized listing is reported as a problem; any other failure shows only as Connected
        // staying false.
        if (ftp.tooLarge())
            result.Problems.push_back({UpdateRefusal::ListingTooLarge, {}});
        return result;
    }
    result.Connected = true;
    // Empty both when no key is set and when the setting does not decode. The loop tells the two
    // apart by looking at UpdateKey itself, so a broken key refuses packages instead of letting
    // them through unsigned.
    const std::optional<std::string> key =
        setup.UpdateKey.empty() ? std::nullopt : DecodeUpdateKey(setup.UpdateKey);
    const UnpackLimits unpackLimits{static_cast<uint64_t>(setup.Limits.UnpackedBytes),
                                    static_cast<uint64_t>(setup.Limits.Entries)};

    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        UpdateRow& item = rows[static_cast<size_t>(row)];
        const QString package = PackageName(item.AppName);
        // A package that disappeared since the check is skipped.
        if (!item.Selected || !Listed(*listing, package))
            continue;
        // Never the current folder: an unknown module has nowhere to go.
        if (item.AppTarget.isEmpty()) {
            result.Problems.push_back({UpdateRefusal::UnknownModule, package});
            continue;
        }
        // A refusal goes to the user and into Failed, which keeps the old checksum. Plain transfer
        // failures below enter Failed alone.
        const auto refuse = [&](UpdateRefusal reason) {
            result.Problems.push_back({reason, package});
            result.Failed.push_back(item.AppName);
        };
        const std::string local = (fs::path(setup.WorkFolder) / package.toStdString()).string();
        std::optional<std::string> signature;
        if (!setup.UpdateKey.empty()) {
            if (!key) {
                refuse(UpdateRefusal::KeyInvalid);
                continue;
            }
            const QString sigName = package + QStringLiteral(".sig");
            const std::string sigLocal = local + ".sig";
            // The signature is settled before the package is fetched, so a package without one
            // costs no large transfer.
            if (!Listed(*listing, sigName)) {
                refuse(UpdateRefusal::SignatureMissing);
                continue;
            }
            // The size bound is the exact signature length: a longer file trips tooLarge() and
            // counts as invalid, while a shorter one arrives here and is turned down by the length
            // check in VerifyPackageSignature.
            const bool got = ftp.download("UpDates/" + sigName.toStdString(), sigLocal, kUpdateSignatureSize);
            signature = got ? ReadSmallFile(sigLocal) : std::nullopt;
            std::error_code ignored;
            fs::remove(sigLocal, ignored);
            if (!signature) {
                if (ftp.tooLarge())
                    refuse(UpdateRefusal::SignatureInvalid);
                else
                    result.Failed.push_back(item.AppName);
                continue;
            }
        }
        const int64_t size = item.AppSize;
        // The callback holds references to this iteration's locals and must be detached before
        // they go, hence the reset right after the download. With size 2048, 512 received bytes
        // report 25; a size of 0 reports nothing, which avoids dividing by zero.
        ftp.setProgress([&](int64_t done, int64_t) {
            if (events.Progress && size > 0)
                events.Progress(row, done * 100 / size);
        });
        const bool fetched =
            ftp.download("UpDates/" + package.toStdString(), local, setup.Limits.PackageBytes);
        ftp.setProgress(nullptr);
        if (!fetched) {
            if (ftp.tooLarge())
                refuse(UpdateRefusal::FileTooLarge);
            else
                result.Failed.push_back(item.AppName);
            continue;
        }
        // A signature is present only if the key decoded, so dereferencing the key is valid here.
        // The check has to come before unpacking, because unpacking writes into the target folder.
        if (signature && !VerifyPackageSignature(local, *signature, *key)) {
            std::error_code ignored;
            fs::remove(local, ignored);
            refuse(UpdateRefusal::SignatureInvalid);
            continue;
        }
        if (events.Unpacking)
            events.Unpacking(row, QString());
        const UnpackResult unpacked = UnpackPackage(
            local, Identity::nativePath(item.AppTarget).toStdString(),
            [&](const std::string& entry, int percent) {
                // The percentage starts over for unpacking, and only this phase stores it in the
                // row itself.
                item.Progress = percent;
                if (events.Unpacking)
                    events.Unpacking(row, QString::fromStdString(entry));
                if (events.Progress)
                    events.Progress(row, percent);
            },
            unpackLimits);
        std::error_code error;
        fs::remove(local, error);
        if (!unpacked.Rejected.empty()) {
            result.Unsafe.push_back(item.AppName);
            result.Problems.push_back({UpdateRefusal::UnsafeNames, package});
        } else if (unpacked.TooLarge) {
            result.Problems.push_back({UpdateRefusal::UnpackedTooLarge, package});
        }
        // Judged apart from the reports above: Ok alone decides between installed and failed.
        if (unpacked.Ok) {
            result.Installed = true;
            if (!signature)
                result.Unsigned.push_back(item.AppName);
        } else {
            result.Failed.push_back(item.AppName);
        }
    }
    // Row -1 marks the end of the whole run; an empty name with a real row means that row is about
    // to be unpacked.
    if (events.Unpacking)
        events.Unpacking(-1, QString());
    TakeOverChecksums(setup, result.Failed);
    return result;
}

} // namespace telvaran
