#pragma once

#include <QString>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace telvaran {

class FtpClient;

// One module the check looks at (UpDateList).
struct TUpDateItem {
    QString App;
    int64_t CRC = 0; // the published checksum, sign-extended
    int64_t Size = 0;
    bool Selected = false;
};

// One change-note line of the package with that checksum.
struct TDescriptionItem {
    int64_t CRC = 0;
    QString Description;
};

// One offered module, as the window's grid shows it.
struct UpdateRow {
    bool Selected = false;
    QString AppName;
    QString AppDescription;
    QString AppTarget; // as the sibling programs write paths; empty = the current folder
    int64_t CRC = 0;
    int64_t AppSize = 0;
    int64_t Progress = 0;
};

// Where the update state lives and where the modules go.
struct UpdateSetup {
    std::string ProgramFile; // native path of the program without extension: ".CRC" etc. are beside it
    std::string WorkFolder;  // packages and note files are downloaded here
    QString OwnFolder;       // target of "Hbr"
    QString ZentFolder;      // vendor program folder; holds "Program.Dat"
    QString BriFolder;       // commercial package
    QString BriSQLFolder;    // commercial package 2012

    std::string crcFile() const { return ProgramFile + ".CRC"; }
    std::string crcNewFile() const { return ProgramFile + ".CRC.New"; }
    std::string lockFile() const { return ProgramFile + ".Lck"; }
};

struct ModuleInfo {
    QString Description;
    QString Target;
};

// Description and target folder of a module code; unknown codes have neither.
ModuleInfo DescribeModule(const QString& code, const UpdateSetup& setup);
// Whether the first check selects the module without looking at what is installed.
bool SelectedAtFirst(const QString& code);
// The module code a "Program.Dat" program code stands for ("ISM" -> "Isl").
QString ModuleOfProgramCode(const QString& programCode);
// Module codes installed according to "Program.Dat" (code page 857); empty when it is missing.
std::set<QString> InstalledModules(const std::string& programDatFile);
// "Zent" + code + ".ZIP".
QString PackageName(const QString& code);
// The change-note file of a checksum: the low 32 bits as 8 upper-case hex digits + ".Txt".
QString NoteFileName(int64_t crc);
// A checksum as written in "CRC.Ini": a signed 32-bit decimal, sign-extended; 0 when not a number.
int64_t ParseChecksum(const std::string& text);
// The section "CRC" of a checksum file: codes (trimmed) in file order with their checksums.
std::vector<std::pair<QString, int64_t>> ReadChecksums(const std::string& file);

struct UpdateCheckResult {
    bool Fetched = false;    // "CRC.Ini" came from the server
    bool FirstCheck = false; // there was no ".CRC": the server's list was recorded, nothing offered
    std::vector<UpdateRow> Rows;
    std::vector<TDescriptionItem> Descriptions;
};

// The check: fetches "UpDates/CRC.Ini" as ".CRC.New", compares it with ".CRC" and offers the changed
// (or, with force, all) modules of `items` whose package is on the server. Fills `items` from ".CRC"
// when it is empty. Failures end the check quietly with what was found so far.
UpdateCheckResult CheckForUpdates(FtpClient& ftp, const UpdateSetup& setup, std::vector<TUpDateItem>& items,
                                  bool force);

} // namespace telvaran
