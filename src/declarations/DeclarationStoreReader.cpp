#include "declarations/DeclarationStoreReader.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace telvaran {

namespace {

// Positions in the text after the number: "mmyyyy-mmyyyy-" is 14 characters.
constexpr qsizetype kPeriodLength = 14;

bool digitsAt(const QString& Text, qsizetype From, qsizetype Count) {
    for (qsizetype i = From; i < From + Count; ++i)
        if (!Text.at(i).isDigit() || Text.at(i).unicode() > u'9')
            return false;
    return true;
}

QDateTime lastWriteTime(const struct stat& Info) {
    return QDateTime::fromMSecsSinceEpoch(qint64(Info.st_mtim.tv_sec) * 1000 + Info.st_mtim.tv_nsec / 1000000);
}

class Walker {
public:
    Walker(const TStoreFilter& Filter, const TStoreWalk& Walk) : fFilter(Filter), fWalk(Walk) {}

    // False when the caller stopped the walk.
    bool folder(int Fd, const QString& Path) {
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
        if (type == DT_UNKNOWN) {
            if (fstatat(DirFd, Entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                return true;
            haveInfo = true;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
        }
        const QString name = QFile::decodeName(Entry.d_name);
        if (type == DT_DIR) {
            const int fd = openat(DirFd, Entry.d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return true;
            return folder(fd, Path + u'/' + name);
        }
        if (type != DT_REG)
            return true;
        const std::optional<TStoredFileName> parsed = ParseStoredFileName(name);
        if (!parsed)
            return true;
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
        row.DosyaAdi = Path + u'/' + name;
        return !fWalk.Row || fWalk.Row(std::move(row));
    }

    const TStoreFilter& fFilter;
    const TStoreWalk& fWalk;
};

} // namespace

std::optional<TStoredFileName> ParseStoredFileName(const QString& FileName) {
    const qsizetype first = FileName.indexOf(u'_');
    if (first <= 0)
        return std::nullopt;
    const qsizetype second = FileName.indexOf(u'_', first + 1);
    if (second <= first + 1)
        return std::nullopt;
    const QString rest = FileName.mid(second + 1);
    // mmyyyy-mmyyyy- then the kind.
    if (rest.size() <= kPeriodLength || !digitsAt(rest, 0, 6) || rest.at(6) != u'-' || !digitsAt(rest, 7, 6) ||
        rest.at(13) != u'-')
        return std::nullopt;
    TStoredFileName name;
    name.Code = FileName.left(first);
    name.Number = FileName.mid(first + 1, second - first - 1);
    name.PeriodStart = rest.mid(2, 4) + rest.mid(0, 2);
    name.PeriodEnd = rest.mid(9, 4) + rest.mid(7, 2);
    name.Donem = name.PeriodStart.left(4) + u'/' + name.PeriodStart.mid(4) + u'-' + name.PeriodEnd.left(4) + u'/' +
                 name.PeriodEnd.mid(4);
    const QString tail = rest.mid(kPeriodLength);
    const qsizetype dot = tail.indexOf(u'.');
    name.Kind = dot < 0 ? tail : tail.left(dot);
    if (name.Kind.isEmpty())
        return std::nullopt;
    if (name.Kind.size() > 2 && (name.Kind.startsWith(u'B') || name.Kind.startsWith(u'T')))
        name.Kind = name.Kind.left(1) + u'D';
    return name;
}

bool AcceptsStoredFile(const TStoreFilter& Filter, const TStoredFileName& Name, const QDateTime& LastWrite) {
    if (!Filter.Code.isEmpty() && Name.Code != Filter.Code)
        return false;
    if (!Filter.IdentityNo.isEmpty() && Name.Number != Filter.IdentityNo)
        return false;
    if (!Filter.TaxNo.isEmpty() && Name.Number != Filter.TaxNo)
        return false;
    if (Filter.UploadFrom || Filter.UploadTo) {
        const QDate day = LastWrite.date();
        if (Filter.UploadFrom && day < *Filter.UploadFrom)
            return false;
        if (Filter.UploadTo && day > *Filter.UploadTo)
            return false;
    }
    if (!Filter.PeriodFrom.isEmpty() && Name.PeriodStart < Filter.PeriodFrom)
        return false;
    if (!Filter.PeriodTo.isEmpty() && Name.PeriodEnd > Filter.PeriodTo)
        return false;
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
    const int fd = open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    Walker walker(Filter, Walk);
    return walker.folder(fd, Folder);
}

} // namespace telvaran
