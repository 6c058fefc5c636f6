/*
 * Finds the terminal number by asking a chain of sources and keeping the first answer that is not
 * blank. LookupTerminalNo runs the chain; for its file step, AutoExecNtPath works out the native
 * path and TerminalNoFromAutoExec picks the value out of the decoded text. Each step runs only
 * while the result is still empty, so the order of the steps is the order of precedence.
 */
#include "platform/TerminalNo.h"

#include "platform/DriveMap.h"
#include "platform/Environment.h"
#include "platform/Registry.h"
#include "platform/TextFile.h"
#include "platform/WinPath.h"

#include <algorithm>
#include <cctype>

namespace telvaran {
namespace {

std::string trimmed(std::string text) {
    // Compared as unsigned, bytes from 0x80 up count as text, so UTF-8 letters at either end
    // survive; spaces and control characters go.
    const auto notBlank = [](unsigned char c) { return c > ' '; };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    return text;
}

std::string upperAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string AutoExecNtPath() {
    std::string root = envValue("SystemRoot");
    if (root.empty())
        root = envValue("WinDir");
    // A native process has neither; a sibling program under Wine sees C:\windows, so look where
    // it looks. The drive map matches each component in any letter case.
    if (root.empty())
        return DriveMap::active().toNative("C:\\windows\\system32\\autoexec.nt");
    // The sibling programs see Windows paths; a native folder is accepted as well.
    if (root.front() == '/')
        return root + "/System32/AutoExec.NT";
    return DriveMap::active().toNative(WinPath::join(WinPath::join(root, "System32"), "AutoExec.NT"));
}

std::string TerminalNoFromAutoExec(const std::string& text) {
    std::string found;
    // Blanks inside the line go too, so "set zent = a12" becomes "SETZENT=A12" and yields "A12". A
    // later match replaces an earlier one, even when its value is empty.
    for (std::string line : splitLines(text)) {
        line = trimmed(line);
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; }),
                   line.end());
        line = upperAscii(line);
        if (line.find("ZENT=") != std::string::npos)
            found = line.substr(line.find('=') + 1);
    }
    return found;
}

std::string LookupTerminalNo(const std::string& override, const std::string& programName, bool withDefault,
                             CodePage ansiCodePage) {
    // Trimming comes before the test, so an override of blanks counts as none.
    std::string result = trimmed(override);
    if (result.empty()) {
        const std::string autoExec = AutoExecNtPath();
        if (!autoExec.empty())
            if (const auto text = readTextFile(autoExec, ansiCodePage))
                result = trimmed(TerminalNoFromAutoExec(*text));
    }
    if (result.empty())
        result = trimmed(envValueAnyCase("Zent"));
    // Without a program name there is no key to look under, and the registry is left out.
    if (result.empty() && !programName.empty())
        result = trimmed(Registry(RegistryRoot::CurrentUser)
                             .readString("\\SoftWare\\" + programName, "TerminalNo")
                             .value_or(std::string()));
    if (result.empty() && withDefault)
        result = "001";
    return result;
}

} // namespace telvaran
