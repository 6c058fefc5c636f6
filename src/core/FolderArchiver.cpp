#include "core/FolderArchiver.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace fs = std::filesystem;

namespace telvaran {
namespace {

// Info-ZIP's extended timestamp: flags (bit 0: modification time follows), then the time as a
// little-endian signed 32-bit count of seconds since 1970, UTC.
constexpr zip_uint16_t kExtendedTimestamp = 0x5455;
constexpr zip_uint16_t kBothHeaders = ZIP_FL_LOCAL | ZIP_FL_CENTRAL;
// zlib's usual default. libzip's own default (flags 0) is level 9 here: about twice the time for
// well under 1 % smaller archives.
constexpr zip_uint32_t kDeflateLevel = 6;

// What the archive holds for a name: its time and whether that time is exact.
struct ArchivedTime {
    time_t time = 0;
    bool exact = false;
};

std::optional<ArchivedTime> archivedTime(zip_t* za, zip_uint64_t index) {
    for (zip_flags_t where : {zip_flags_t(ZIP_FL_CENTRAL), zip_flags_t(ZIP_FL_LOCAL)}) {
        zip_uint16_t length = 0;
        const zip_uint8_t* data =
            zip_file_extra_field_get_by_id(za, index, kExtendedTimestamp, 0, &length, where);
        if (data && length >= 5 && (data[0] & 1)) {
            const std::uint32_t raw = std::uint32_t(data[1]) | std::uint32_t(data[2]) << 8 |
                                      std::uint32_t(data[3]) << 16 | std::uint32_t(data[4]) << 24;
            return ArchivedTime{time_t(std::int32_t(raw)), true};
        }
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME))
        return ArchivedTime{st.mtime, false};
    return std::nullopt;
}

// The DOS time floors to even seconds, so an odd-second file would look newer on every run.
bool newerOnDisk(time_t diskTime, const std::optional<ArchivedTime>& archived) {
    if (!archived)
        return true;
    if (archived->exact)
        return diskTime > archived->time;
    return (diskTime & ~time_t(1)) > archived->time;
}

void setEntryTime(zip_t* za, zip_uint64_t index, time_t time) {
    zip_file_set_mtime(za, index, time, 0);
    const time_t clamped = std::clamp<time_t>(time, INT32_MIN, INT32_MAX);
    const auto raw = std::uint32_t(std::int32_t(clamped));
    const zip_uint8_t field[5] = {1, zip_uint8_t(raw), zip_uint8_t(raw >> 8), zip_uint8_t(raw >> 16),
                                  zip_uint8_t(raw >> 24)};
    // A replaced entry keeps the old entry's extra fields; a second field would hide the new time.
    zip_file_extra_field_delete_by_id(za, index, kExtendedTimestamp, ZIP_EXTRA_FIELD_ALL, kBothHeaders);
    zip_file_extra_field_set(za, index, kExtendedTimestamp, ZIP_EXTRA_FIELD_NEW, field, sizeof field,
                             kBothHeaders);
}

// The file as the walk finds it, opened never through a link; nullopt when it cannot be read or is no
// longer a regular file. O_NONBLOCK: never hang on a special file that slipped in.
std::optional<struct stat> readableFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? std::optional<struct stat>(st) : std::nullopt;
}

// Where an open descriptor really leads, as the kernel resolved it.
std::string openedPath(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX + 1];
    const ssize_t n = ::readlink(link, target, PATH_MAX);
    return n > 0 ? std::string(target, std::size_t(n)) : std::string();
}

// The data of one walked file, read when the archive is written. The walk checked the path, but libzip
// reads it only at the end; in a folder others can write, the name may lead elsewhere by then (the file
// made a link, a folder on the way made a link). So it is reopened without following a link and must still
// be a regular file at the very path the walk took (which holds no link), else the archive fails rather
// than hold data from outside the tree.
struct WalkedFile {
    std::string path; // canonical
    std::string name;
    struct stat seen {};
    std::string* changed; // receives the entry name when the path no longer leads to a file of the tree
    int fd = -1;
    zip_error_t error{};
};

