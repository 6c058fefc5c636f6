#include "vendorlink/UpdateUnpack.h"

#include "vendorlink/UpdateReplace.h"

#include "platform/AtomicFile.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zip.h>

namespace telvaran {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kUnixHost = 3;

struct Entry {
    zip_uint64_t Index = 0;
    std::string Name;
    bool Folder = false;
    zip_uint64_t Size = 0;
    time_t Time = 0;
    mode_t Mode = 0; // permission bits the archive records for Unix; 0 when it records none
};

// Permission bits only: a package never makes a file set-user-id, set-group-id or sticky.
constexpr mode_t kPermissionBits = 0777;

bool IsLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t host = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &host, &attributes) != 0)
        return false;
    return host == kUnixHost && S_ISLNK(attributes >> 16);
}

mode_t RecordedMode(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t host = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &host, &attributes) != 0 || host != kUnixHost)
        return 0;
    return static_cast<mode_t>(attributes >> 16) & kPermissionBits;
}

// The mode of the file an entry replaces, when it is a regular file: programs and scripts keep
// their execute bit.
std::optional<mode_t> ReplacedMode(const fs::path& out) {
    struct stat existing {};
    if (lstat(out.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode))
        return std::nullopt;
    return existing.st_mode & kPermissionBits;
}

// The entry's path must stay inside the target after links already in the target are followed.
bool StaysInside(const fs::path& root, const fs::path& out) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(out, error);
    if (error)
        return false;
    auto r = root.begin();
    auto o = resolved.begin();
    for (; r != root.end(); ++r, ++o)
        if (o == resolved.end() || *r != *o)
            return false;
    return true;
}

bool ExtractFile(zip_t* archive, const Entry& entry, const fs::path& out, zip_uint64_t& done,
                 zip_uint64_t total, const std::function<void(const std::string&, int)>& progress,
                 std::string& error, bool& tooLarge) {
    zip_file_t* source = zip_fopen_index(archive, entry.Index, 0);
    if (!source) {
        error = entry.Name + ": " + zip_strerror(archive);
        return false;
    }
    // Into a side file first: a damaged entry must not destroy the file it would replace. The side file is
    // new, private and randomly named, so nothing planted in the (shared) target folder is written through.
    const SideFile side = createSideFile((out.parent_path() / ("." + out.filename().string() + ".")).string(),
                                         ".part");
    const fs::path part = side.path;
    std::error_code ignored;
    std::FILE* file = side.fd >= 0 ? fdopen(side.fd, "wb") : nullptr;
    if (side.fd >= 0 && !file)
        close(side.fd);
    bool ok = file != nullptr;
    char buffer[64 * 1024];
    zip_uint64_t written = 0;
    while (ok) {
        const zip_int64_t got = zip_fread(source, buffer, sizeof buffer);
        if (got < 0) {
            ok = false; // also a checksum mismatch at the end
            break;
        }
        if (got == 0)
            break;
        // The bounds were checked against the recorded sizes: an entry may not grow past its own.
        written += static_cast<zip_uint64_t>(got);
        if (written > entry.Size) {
            tooLarge = true;
            ok = false;
            break;
        }
        ok = std::fwrite(buffer, 1, static_cast<size_t>(got), file) == static_cast<size_t>(got);
        done += static_cast<zip_uint64_t>(got);
        if (progress)
            progress(entry.Name, total ? static_cast<int>(done * 100 / total) : 100);
    }
    zip_fclose(source);
    // A replaced file keeps its mode (taken before the old file is freed: freeing makes it writable); a new
    // one gets the archive's mode through the umask, as any file the user unpacks.
    const auto kept = ReplacedMode(out);
    const mode_t mode = kept ? *kept : static_cast<mode_t>(modeUnderUmask(entry.Mode ? entry.Mode : 0666));
    if (ok && fchmod(fileno(file), mode) != 0)
        ok = false;
    if (file && std::fclose(file) != 0)
        ok = false;
    if (ok && !FreeFileName(out))
        ok = false;
    if (ok) {
        fs::rename(part, out, ignored);
        ok = !ignored;
    }
    if (!ok) {
        fs::remove(part, ignored);
        error = entry.Name + ": cannot be written";
        return false;
    }
    struct utimbuf times {
        entry.Time, entry.Time
    };
    utime(out.c_str(), &times);
    return true;
}

} // namespace

bool SafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    std::string part;
    for (size_t i = 0; i <= name.size(); ++i) {
        const char c = i < name.size() ? name[i] : '/';
        if (c == '/' || c == '\\') {
            if (part == "..")
                return false;
            part.clear();
        } else {
            part += c;
        }
    }
    return true;
}

UnpackResult UnpackPackage(const std::string& zipFile, const std::string& targetFolder,
                           const std::function<void(const std::string&, int)>& progress,
                           const UnpackLimits& limits) {
    UnpackResult result;
    int code = 0;
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        result.Error = zip_error_strerror(&error);
        zip_error_fini(&error);
        return result;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (limits.Entries && count > 0 && static_cast<uint64_t>(count) > limits.Entries) {
        result.TooLarge = true;
        result.Error = "too many entries";
        zip_discard(archive);
        return result;
    }
    std::error_code fsError;
    fs::create_directories(targetFolder, fsError);
    const fs::path root = fs::weakly_canonical(targetFolder, fsError);

    std::vector<Entry> entries;
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME))
            continue;
        Entry entry;
        entry.Index = static_cast<zip_uint64_t>(i);
        entry.Name = stat.name;
        entry.Folder = !entry.Name.empty() && (entry.Name.back() == '/' || entry.Name.back() == '\\');
        entry.Size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entry.Time = (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0;
        entry.Mode = RecordedMode(archive, entry.Index);
        std::string relative = entry.Name;
        for (char& c : relative)
            if (c == '\\')
                c = '/';
        if (!SafeEntryName(entry.Name) || IsLink(archive, entry.Index) || root.empty() ||
            !StaysInside(root, root / relative)) {
            result.Rejected.push_back(entry.Name);
            continue;
        }
        entry.Name = relative;
        // Sizes are the archive's word: summed so that no lie overflows the bound.
        if (limits.Bytes && (entry.Size > limits.Bytes || total > limits.Bytes - entry.Size))
            result.TooLarge = true;
        else
            total += entry.Size;
        entries.push_back(std::move(entry));
    }
    if (!result.Rejected.empty()) {
        result.Error = "unsafe entry names";
        zip_discard(archive);
        return result;
    }
    if (result.TooLarge) {
        result.Error = "unpacks into too many bytes";
        zip_discard(archive);
        return result;
    }

    zip_uint64_t done = 0;
    result.Ok = true;
    for (const Entry& entry : entries) {
        const fs::path out = root / entry.Name;
        if (entry.Folder) {
            fs::create_directories(out, fsError);
            continue;
        }
        fs::create_directories(out.parent_path(), fsError);
        if (progress)
            progress(entry.Name, total ? static_cast<int>(done * 100 / total) : 0);
        if (!ExtractFile(archive, entry, out, done, total, progress, result.Error, result.TooLarge)) {
            result.Ok = false;
            break;
        }
    }
    zip_discard(archive);
    return result;
}

} // namespace telvaran
