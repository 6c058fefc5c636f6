/*
 * Walks the declaration store folder by folder and hands each file that fits the filter to the
 * caller as a row. ReadDeclarationStore opens the root and starts a Walker, which goes down into
 * subfolders by itself. Each regular file passes ParseStoredFileName, then a read of its write
 * time, then AcceptsStoredFile, so names of another form cost no file access. The caller's Pump
 * and Row callbacks can stop the walk, and their false travels up through all open folders.
 * Entries that cannot be read are skipped without a report.
 */
#include "declarations/DeclarationStoreReader.h"

#include <QFile>
#include <QStringBuilder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace telvaran {

namespace {

// Positions in the text after the number: "mmyyyy-mmyyyy-" is 14 characters.
constexpr qsizetype kPeriodLength = 14;

// The caller must make sure that the range lies within the text. QChar::isDigit also accepts
// digits of other scripts, so the second test keeps only 0 to 9.
bool digitsAt(QStringView Text, qsizetype From, qsizetype Count) {
    for (qsizetype i = From; i < From + Count; ++i)
        if (!Text.at(i).isDigit() || Text.at(i).unicode() > u'9')
            return false;
    return true;
}

// The local time of the last write, with the offset the C library's local time gives: the same
// moment, day and shown time as a local-time value, without Qt reading the zone again for every file
// of the store (a tenth of the walk's work). The walk reads the zone once at its start.
QDateTime lastWriteTime(const struct stat& Info) {
    const time_t seconds = Info.st_mtim.tv_sec;
    // Whole milliseconds: 5 s and 250,000,000 ns give 5250.
    const qint64 ms = qint64(seconds) * 1000 + Info.st_mtim.tv_nsec / 1000000;
    struct tm local {};
    // localtime_r fails when the year does not fit; Qt then works out the local time itself.
    if (!localtime_r(&seconds, &local))
        return QDateTime::fromMSecsSinceEpoch(ms);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, int(local.tm_gmtoff));
}

class Walker {
public:
    // Only references are kept, so the filter and the callbacks must outlive the walker.
    Walker(const TStoreFilter& Filter, const TStoreWalk& Walk) : fFilter(Filter), fWalk(Walk) {}