zip_int64_t walkedFileCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* file = static_cast<WalkedFile*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN: {
        const int fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) {
            const int cause = errno;
            if (cause == ELOOP)
                *file->changed = file->name;
            zip_error_set(&file->error, ZIP_ER_OPEN, cause);
            return -1;
        }
        struct stat now {};
        if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || openedPath(fd) != file->path) {
            ::close(fd);
            *file->changed = file->name;
            zip_error_set(&file->error, ZIP_ER_OPEN, ESTALE);
            return -1;
        }
        file->fd = fd;
        return 0;
    }
    case ZIP_SOURCE_READ:
        for (;;) {
            const ssize_t n = ::read(file->fd, data, length);
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                zip_error_set(&file->error, ZIP_ER_READ, errno);
                return -1;
            }
        }
    case ZIP_SOURCE_CLOSE:
        if (file->fd >= 0)
            ::close(file->fd);
        file->fd = -1;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &file->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = zip_uint64_t(file->seen.st_size);
        st->mtime = file->seen.st_mtime;
        return sizeof(*st);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        // What libzip's own file source records: Unix host, the mode, and the DOS read-only bit.
        auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &file->error);
        if (!attributes)
            return -1;
        attributes->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        attributes->host_system = ZIP_OPSYS_UNIX;
        attributes->external_file_attributes =
            zip_uint32_t(file->seen.st_mode) << 16 | ((file->seen.st_mode & S_IWUSR) ? 0 : 1);
        return sizeof(*attributes);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file->error, data, length);
    case ZIP_SOURCE_FREE:
        if (file->fd >= 0)
            ::close(file->fd);
        zip_error_fini(&file->error);
        delete file;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        zip_error_set(&file->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

zip_source_t* walkedFileSource(const fs::path& file, const std::string& name, const struct stat& seen,
                               std::string* changed, zip_error_t* error) {
    auto* state = new WalkedFile{file.string(), name, seen, changed};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function_create(walkedFileCallback, state, error);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

bool inside(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p)
            return false;
    return true;
}

// libzip writes the new archive into "<archive>.XXXXXX" beside it (six of 0-9 and a-z) and renames
// that over the archive at the end, so a backup killed meanwhile leaves the file behind.
bool isLeftoverName(const std::string& name, const std::string& archiveName) {
    constexpr std::size_t kRandom = 6;
    if (name.size() != archiveName.size() + 1 + kRandom || name.compare(0, archiveName.size(), archiveName) != 0 ||
        name[archiveName.size()] != '.')
        return false;
    return std::all_of(name.end() - kRandom, name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Held by every run for its whole time on the archive folder, so one run never takes the file
// another is writing for a leftover. A run that finds it taken leaves the folder as it is.
class ArchiveFolderLock {
public:
    explicit ArchiveFolderLock(const fs::path& folder)
        : fFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        fHeld = fFd >= 0 && ::flock(fFd, LOCK_EX | LOCK_NB) == 0;
    }
    ~ArchiveFolderLock() {
        if (fFd >= 0)
            ::close(fFd);
    }
    ArchiveFolderLock(const ArchiveFolderLock&) = delete;
    ArchiveFolderLock& operator=(const ArchiveFolderLock&) = delete;
    bool held() const { return fHeld; }

private:
    int fFd;
    bool fHeld = false;
};

// Removes the temporary files earlier runs on this archive left; what cannot go stays.
void removeLeftovers(const fs::path& archive) {
    const fs::path folder = archive.has_parent_path() ? archive.parent_path() : fs::path(".");
    const std::string archiveName = archive.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (isLeftoverName(it->path().filename().string(), archiveName) && it->is_regular_file(typeError) &&
            !it->is_symlink(typeError))
            fs::remove(it->path(), typeError);
    }
}

class Archiver {
public:
    Archiver(zip_t* za, fs::path root, fs::path archive, const FolderArchiveOptions& options,
             FolderArchiveResult& result)
        : fZa(za), fRoot(std::move(root)), fArchive(std::move(archive)),
          fArchiveInside(inside(fRoot, fArchive)), fOptions(options), fResult(result) {}

    // False on a failure or a cancel; the result says which.
    bool addFolder(const fs::path& folder, const std::string& prefix) {
        if (cancelled())
            return false;
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        if (ec) {
            // An unreadable subfolder is listed like an unreadable file; without the top folder
            // there is nothing to back up.
            if (prefix.empty())
                return fail(QStringLiteral("%1: %2").arg(QString::fromStdString(folder.string()),
                                                         QString::fromStdString(ec.message())));
            skip(prefix);
            return true;
        }
        std::sort(
            entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });

        for (const fs::directory_entry& entry : entries) {
            const std::string name = prefix + entry.path().filename().string();
            if (!SafeEntryName(QString::fromStdString(name))) {
                skip(name);
                continue;
            }
            const fs::file_status own = entry.symlink_status(ec);
            if (fs::is_symlink(own)) {
                if (!addLink(entry.path(), name))
                    return false;
            } else if (fs::is_directory(own)) {
                if (!addDirectory(entry.path(), name + '/') || !addFolder(entry.path(), name + '/'))
                    return false;
            } else if (fs::is_regular_file(own)) {
                if (!addFile(entry.path(), name))
                    return false;
            }
            // Pipes, sockets and devices hold no data worth keeping, and reading a pipe could block.
        }
        return true;
    }

    bool cancelled() {
        if (fResult.cancelled)
            return true;
        bool stop = false;
        try {
            stop = fOptions.cancelled && fOptions.cancelled();
        } catch (...) {
            stop = true;
        }
        if (stop) {
            fResult.cancelled = true;
            fResult.message = QStringLiteral("cancelled");
        }
        return stop;
    }

    bool fail(const QString& message) {
        fResult.message = message;
        return false;
    }

    // The entry whose path no longer led to its file when the archive was written; empty when none.
    const std::string& changedFile() const { return fChangedFile; }

private:
    void skip(const std::string& name) { fResult.skipped << QString::fromStdString(name); }

    bool addLink(const fs::path& link, const std::string& name) {
        std::error_code ec;
        const fs::path target = fs::canonical(link, ec);
        if (ec || !inside(fRoot, target)) {
            skip(name);
            return true;
        }
        // Folders inside the tree are archived under their real path; following links to them
        // could only repeat them or loop.
        if (fs::is_directory(target, ec))
            return true;
        if (!fs::is_regular_file(target, ec)) {
            skip(name);
            return true;
        }
        if (isArchiveItself(target))
            return true;
        // Read through the resolved path, which holds no link the archive would have to follow later.
        return addFile(target, name);
    }

    bool addDirectory(const fs::path& folder, const std::string& name) {
        if (zip_name_locate(fZa, name.c_str(), 0) >= 0)
            return true;
        const zip_int64_t index = zip_dir_add(fZa, name.c_str(), ZIP_FL_ENC_UTF_8);
        if (index < 0)
            return fail(libzipError(name));
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) {
            zip_file_set_mtime(fZa, zip_uint64_t(index), st.st_mtime, 0);
            // libzip gives folders rwxrwxrwx; keep the folder's own mode (and the DOS folder bit).
            const zip_uint32_t mode = S_IFDIR | (st.st_mode & 07777);
            zip_file_set_external_attributes(fZa, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16 | 0x10);
        }
        return true;
    }

    bool addFile(const fs::path& file, const std::string& name) {
        if (isArchiveItself(file))
            return true;
        const std::optional<struct stat> seen = readableFile(file);
        if (!seen) {
            skip(name);
            return true;
        }
        const struct stat& st = *seen;
        const zip_int64_t existing = zip_name_locate(fZa, name.c_str(), 0);
        if (existing >= 0 && !newerOnDisk(st.st_mtime, archivedTime(fZa, zip_uint64_t(existing)))) {
            ++fResult.unchanged;
            return true;
        }
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = walkedFileSource(file, name, st, &fChangedFile, &error);
        if (!source) {
            const QString message = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            return fail(QStringLiteral("%1: %2").arg(QString::fromStdString(name), message));
        }
        zip_error_fini(&error);
        const zip_int64_t index =
            zip_file_add(fZa, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return fail(libzipError(name));
        }
        const bool stored = StoredExtension(QString::fromStdString(name));
        if (zip_set_file_compression(fZa, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     kDeflateLevel) != 0)
            return fail(libzipError(name));
        setEntryTime(fZa, zip_uint64_t(index), st.st_mtime);
        ++(existing >= 0 ? fResult.replaced : fResult.added);
        return true;
    }

    // The archive and the temporary file libzip writes beside it ("<archive>.XXXXXX").
    // Paths of the walk are canonical already: the root is, and folder links are not followed.
    bool isArchiveItself(const fs::path& file) const {
        if (!fArchiveInside)
            return false;
        const std::string path = file.string();
        const std::string archive = fArchive.string();
        return path == archive ||
               (path.size() > archive.size() && path.compare(0, archive.size(), archive) == 0 &&
                path[archive.size()] == '.');
    }

    QString libzipError(const std::string& name) const {
        return QStringLiteral("%1: %2").arg(QString::fromStdString(name),
                                            QString::fromUtf8(zip_strerror(fZa)));
    }

    zip_t* fZa;
    fs::path fRoot;
    fs::path fArchive;
    bool fArchiveInside;
    const FolderArchiveOptions& fOptions;
    FolderArchiveResult& fResult;
    std::string fChangedFile;
};

