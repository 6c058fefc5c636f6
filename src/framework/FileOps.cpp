#include "framework/FileOps.h"

#include <QFile>
#include <filesystem>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

fs::path nativePath(const QString& name) {
    return fs::path(QFile::encodeName(name).toStdString());
}

// The read-only attribute's counterpart here is a missing owner write bit; search and list
// bits are needed too, to empty a folder.
void makeWritable(const fs::path& path, bool folder) {
    std::error_code ec;
    const auto bits = folder ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(path, bits, fs::perm_options::add | fs::perm_options::nofollow, ec);
}

void removeTree(const fs::path& folder) {
    makeWritable(folder, true);
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && !it->is_symlink(typeError))
            removeTree(it->path());
        else
            fs::remove(it->path(), typeError);
    }
    fs::remove(folder, ec);
}

} // namespace

void ForceDeleteFile(const QString& FileName) {
    if (FileName.isEmpty())
        return;
    const fs::path path = nativePath(FileName);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status))
        return;
    if (!fs::is_symlink(status))
        makeWritable(path, false);
    fs::remove(path, ec);
}

void ForceDeleteDirectory(const QString& Folder, bool Recursive) {
    if (Folder.isEmpty())
        return;
    const fs::path path = nativePath(Folder);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status))
        return;
    if (fs::is_symlink(status)) {
        if (fs::is_directory(fs::status(path, ec)))
            fs::remove(path, ec);
        return;
    }
    if (!fs::is_directory(status))
        return;
    // Removing an empty folder needs no rights on the folder itself, only on its parent.
    if (Recursive)
        removeTree(path);
    else
        fs::remove(path, ec);
}

} // namespace telvaran