    // False when the caller stopped the walk.
    bool folder(int Fd, const QString& Path) {
        // Takes over the descriptor: closedir releases it later, but when fdopendir fails it is
        // still ours and is closed here. An unreadable folder does not stop the walk.
        DIR* dir = fdopendir(Fd);
        if (!dir) {
            ::close(Fd);
            return true;
        }
        bool going = true;
        while (going) {
            const dirent* entry = readdir(dir);
            if (!entry)
                break;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            // Asked before each entry, so the caller can also stop in a folder without matching
            // files.
            if (fWalk.Pump && !fWalk.Pump()) {
                going = false;
                break;
            }
            going = this->entry(dirfd(dir), *entry, Path);
        }
        closedir(dir);
        return going;
    }

private:
    bool entry(int DirFd, const dirent& Entry, const QString& Path) {
        unsigned char type = Entry.d_type;
        struct stat info {};
        bool haveInfo = false;
        // Some file systems give no type in the directory entry, so it is read from the file
        // itself. DT_LNK stands here for whatever is neither folder nor regular file, all of which
        // is skipped below.
        if (type == DT_UNKNOWN) {
            if (fstatat(DirFd, Entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                return true;
            haveInfo = true;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
        }
        // Qt takes file names as UTF-8 on this system; decoding directly skips the converter's lookup.
        const QString name = QString::fromUtf8(Entry.d_name, qsizetype(std::strlen(Entry.d_name)));
        if (type == DT_DIR) {
            // Opened relative to the parent's descriptor. O_NOFOLLOW refuses a link even if it
            // took the folder's place after the type was read, which keeps the walk inside the
            // store.
            const int fd = openat(DirFd, Entry.d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return true;
            return folder(fd, Path % u'/' % name);
        }
        if (type != DT_REG)
            return true;
        const std::optional<TStoredFileName> parsed = ParseStoredFileName(name);
        if (!parsed)
            return true;
        // Left until the name has been parsed, and skipped when the unknown type already required
        // it.
        if (!haveInfo && fstatat(DirFd, Entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return true;
        const QDateTime written = lastWriteTime(info);
        if (!AcceptsStoredFile(fFilter, *parsed, written))
            return true;
        TSenderFile row;
        row.Beyanname = parsed->Code;
        row.VergiNo = parsed->Number;
        row.Donem = parsed->Donem;
        row.YuklemeTarihi = written;
        row.Tur = parsed->Kind;
        row.DosyaAdi = Path % u'/' % name;
        // Without a Row callback the walk simply goes on.
        return !fWalk.Row || fWalk.Row(std::move(row));
    }

    const TStoreFilter& fFilter;
    const TStoreWalk& fWalk;
};

} // namespace

// Parts are cut as views and only the kept texts are made: the search takes apart every file name
// of the store.
std::optional<TStoredFileName> ParseStoredFileName(const QString& FileName) {
    const QStringView name(FileName);
    const qsizetype first = name.indexOf(u'_');
    if (first <= 0)
        return std::nullopt;
    const qsizetype second = name.indexOf(u'_', first + 1);
    // Covers both a missing second underscore (-1) and an empty number between the two.
    if (second <= first + 1)
        return std::nullopt;
    const QStringView rest = name.sliced(second + 1);
    // mmyyyy-mmyyyy- then the kind.
    if (rest.size() <= kPeriodLength || !digitsAt(rest, 0, 6) || rest.at(6) != u'-' || !digitsAt(rest, 7, 6) ||
        rest.at(13) != u'-')
        return std::nullopt;
    const QStringView tail = rest.sliced(kPeriodLength);
    const qsizetype dot = tail.indexOf(u'.');
    const QStringView kind = dot < 0 ? tail : tail.first(dot);
    if (kind.isEmpty())
        return std::nullopt;
    TStoredFileName parsed;
    parsed.Code = name.first(first).toString();
    parsed.Number = name.sliced(first + 1, second - first - 1).toString();
    // Puts the year before the month, so that plain text comparison follows the calendar:
    // "012024-032024-" gives "202401" and "202403", and Donem "2024/01-2024/03".
    const QChar start[] = {rest[2], rest[3], rest[4], rest[5], rest[0], rest[1]};
    const QChar end[] = {rest[9], rest[10], rest[11], rest[12], rest[7], rest[8]};
    parsed.PeriodStart = QString(start, 6);
    parsed.PeriodEnd = QString(end, 6);
    const QChar donem[] = {start[0], start[1], start[2], start[3], u'/', start[4], start[5], u'-',
                           end[0],   end[1],   end[2],   end[3],   u'/', end[4],   end[5]};
    parsed.Donem = QString(donem, 15);
    // Longer kinds are shortened to two letters, so "BYN" becomes "BD"; a kind of one or two
    // characters stays as it is.
    if (kind.size() > 2 && (kind.startsWith(u'B') || kind.startsWith(u'T')))
        parsed.Kind = kind.first(1) % u'D';
    else
        parsed.Kind = kind.toString();
    return parsed;
}

bool AcceptsStoredFile(const TStoreFilter& Filter, const TStoredFileName& Name, const QDateTime& LastWrite) {
    if (!Filter.Code.isEmpty() && Name.Code != Filter.Code)
        return false;
    if (!Filter.IdentityNo.isEmpty() && Name.Number != Filter.IdentityNo)
        return false;
    if (!Filter.TaxNo.isEmpty() && Name.Number != Filter.TaxNo)
        return false;
    // The day is worked out only when a limit is set. Both limit days are themselves included.
    if (Filter.UploadFrom || Filter.UploadTo) {
        const QDate day = LastWrite.date();
        if (Filter.UploadFrom && day < *Filter.UploadFrom)
            return false;
        if (Filter.UploadTo && day > *Filter.UploadTo)
            return false;
    }
    // The whole period must lie within the limits, which have to be in the yyyymm form of the
    // parsed name. With 202401 to 202403, a period of 202403 to 202404 is refused.
    if (!Filter.PeriodFrom.isEmpty() && Name.PeriodStart < Filter.PeriodFrom)
        return false;
    if (!Filter.PeriodTo.isEmpty() && Name.PeriodEnd > Filter.PeriodTo)
        return false;
    // Each choice excludes the other's first letter, so a kind that begins with neither B nor T
    // passes both.
    switch (Filter.Kind) {
    case TStoreFilter::Kinds::Declarations:
        return !Name.Kind.startsWith(u'T');
    case TStoreFilter::Kinds::Accruals:
        return !Name.Kind.startsWith(u'B');
    case TStoreFilter::Kinds::All:
        break;
    }
    return true;
}

bool ReadDeclarationStore(const QString& Folder, const TStoreFilter& Filter, const TStoreWalk& Walk) {
    // localtime_r need not read the zone setting itself, so this must come before the walk.
    tzset(); // the upload times' zone as it is now
    const int fd = open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A store that cannot be opened counts as an empty one: true means "not stopped", not that
    // rows were found.
    if (fd < 0)
        return true;
    Walker walker(Filter, Walk);
    return walker.folder(fd, Folder);
}

} // namespace telvaran