// Callbacks from inside zip_close, on the archiving thread.
struct CloseState {
    Archiver* archiver;
    const FolderArchiveOptions* options;
    int lastPercent = -1;

    void report(int percent) {
        percent = std::clamp(percent, 0, 100);
        if (percent <= lastPercent || !options->progress)
            return;
        lastPercent = percent;
        try {
            options->progress(percent);
        } catch (...) {
            // A progress display must not break the archive.
        }
    }
};

void closeProgress(zip_t*, double done, void* state) {
    static_cast<CloseState*>(state)->report(int(done * 100.0));
}

int closeCancel(zip_t*, void* state) {
    return static_cast<CloseState*>(state)->archiver->cancelled() ? 1 : 0;
}

FolderArchiveResult archive(const QString& archivePath, const QString& sourceFolder,
                            const FolderArchiveOptions& options) {
    FolderArchiveResult result;
    std::error_code ec;
    const fs::path root = fs::canonical(sourceFolder.toStdString(), ec);
    if (ec || !fs::is_directory(root)) {
        result.message = QStringLiteral("%1: %2").arg(
            sourceFolder, QString::fromStdString(ec ? ec.message() : "not a folder"));
        return result;
    }
    const fs::path archiveFile = fs::weakly_canonical(archivePath.toStdString(), ec);
    const fs::path archiveGiven(archivePath.toStdString());
    const ArchiveFolderLock folderLock(archiveGiven.has_parent_path() ? archiveGiven.parent_path() : fs::path("."));
    if (folderLock.held())
        removeLeftovers(archiveGiven);

    int openError = 0;
    zip_t* za = zip_open(archivePath.toStdString().c_str(), ZIP_CREATE, &openError);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        result.message =
            QStringLiteral("%1: %2").arg(archivePath, QString::fromUtf8(zip_error_strerror(&error)));
        zip_error_fini(&error);
        return result;
    }

    Archiver archiver(za, root, archiveFile, options, result);
    CloseState state{&archiver, &options};
    state.report(0);
    if (!archiver.addFolder(root, std::string())) {
        // Nothing has touched the file yet: the old archive stays as it was.
        zip_discard(za);
        return result;
    }
    zip_register_progress_callback_with_state(za, 0.01, closeProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(za, closeCancel, nullptr, &state);
    // All reading and compressing happens here, into a temporary file renamed over the archive.
    if (zip_close(za) != 0) {
        if (!archiver.changedFile().empty())
            result.message = QStringLiteral("%1: made a link or moved during the backup")
                                 .arg(QString::fromStdString(archiver.changedFile()));
        else if (!result.cancelled)
            result.message = QStringLiteral("%1: %2").arg(archivePath, QString::fromUtf8(zip_strerror(za)));
        zip_discard(za);
        return result;
    }
    // libzip renames its finished temporary file over the archive without flushing it first: a backup
    // reported done must survive a power cut. (An archive left without entries is no file at all.)
    const std::string written = archivePath.toStdString();
    if (fs::exists(written, ec) && !syncFileToDisk(written)) {
        result.message = QStringLiteral("%1: %2").arg(archivePath, QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    state.report(100);
    result.ok = true;
    return result;
}

} // namespace

FolderArchiveResult ArchiveFolder(const QString& ArchivePath, const QString& SourceFolder,
                                  const FolderArchiveOptions& Options) {
    try {
        return archive(ArchivePath, SourceFolder, Options);
    } catch (const std::exception& e) {
        FolderArchiveResult result;
        result.message = QString::fromUtf8(e.what());
        return result;
    }
}

bool StoredExtension(const QString& FileName) {
    static const QStringList packed = {
        QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("z"),   QStringLiteral("zip"),
        QStringLiteral("zoo"), QStringLiteral("arc"), QStringLiteral("lzh"), QStringLiteral("arj"),
        QStringLiteral("taz"), QStringLiteral("tgz"), QStringLiteral("lha"), QStringLiteral("rar"),
        QStringLiteral("ace"), QStringLiteral("cab"), QStringLiteral("gz"),  QStringLiteral("gzip"),
        QStringLiteral("jar"), QStringLiteral("exe"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("7z"),  QStringLiteral("mp3"), QStringLiteral("wmv"), QStringLiteral("wma"),
        QStringLiteral("dvr"), QStringLiteral("avi")};
    const qsizetype slash = FileName.lastIndexOf(u'/');
    const qsizetype dot = FileName.lastIndexOf(u'.');
    if (dot < 0 || dot < slash)
        return false;
    return packed.contains(FileName.mid(dot + 1), Qt::CaseInsensitive);
}

bool SafeEntryName(const QString& Name) {
    if (Name.isEmpty())
        return false;
    QString name = Name;
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/'))
        return false;
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        return false;
    for (const QString& part : name.split(u'/'))
        if (part == QStringLiteral(".."))
            return false;
    return true;
}

} // namespace telvaran
