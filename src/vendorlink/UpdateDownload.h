#pragma once

#include "vendorlink/UpdateCheck.h"

#include <functional>

namespace telvaran {

struct DownloadEvents {
    // Percentage of a row (bytes received × 100 / size, then the unpacker's total percentage).
    std::function<void(int Row, int64_t Percent)> Progress;
    // The unpacker started with a row / the entry being unpacked; empty name when it ended.
    std::function<void(int Row, const QString& Entry)> Unpacking;
};

struct DownloadResult {
    bool Connected = false;              // "UpDates" was reached
    bool Installed = false;              // at least one package was unpacked
    std::vector<QString> Failed;         // modules whose package could not be fetched, verified or unpacked
    std::vector<QString> Unsafe;         // modules whose package held entries outside its target
    std::vector<QString> Unsigned;       // modules installed without a signature check (no key set)
    std::vector<UpdateProblem> Problems; // what was refused, for the user
};

// ".CRC" becomes the server's list (".CRC.New", removed afterwards), keeping the recorded checksum of
// each failed module so that it is offered again; one atomic replacement of the file. False, with ".CRC"
// as it was, when the new list cannot be read or the file cannot be written.
bool TakeOverChecksums(const UpdateSetup& setup, const std::vector<QString>& failed);

// Downloads and unpacks the selected rows' packages into their targets ("UpDates/Zent<code>.ZIP"), then
// takes the server's list over as ".CRC", keeping the recorded checksum of every module whose package
// failed so that it is offered again. A module without a target folder is refused before anything is
// fetched. With a signing key set, a package is unpacked only when "Zent<code>.ZIP.sig" verifies.
DownloadResult DownloadUpdates(FtpClient& ftp, const UpdateSetup& setup, std::vector<UpdateRow>& rows,
                               const DownloadEvents& events = {});

} // namespace telvaran
