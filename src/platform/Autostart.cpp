#include "platform/Autostart.h"

#include "platform/AtomicFile.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran::Autostart {

namespace {

constexpr const char* kApplicationTitle = "Zent - Haberler";

std::string folder() {
    return configHome() + "/autostart";
}

} // namespace

std::string entryFile() {
    return folder() + "/telvaran.desktop";
}

bool exists() {
    struct stat info {};
    return ::stat(entryFile().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string execValue(const std::string& programPath) {
    // Exec quoting: always one double-quoted argument; inside it ", `, $ and \ get a backslash, and % is
    // doubled so it is not read as a field code.
    std::string quoted = "\"";
    for (const char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    // Then the general string escapes of the file format, which are undone first when the entry is read.
    std::string value;
    for (const char c : quoted) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

bool create(const std::string& programPath) {
    if (exists())
        return true;
    if (programPath.empty() || !makeFolders(folder(), 0700))
        return false;
    const std::string entry = std::string("[Desktop Entry]\n") + "Type=Application\n" +
                              "Name=" + kApplicationTitle + "\n" + "Exec=" + execValue(programPath) + "\n";
    return writeFileAtomically(entryFile(), entry, 0644);
}

bool remove() {
    return ::unlink(entryFile().c_str()) == 0 || errno == ENOENT;
}

} // namespace telvaran::Autostart
