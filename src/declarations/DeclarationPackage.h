#pragma once

#include "declarations/OpenGIBRecords.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace telvaran {

class Identity;

inline constexpr char16_t kPackageFolderName[] = u"EByn";
inline constexpr char16_t kMultiPackageName[] = u"EBeyannamePaketi.ZIP";
// The multi-declaration package last uploaded, kept so that it can be offered again.
inline constexpr char16_t kKeptPackageName[] = u"EBeyannamePaketi_.ZIP";

// The package folder (native): the program's temporary folder + "EByn". Empty when the program has
// no temporary folder.
QString PackageFolder(const Identity& identity);
// Creates the folder, private to this user; false when it cannot be made or is not ours.
bool MakePackageFolder(const QString& Folder);

// A step of the worker: the error balloon's text when it failed.
struct TPackageStep {
    bool Ok = false;
    QString Error;
};

// Operation "0": TaxNo, SrcFileName ("Dosya") and the bare site file name of the declaration.
TPackageStep PrepareBdpRecord(const QString& Dosya, TOpenGIBRec& Rec);

// What an upload sends and what its clean-up removes.
struct TPreparedPackage {
    TPackageStep Step;
    QString XmlFile; // operations "1", "2": the copy in the package folder
    QString Package; // the ZIP to upload (operations "1", "3")
};

// Operations "1" and "2": the declaration copied into the package folder under its site name
// (Rec.XMLFileName); "1" also moves it into the single package "<name>.ZIP".
TPreparedPackage PrepareSinglePackage(int Islem, const QString& Dosya, const QString& PackageFolder,
                                      TOpenGIBRec& Rec, const std::function<void(int Percent)>& Progress = {});
// Operation "3": the ticked declarations of the package folder moved into "EBeyannamePaketi.ZIP";
// the unticked ones stay.
TPreparedPackage PrepareMultiPackage(const QString& PackageFolder, const TSelectFiles& Files,
                                     const std::function<void(int Percent)>& Progress = {});

// Adds files to a ZIP (entry = file name) with move and update: an entry already in the archive is
// replaced only by a newer file; the archive is written beside and renamed over the old one, and a
// file leaves the folder only after that worked. A failure loses nothing: the old archive and every
// file stay as they were.
struct TZipMoveResult {
    bool Ok = false;
    QString Error; // libzip's or the file system's words, for the balloon's "|"
};
TZipMoveResult ZipMoveUpdate(const QString& ZipPath, const QStringList& Files,
                             const std::function<void(int Percent)>& Progress = {});

// Operation "3": the "*.XML" files of the package folder, each ticked. When there is none and the
// kept package is there, it is unpacked into the folder (flat entries only; an entry that names a
// folder, climbs out or is a link refuses the whole package), deleted, and the folder listed again.
// Error: the balloon's text when the kept package could not be opened.
TSelectFiles BuildFileList(const QString& PackageFolder, QString* Error = nullptr);

// After the upload: "1" deletes the copy and its package; "3" replaces the kept package with the
// one just sent.
void CleanUpAfterUpload(int Islem, const TPreparedPackage& Package);

// The B.D.P. folder of a drive root (native): root + "EByn/Beyannameler/" + TaxNo.
QString BdpFolder(const QString& NativeDriveRoot, const QString& TaxNo);
// The copy of operation "0" into that folder: the file name with "_" before its extension's "." when
// UnderScore; an existing copy is replaced.
struct TBdpCopyResult {
    bool Ok = false;
    QString Target; // native path of the copy
    QString Error;  // the balloon's text
};
TBdpCopyResult CopyToBdpFolder(const QString& NativeDriveRoot, const TOpenGIBRec& Rec, bool UnderScore);

// The command's part after operation "0": asks the drive (DeclarationDialogs().AskBDP), keeps the
// underscore choice and the drive in the terminal's settings, copies and tells the user.
void SendToBdp(const Identity& identity, const TOpenGIBRec& Rec);

} // namespace telvaran
