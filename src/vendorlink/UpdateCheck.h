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
    QString AppTarget; // as the sibling programs write paths; empty = unknown, never installed
    int64_t CRC = 0;
    int64_t AppSize = 0;
    int64_t Progress = 0;
};

// Bounds on what a (possibly hostile) transfer server can make the update take.
struct UpdateLimits {
    int64_t ListingBytes = 4 << 20;           // a folder listing
    int64_t ListBytes = 1 << 20;              // "CRC.Ini"
    int64_t NotesBytes = 1 << 20;             // one change-note file
    int64_t PackageBytes = int64_t{1} << 30;  // one package as downloaded
    int64_t UnpackedBytes = int64_t{4} << 30; // one package's entries together, unpacked
    int64_t Entries = 100000;                 // entries in one package
};

// Where the update state lives and where the modules go.
struct UpdateSetup {
    std::string ProgramFile; // native path of the program without extension: ".CRC" etc. are beside it
    std::string WorkFolder;  // packages and note files are downloaded here
    QString OwnFolder;       // target of "Hbr"
    QString ZentFolder;      // vendor program folder; holds "Program.Dat"
    QString BriFolder;       // commercial package
    QString BriSQLFolder;    // commercial package 2012
    // Base64 of the Ed25519 key that signs packages (Telvaran.Conf); empty = packages are unsigned.
    std::string UpdateKey;
    UpdateLimits Limits;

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

// Why something of the update was not taken.
enum class UpdateRefusal {
    ListingTooLarge,  // a folder listing went past its bound
    FileTooLarge,     // the checksum list, a note file or a package went past its bound
    UnpackedTooLarge, // a package would unpack into too many bytes or entries
    UnsafeNames,      // a package holds entries outside its target
    UnknownModule,    // no target folder is known for the module
    SignatureMissing, // a key is set and the package has no signature
    SignatureInvalid, // the signature does not verify against the key
    KeyInvalid,       // the key setting is not a key
};

struct UpdateProblem {
    UpdateRefusal Reason;
    QString Name; // the file concerned (a package, "CRC.Ini", a note file); empty for a listing
};

// The Turkish message of a problem.
QString UpdateProblemText(const UpdateProblem& problem);

struct UpdateCheckResult {
    bool Fetched = false;    // "CRC.Ini" came from the server
    bool FirstCheck = false; // there was no ".CRC": the server's list was recorded, nothing offered
    std::vector<UpdateRow> Rows;
    std::vector<TDescriptionItem> Descriptions;
    std::vector<UpdateProblem> Problems;
};

// The check: fetches "UpDates/CRC.Ini" as ".CRC.New", compares it with ".CRC" and offers the changed
// (or, with force, all) modules of `items` whose package is on the server. Fills `items` from ".CRC"
// when it is empty. Failures end the check quietly with what was found so far.
UpdateCheckResult CheckForUpdates(FtpClient& ftp, const UpdateSetup& setup, std::vector<TUpDateItem>& items,
                                  bool force);

} // namespace telvaran
