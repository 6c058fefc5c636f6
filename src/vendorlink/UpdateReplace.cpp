#include "vendorlink/UpdateReplace.h"

#include <QUuid>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace telvaran {

namespace fs = std::filesystem;

namespace {

bool SameFile(const struct stat& a, dev_t dev, ino_t ino) {
    return a.st_dev == dev && a.st_ino == ino;
}

// Open descriptors of one process.
bool OpenIn(const std::string& pidFolder, dev_t dev, ino_t ino) {
    DIR* fds = opendir((pidFolder + "/fd").c_str());
    if (!fds)
        return false;
    bool found = false;
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat info {};
        if (stat((pidFolder + "/fd/" + entry->d_name).c_str(), &info) == 0 && SameFile(info, dev, ino)) {
            found = true;
            break;
        }
    }
    closedir(fds);
    return found;
}

// Mapped files of one process ("address perms offset major:minor inode path").
bool MappedIn(const std::string& pidFolder, dev_t dev, ino_t ino) {
    std::ifstream maps(pidFolder + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string address, perms, offset, device;
        unsigned long long inode = 0;
        if (!(fields >> address >> perms >> offset >> device >> inode) || inode != ino)
            continue;
        unsigned major = 0, minor = 0;
        if (std::sscanf(device.c_str(), "%x:%x", &major, &minor) == 2 && makedev(major, minor) == dev)
            return true;
    }
    return false;
}

} // namespace

bool FileInUse(const fs::path& file) {
    struct stat target {};
    if (stat(file.c_str(), &target) != 0)
        return false;
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    bool used = false;
    while (!used) {
        dirent* entry = readdir(proc);
        if (!entry)
            break;
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        used = OpenIn(folder, target.st_dev, target.st_ino) || MappedIn(folder, target.st_dev, target.st_ino);
    }
    closedir(proc);
    return used;
}

fs::path MoveAsideFolder(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.parent_path() / (folder.filename().string() + "ZentSil");
}

bool FreeFileName(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(file, error)))
        return true;
    // A read-only file is still replaced.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, error);
    // Deleting a file in use succeeds here, but the program holding it would then run from a file
    // nobody can see or clean up; on shared folders it often fails anyway. Move it aside instead.
    if (!FileInUse(file) && fs::remove(file, error))
        return true;
    if (!fs::exists(fs::symlink_status(file, error)))
        return true;
    const fs::path aside = MoveAsideFolder(file);
    fs::create_directories(aside, error);
    const std::string guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
    fs::rename(file, aside / (file.filename().string() + "." + guid), error);
    if (error)
        return false;
    // Earlier move-asides are cleaned up once nothing holds them any more.
    for (const auto& entry : fs::directory_iterator(aside, error)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && !FileInUse(entry.path()))
            fs::remove(entry.path(), ignored);
    }
    return true;
}

} // namespace telvaran
