/*
 * Takes a snapshot of the running processes from /proc and answers look-ups by file name in it.
 * UpDateProcesses drops the previous list, hands each folder with an all-digit name to readProcess
 * and sorts what comes back by process id. Processes that have ended, are zombies or have a stat
 * line that does not parse are left out. FindByName searches only the stored list, so
 * UpDateProcesses must run first, and a pointer it returned must not be used after the next
 * refresh.
 */
#include "platform/AtomicFile.h"
#include "platform/Process.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <optional>
#include <sstream>

namespace telvaran {

namespace {

constexpr std::size_t kMaxExeFile = 260;

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold for bytes
               // from 0x80 up, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    // For "  a b " first is 2 and the last kept index is 4, so 3 characters remain; inner blanks
    // stay.
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// At most max bytes, without cutting a UTF-8 sequence in half.
std::string limited(std::string text, std::size_t max) {
    if (text.size() <= max)
        return text;
    // A byte of the form 10xxxxxx continues a sequence. With max 260 and a three-byte character
    // starting at 259, text[260] is such a byte, so cut steps back to 259 and the whole character
    // is dropped.
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

// File name of argv[0]; Wine puts the Windows path there, so "\" separates too.
std::string exeFileOf(const std::string& proc, const std::string& comm) {
    const std::string cmdline = readWholeFile(proc + "/cmdline").value_or(std::string());
    const std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole of
    // argv[0] is taken.
    std::string name = trimmed(std::string_view(argv0).substr(argv0.find_last_of("/\\") + 1));
    // An empty command line, or an argv[0] ending in a separator, leaves no name; the name from
    // stat stands in.
    return limited(name.empty() ? trimmed(comm) : name, kMaxExeFile);
}

std::optional<TProcessItem> readProcess(int pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const auto stat = readWholeFile(proc + "/stat");
    if (!stat)
        return std::nullopt; // ended meanwhile
    // "pid (comm) state ppid ...": comm may hold blanks and parentheses, so split at the last ")".
    const auto open = stat->find('('), close = stat->rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    std::istringstream fields(stat->substr(close + 1));
    std::vector<std::string> field;
    for (std::string token; fields >> token;)
        field.push_back(token);
    // field[0] is state (field 3 of proc(5)); ppid 4, nice 19, num_threads 20.
    if (field.size() < 18 || field[0] == "Z" || field[0] == "X")
        return std::nullopt;
    TProcessItem item;
    item.ProcessId = pid;
    try {
        item.ParentProcessId = std::stoi(field[1]);
        item.BasePriority = std::stoi(field[16]);
        item.Threads = std::stoi(field[17]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    item.ExeFile = exeFileOf(proc, stat->substr(open + 1, close - open - 1));
    return item;
}

} // namespace

void TProcessInfo::UpDateProcesses() {
    fProcesses.clear();
    DIR* folder = ::opendir("/proc");
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (auto item = readProcess(std::stoi(std::string(name))))
            fProcesses.push_back(std::move(*item));
    }
    ::closedir(folder);
    // Among processes of the same name, this order makes FindByName return the one with the lowest
    // id.
    std::sort(fProcesses.begin(), fProcesses.end(),
              [](const TProcessItem& a, const TProcessItem& b) { return a.ProcessId < b.ProcessId; });
}

const TProcessItem* TProcessInfo::FindByName(std::string_view name) const {
    for (const auto& item : fProcesses)
        if (sameNameIgnoringCase(item.ExeFile, name))
            return &item;
    return nullptr;
}

} // namespace telvaran
