/*
 * Downloads the selected module packages, unpacks each into its target folder and then records the
 * server's checksums. DownloadUpdates handles the rows one after another, and a failure in one
 * does not stop the next. The failed modules it collects are handed to TakeOverChecksums at the
 * end, which needs the complete list to know whose old checksums to restore.
 */
#include "vendor/UpdateDownload.h"

#include "core/Identity.h"
#include "framework/FtpClient.h"
#include "platform/IniFile.h"
#include "vendor/UpdateUnpack.h"

#include <filesystem>

namespace telvaran {

namespace fs = std::filesystem;

namespace {

bool Listed(const std::vector<FtpEntry>& entries, const QString& name) {
    for (const auto& entry : entries)
        if (QString::fromStdString(entry.Name) == name)
            return true;
    return false;
}

std::string TargetFolder(const QString& target) {
    if (target.isEmpty())
        return fs::current_path().string();
    return Identity::nativePath(target).toStdString();
}

// ".CRC" becomes the server's list; failed modules keep what was recorded before.
void TakeOverChecksums(const UpdateSetup& setup, const std::vector<QString>& failed) {
    std::error_code error;
    if (!fs::exists(setup.crcNewFile(), error))
        return;
    // The old list has to be read before the file is replaced, as the rename puts the server's
    // list under the same name.
    const auto recorded = ReadChecksums(setup.crcFile());
    fs::remove(setup.crcFile(), error);
    fs::rename(setup.crcNewFile(), setup.crcFile(), error);
    if (failed.empty() || error)
        return;
    IniFile ini(setup.crcFile());
    for (const QString& code : failed) {
        const std::string key = code.toStdString();
        // With 100 recorded and 200 on the server, a failed module goes back to 100, so a later
        // comparison still sees a difference. A module with no earlier record ends up with no key.
        ini.deleteKey("CRC", key);
        for (const auto& [recordedCode, value] : recorded)
            if (recordedCode.compare(code, Qt::CaseInsensitive) == 0)
                ini.writeString("CRC", key, std::to_string(value));
    }
    ini.save();
}

} // namespace

DownloadResult DownloadUpdates(FtpClient& ftp, const UpdateSetup& setup, std::vector<UpdateRow>& rows,
                               const DownloadEvents& events) {
    DownloadResult result;
    // The root is listed first to learn whether "UpDates" exists. If either listing fails, the
    // function returns before any checksum file is touched.
    const auto root = ftp.list("");
    bool hasUpdates = false;
    if (root)
        for (const auto& entry : *root)
            hasUpdates = hasUpdates || entry.Name == "UpDates";
    const auto listing = hasUpdates ? ftp.list("UpDates") : std::nullopt;
    if (!listing)
        return result;
    result.Connected = true;

    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        // A reference into `rows`, also used by the unpack callback, so event handlers must not
        // resize the vector.
        UpdateRow& item = rows[static_cast<size_t>(row)];
        const QString package = PackageName(item.AppName);
        // A package that disappeared since the check is skipped.
        if (!item.Selected || !Listed(*listing, package))
            continue;
        const std::string local = (fs::path(setup.WorkFolder) / package.toStdString()).string();
        const int64_t size = item.AppSize;
        // Percentages come from the size found by the check, not from the client's own total: 512
        // of 2048 bytes give 25. A size of 0 reports nothing, which avoids dividing by zero. The
        // lambda refers to locals of this pass, so it is taken off again right after the download.
        ftp.setProgress([&](int64_t done, int64_t) {
            if (events.Progress && size > 0)
                events.Progress(row, done * 100 / size);
        });
        const bool fetched = ftp.download("UpDates/" + package.toStdString(), local);
        ftp.setProgress(nullptr);
        if (!fetched) {
            result.Failed.push_back(item.AppName);
            continue;
        }
        // An empty entry name announces the start of unpacking before the first file is known;
        // progress then counts from the unpacker's percentages.
        if (events.Unpacking)
            events.Unpacking(row, QString());
        const UnpackResult unpacked =
            UnpackPackage(local, TargetFolder(item.AppTarget), [&](const std::string& entry, int percent) {
                item.Progress = percent;
                if (events.Unpacking)
                    events.Unpacking(row, QString::fromStdString(entry));
                if (events.Progress)
                    events.Progress(row, percent);
            });
        std::error_code error;
        // The package is deleted whether or not unpacking succeeded, and a failure to delete it is
        // ignored.
        fs::remove(local, error);
        // Rejected entries are noted apart from success, so a module can be in Unsafe and still
        // count as installed or failed.
        if (!unpacked.Rejected.empty())
            result.Unsafe.push_back(item.AppName);
        if (unpacked.Ok)
            result.Installed = true;
        else
            result.Failed.push_back(item.AppName);
    }
    // Row -1 tells the listener that no row is being unpacked any more.
    if (events.Unpacking)
        events.Unpacking(-1, QString());
    TakeOverChecksums(setup, result.Failed);
    return result;
}

} // namespace telvaran
