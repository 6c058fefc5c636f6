/*
 * Plans where a downloaded document lies, settles its version number among those already stored
 * and writes it through a side file. The last-write time ties these steps together: it holds the
 * upload time read from the result row, is stamped on writing and is compared on later runs. The
 * folder must exist before ResolveDocumentVersion scans it, and that call must come before
 * WriteDocumentAtomically, which replaces whatever holds its path. Planning and numbering report
 * failure as an empty string, so test the path before writing.
 */
#include "govsites/DeclarationStore.h"

#include "framework/StringConversions.h"
#include "platform/AppDir.h"
#include "platform/AtomicFile.h"
#include "platform/DriveMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {

namespace {

const QString kStoreFolder = QStringLiteral("Zent_Beyannameler");

// Times are compared in whole seconds because the site gives no finer time and the stamp is
// written with zero nanoseconds.
qint64 seconds(const QDateTime& time) {
    return time.toSecsSinceEpoch();
}

// The name with the digits directly before its first "." removed, then Number (when above 0) there.
QString numbered(const QString& name, int number) {
    const qsizetype dot = name.indexOf(u'.');
    QString stem = dot < 0 ? name : name.left(dot);
    const QString rest = dot < 0 ? QString() : name.mid(dot);
    // Only digits at the end of the stem go: "A1-B12.PDF" with 3 becomes "A1-B3.PDF", and with 0
    // "A1-B.PDF".
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    return stem + (number > 0 ? QString::number(number) : QString()) + rest;
}

} // namespace

QDateTime UploadTime(const TDownLoadItem& Item) {
    static const QRegularExpression date(QStringLiteral("^\\s*(\\d{1,2})\\D(\\d{1,2})\\D(\\d{4})\\s*$"));
    const QRegularExpressionMatch d = date.match(Item.FileDate);
    const QTime time = QTime::fromString(Item.FileTime.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!d.hasMatch() || !time.isValid())
        return {};
    // The captures are day, month, year: "5.3.2024" gives QDate(2024, 3, 5), while "31.02.2024"
    // fits the pattern but is no valid day.
    const QDate day(d.captured(3).toInt(), d.captured(2).toInt(), d.captured(1).toInt());
    return day.isValid() ? QDateTime(day, time) : QDateTime();
}

QString DeclarationStoreRootFor(const std::string& NativeAppDir, const DriveMap& Map) {
    const std::string windows = Map.toWindows(NativeAppDir);
    std::string root;
    // Without a drive letter and colon in front, root stays empty and the program's own folder is
    // used below.
    if (windows.size() >= 2 && windows[1] == ':') {
        const auto folder = Map.folder(windows[0]);
        // The catch-all drive of the whole file system is no place the office writes to.
        if (folder && *folder != "/")
            root = *folder;
    }
    if (root.empty())
        root = NativeAppDir;
    return QDir(qstr(root)).filePath(kStoreFolder);
}

QString DeclarationStoreRoot() {
    return DeclarationStoreRootFor(AppDir(), DriveMap::active());
}

