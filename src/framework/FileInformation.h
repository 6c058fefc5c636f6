#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace telvaran {

// Windows-style attribute bits that the sibling programs expect in file records.
enum FileAttribute : std::uint16_t {
    faReadOnly = 0x01, // owner may not write
    faHidden = 0x02,   // name starts with '.'
    faDirectory = 0x10,
    faArchive = 0x20, // every entry that is not a folder
};

struct TFileInformationRec {
    bool Exists = false;
    qint64 Size = -1;
    std::uint16_t Attributes = 0;
    QDateTime CreationTime, LastAccessTime, LastWriteTime;
    QString CreationTimeText, LastAccessTimeText, LastWriteTimeText;
    QString Version;
};

// Facts about one file (or folder), read once when the object is made. FileName is a native path.
// Missing file: Exists false, Size -1, Attributes 0, invalid times and empty texts.
// Times are local; creation time is the birth time where the file system keeps one, else the
// last status change. Texts use GetDateTimeFormat(false).
// Version is the build version for our own executables (the running program, or Telvaran/Ravelkin
// beside it), empty for every other file: Linux executables carry no version resource.
class TFileInformation {
public:
    explicit TFileInformation(const QString& FileName);

    const QString& FileName() const { return fFileName; }
    bool Exists() const { return fRec.Exists; }
    const QString& Version() const { return fRec.Version; }
    qint64 Size() const { return fRec.Size; }
    std::uint16_t Attributes() const { return fRec.Attributes; }
    const QDateTime& CreationTime() const { return fRec.CreationTime; }
    const QDateTime& LastAccessTime() const { return fRec.LastAccessTime; }
    const QDateTime& LastWriteTime() const { return fRec.LastWriteTime; }
    const QString& CreationTimeText() const { return fRec.CreationTimeText; }
    const QString& LastAccessTimeText() const { return fRec.LastAccessTimeText; }
    const QString& LastWriteTimeText() const { return fRec.LastWriteTimeText; }

    const TFileInformationRec& Record() const { return fRec; }

private:
    QString fFileName;
    TFileInformationRec fRec;
};

TFileInformationRec GetFileInformation(const QString& FileName);

} // namespace telvaran
