#pragma once

#include <QDateTime>
#include <QString>

#include <string>

namespace telvaran {

class DriveMap;

// One row of the site's result list.
struct TDownLoadItem {
    QString FileId;   // declaration object id
    QString FileId2;  // accrual object id
    QString FileDate; // upload date, day month year with any separator
    QString FileTime; // "hh:mm:ss"
    QString FileType; // declaration code
    QString FileTaxNo;
    QString FilePeriod; // mmyyyy-mmyyyy
    QString FileFirmName;
};

// The item's upload date and time (local); invalid when the texts do not read.
QDateTime UploadTime(const TDownLoadItem& Item);

// The root of the declaration store (native): "Zent_Beyannameler" at the root of the drive the
// program lies on. The drive map gives the drive's folder; a program on no drive but the catch-all
// "/" (nothing under / is ours to write) keeps the store in its own folder.
QString DeclarationStoreRoot();
QString DeclarationStoreRootFor(const std::string& NativeAppDir, const DriveMap& Map);

// Whether a text taken from outside (a user code, a tax number, a period) can be one folder or file
// name part: non-empty, no separator, no "." or ".." on its own, no control character.
bool IsSafeNamePart(const QString& Part);

// Root/user/taxNo/year, created with all missing parents; empty when a part is unsafe or the folder
// cannot be made.
QString MakeStoreFolder(const QString& Root, const QString& UserCode, const QString& TaxNo, const QString& Year);

// The document's planned path: store folder of the accountant, tax number and the period's year +
// FileType "_" FileTaxNo "_" FilePeriod "-" kind ".PDF" (kind "B" declaration, "T" accrual). The folder
// is created; empty when that failed (FolderError then names the folder for the balloon).
QString MakeDocumentFileName(const QString& Root, const QString& UserCode, const TDownLoadItem& Item,
                             const QString& Kind, QString* FolderError = nullptr);

// Whether the file exists with this last-write time (to the second).
bool StoredWithTime(const QString& Path, const QDateTime& Time);

// Version numbering: the files of the planned name's family (a "*" before its first ".") ordered by
// last-write time with the new document among them; the oldest takes the plain name, the next "1",
// and so on. Existing files whose name changes are renamed from the newest to the oldest. Returns
// the path for the new document (the planned one unchanged when a file of the family already has
// exactly its upload time); empty when a stored file could not be moved off that name, so that
// nothing stored is ever overwritten.
struct TFileItem {
    bool CurrentFile = false;
    QString OldFileName;
    QString NewFileName;
    QDateTime LastWriteDT;
};
QString ResolveDocumentVersion(const QString& PlannedPath, const QDateTime& UploadTime);

// The document written whole or not at all (side file, flushed, renamed over), its last-write time
// set. False when nothing was written.
bool WriteDocumentAtomically(const QString& Path, const QByteArray& Bytes, const QDateTime& LastWrite);

} // namespace telvaran
