/*
 * Reads the facts about one file with a single statx call and turns them into a record with
 * Windows-style attributes and ready-made time texts. The TFileInformation constructor does all
 * the work, and GetFileInformation hands out a copy of its record. An empty name or a failed statx
 * leaves the record at its defaults.
 */
#include "framework/FileInformation.h"

#include "framework/Utils.h"
#include "platform/Version.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>

namespace telvaran {
namespace {

QDateTime toDateTime(const statx_timestamp& t) {
    // 1 s and 250000000 ns give 1250 ms; anything below a millisecond is cut off.
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

bool sameFile(const struct statx& a, const struct statx& b) {
    // Inode numbers are unique only within one file system, so the device must match too.
    return a.stx_ino == b.stx_ino && a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor;
}

// Our executables have no version resource; they are recognised instead.
bool isOwnExecutable(const QString& fileName, const struct statx& file) {
    // Compares the files themselves, so the running program is also recognised under another name
    // or through a link.
    struct statx self {};
    if (statx(AT_FDCWD, "/proc/self/exe", 0, STATX_INO, &self) == 0 && sameFile(self, file))
        return true;
    const QFileInfo info(fileName);
    if (info.fileName() != u"Telvaran" && info.fileName() != u"Ravelkin")
        return false;
    const QString ownPath = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // A program with the right name in another folder does not count. An empty own path must not
    // match, since canonicalPath() is empty as well for a file that cannot be resolved.
    return !ownPath.isEmpty() && QFileInfo(ownPath).absolutePath() == info.canonicalPath();
}

} // namespace

TFileInformation::TFileInformation(const QString& FileName) : fFileName(FileName) {
    struct statx st {};
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_CTIME |
                          STATX_BTIME | STATX_INO;
    if (FileName.isEmpty() || statx(AT_FDCWD, QFile::encodeName(FileName).constData(), 0, mask, &st) != 0)
        return;
    const bool folder = S_ISDIR(st.stx_mode);
    fRec.Exists = true;
    fRec.Size = folder ? 0 : qint64(st.stx_size);
    // A file ".conf" without owner write permission gets 0x20 | 0x01 | 0x02 = 0x23.
    fRec.Attributes = (folder ? faDirectory : faArchive) | ((st.stx_mode & S_IWUSR) ? 0 : faReadOnly) |
                      (QFileInfo(FileName).fileName().startsWith(u'.') ? faHidden : 0);
    // stx_mask tells which of the requested fields the file system really filled in.
    fRec.CreationTime = toDateTime((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime);
    fRec.LastAccessTime = toDateTime(st.stx_atime);
    fRec.LastWriteTime = toDateTime(st.stx_mtime);
    const QString format = GetDateTimeFormat(false);
    fRec.CreationTimeText = fRec.CreationTime.toString(format);
    fRec.LastAccessTimeText = fRec.LastAccessTime.toString(format);
    fRec.LastWriteTimeText = fRec.LastWriteTime.toString(format);
    if (!folder && isOwnExecutable(FileName, st))
        fRec.Version = QString::fromLatin1(BuildVersion);
}

TFileInformationRec GetFileInformation(const QString& FileName) {
    return TFileInformation(FileName).Record();
}

} // namespace telvaran
