/*
 * Gathers the output of system tools in a text file and packs that file into a ZIP. The names of
 * both files derive from the program's own, and the commands come from a setting or a built-in
 * list. Collecting has to end before packing starts, since the package is read from the finished
 * text. Both run on the calling thread and report failure as false.
 */
#include "vendorlink/SysInfo.h"

#include "core/DataModuleCommonTelvaran.h"
#include "framework/InstallSettings.h"
#include "framework/Messages.h"
#include "platform/AppDir.h"
#include "platform/AtomicFile.h"
#include "platform/InstallConfig.h"
#include "platform/Process.h"
#include "vendorlink/VendorLinkTexts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace telvaran {

namespace fs = std::filesystem;

namespace {

// write may take only part of the bytes, so the rest is offered again until none is left. A call
// interrupted by a signal is repeated; a result of zero counts as failure, or the loop might never
// end.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// libzip reports a fraction from 0 to 1, so 0.5 arrives as 50. The state is the address of the
// function given to PackSystemInfo.
void PackProgress(zip_t*, double done, void* state) {
    auto* progress = static_cast<const std::function<void(int)>*>(state);
    if (*progress)
        (*progress)(static_cast<int>(done * 100));
}

} // namespace

// For "/opt/app/Prog" this gives "/opt/app/Prog.Nfo", "/opt/app/Prog.ZIP" and "Nfos/Prog.ZIP".
SysInfoFiles SystemInfoFilesFor(const std::string& programFile) {
    SysInfoFiles files;
    files.Nfo = programFile + ".Nfo";
    files.Zip = programFile + ".ZIP";
    files.RemotePath = "Nfos/" + fs::path(files.Zip).filename().string();
    return files;
}

std::vector<std::vector<std::string>> SystemInfoCommands(const std::string& setting) {
    const auto words = SplitCommandLine(setting);
    if (!words.empty())
        return {words};
    return {{"uname", "-a"}, {"lscpu"}, {"free", "-h"}, {"df", "-h"}, {"lsblk"}, {"ip", "address"}};
}

std::string FindProgram(const std::string& name) {
    if (name.empty())
        return {};
    // Folders are ruled out separately, because X_OK also holds for a folder that may be entered.
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 && !fs::is_directory(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        // The last folder has no colon after it; find then gives npos, which is cut to the length.
        // With "/a::/b" the empty middle entry is skipped by end > start, and after "/b" start is
        // 7, past the length of 6, which ends the loop.
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

bool CollectSystemInfo(const std::vector<std::vector<std::string>>& commands, const std::string& nfoFile) {
    std::error_code error;
    // Removed first, so that a failed run leaves no older text to be taken for the new one.
    fs::remove(nfoFile, error);
    // Built in a new side file and renamed into place: the program folder is shared, and a link planted at
    // either name must never be written through.
    const SideFile side = createSideFile(nfoFile + ".", ".part");
    if (side.fd < 0)
        return false;
    bool ok = true;
    // A single command's output is stored bare, without a heading.
    if (commands.size() == 1) {
        const auto& command = commands.front();
        const std::vector<std::string> arguments(command.begin() + 1, command.end());
        RunProcessToFd(command.front(), arguments, side.fd);
    } else {
        // Several tools: each one's output under a heading, one after the other.
        for (const auto& command : commands) {
            std::string heading = "==== ";
            for (const auto& word : command)
                heading += word + " ";
            ok = ok && WriteAll(side.fd, heading + "====\n");
            const std::vector<std::string> arguments(command.begin() + 1, command.end());
            // A tool that is not installed keeps its heading with nothing below. Once a write has
            // failed, ok stops the remaining tools from running.
            if (ok && !FindProgram(command.front()).empty())
                RunProcessToFd(command.front(), arguments, side.fd);
            ok = ok && WriteAll(side.fd, "\n");
        }
    }
    // Set before the rename, so the file never stands under its final name with other permissions.
    ok = ok && fchmod(side.fd, static_cast<mode_t>(modeUnderUmask(0666))) == 0;
    // close comes first in the expression so that it runs even after a failure; an error it
    // reports counts too.
    ok = close(side.fd) == 0 && ok;
    if (ok && rename(side.path.c_str(), nfoFile.c_str()) == 0)
        return true;
    unlink(side.path.c_str());
    return false;
}

bool PackSystemInfo(const std::string& nfoFile, const std::string& zipFile,
                    const std::function<void(int)>& progress) {
    int code = 0;
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    zip_source_t* source = zip_source_file_create(nfoFile.c_str(), 0, -1, nullptr);
    const std::string name = fs::path(nfoFile).filename().string();
    // A successful add hands the source over to the archive; after a failed one it still belongs
    // to this function and must be freed.
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        if (source)
            zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    zip_register_progress_callback_with_state(archive, 0.01, PackProgress, nullptr,
                                              const_cast<std::function<void(int)>*>(&progress));
    // The text is read and compressed only here, so nfoFile and progress must last until this
    // call. A failed close leaves the archive open, hence the discard.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace telvaran