bool IsSafeNamePart(const QString& Part) {
    if (Part.isEmpty() || Part == u"." || Part == u"..")
        return false;
    for (const QChar c : Part)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

QString MakeStoreFolder(const QString& Root, const QString& UserCode, const QString& TaxNo, const QString& Year) {
    // Each part is checked by itself because they are joined with "/" next: a user code of ".."
    // would climb out of Root.
    if (Root.isEmpty() || !IsSafeNamePart(UserCode) || !IsSafeNamePart(TaxNo) || !IsSafeNamePart(Year))
        return {};
    const QString folder = QDir(Root).filePath(UserCode + u'/' + TaxNo + u'/' + Year);
    return QDir().mkpath(folder) && QFileInfo(folder).isDir() ? folder : QString();
}

QString MakeDocumentFileName(const QString& Root, const QString& UserCode, const TDownLoadItem& Item,
                             const QString& Kind, QString* FolderError) {
    // The last four characters are the year of the period's end, so "122023-112024" is filed under
    // 2024.
    const QString year = Item.FilePeriod.right(4);
    const QString name = Item.FileType + u'_' + Item.FileTaxNo + u'_' + Item.FilePeriod + u'-' + Kind + u".PDF";
    // The complete name is checked too, since FileType, the period's front and Kind are not
    // covered by the folder's checks.
    const QString folder = IsSafeNamePart(name) ? MakeStoreFolder(Root, UserCode, Item.FileTaxNo, year) : QString();
    if (folder.isEmpty()) {
        if (FolderError)
            *FolderError = QDir(Root).filePath(UserCode + u'/' + Item.FileTaxNo + u'/' + year);
        return {};
    }
    return QDir(folder).filePath(name);
}

bool StoredWithTime(const QString& Path, const QDateTime& Time) {
    const QFileInfo info(Path);
    return info.isFile() && Time.isValid() && seconds(info.lastModified()) == seconds(Time);
}

QString ResolveDocumentVersion(const QString& PlannedPath, const QDateTime& UploadTime) {
    const QFileInfo planned(PlannedPath);
    const QDir folder = planned.dir();
    const QString name = planned.fileName();
    const qsizetype dot = name.indexOf(u'.');
    const QString prefix = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);

    // The family: the plain name and its numbered versions.
    QList<TFileItem> list;
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        const QString candidate = info.fileName();
        // The length test keeps prefix and suffix from overlapping, so the middle cut out below
        // never has a negative length.
        if (candidate.size() < prefix.size() + suffix.size() || !candidate.startsWith(prefix, Qt::CaseInsensitive) ||
            !candidate.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        const QString middle = candidate.mid(prefix.size(), candidate.size() - prefix.size() - suffix.size());
        // An empty middle passes, which is how the plain, unnumbered name joins the family.
        if (!std::all_of(middle.begin(), middle.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        // Nothing has been renamed yet at this point, so a match leaves the family as it is.
        if (seconds(info.lastModified()) == seconds(UploadTime))
            return PlannedPath;
        list.append({false, candidate, {}, info.lastModified()});
    }
    list.append({true, name, {}, UploadTime});
    std::stable_sort(list.begin(), list.end(),
                     [](const TFileItem& a, const TFileItem& b) { return seconds(a.LastWriteDT) < seconds(b.LastWriteDT); });
    QString result;
    for (int i = 0; i < list.size(); ++i) {
        // The position is the version: with "X-B.PDF" from 10:00, "X-B1.PDF" from 12:00 and a new
        // document from 11:00, the new one gets "X-B1.PDF" and the 12:00 file moves to "X-B2.PDF".
        list[i].NewFileName = numbered(list[i].OldFileName, i);
        if (list[i].CurrentFile)
            result = folder.filePath(list[i].NewFileName);
    }
    // Going from the end frees each higher number before the next file needs it; QFile::rename
    // does not overwrite, so the other direction would fail on a name still taken.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        const TFileItem& item = list[i];
        if (!item.CurrentFile && item.OldFileName != item.NewFileName)
            QFile::rename(folder.filePath(item.OldFileName), folder.filePath(item.NewFileName));
    }
    // A stored document still holding the new one's name would be replaced by it: never.
    return QFileInfo::exists(result) ? QString() : result;
}

bool WriteDocumentAtomically(const QString& Path, const QByteArray& Bytes, const QDateTime& LastWrite) {
    const QFileInfo target(Path);
    // The side file lies in the target's folder because rename works only within one file system.
    const SideFile side = createSideFile(str(target.dir().filePath(u'.' + target.fileName() + u'.')), ".part");
    if (side.fd < 0)
        return false;
    bool ok = true;
    qsizetype written = 0;
    while (ok && written < Bytes.size()) {
        const ssize_t n = ::write(side.fd, Bytes.constData() + written, static_cast<size_t>(Bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A short write just advances the offset; an error or zero bytes ends the loop as a
        // failure.
        ok = n > 0;
        if (ok)
            written += n;
    }
    // Flushed before the rename, so a crash cannot leave the final name on contents that never
    // reached the disk.
    ok = ok && ::fchmod(side.fd, modeUnderUmask(0666)) == 0 && ::fsync(side.fd) == 0;
    if (ok && LastWrite.isValid()) {
        // The time is the record of the document's upload: set before the name appears.
        const struct timespec times[2] = {{static_cast<time_t>(seconds(LastWrite)), 0},
                                          {static_cast<time_t>(seconds(LastWrite)), 0}};
        ok = ::futimens(side.fd, times) == 0;
    }
    // close stands first so that it runs even after a failure, and its own error counts as well.
    ok = ::close(side.fd) == 0 && ok;
    if (ok)
        ok = ::rename(side.path.c_str(), str(Path).c_str()) == 0;
    if (!ok)
        ::unlink(side.path.c_str());
    return ok;
}

} // namespace telvaran
