#pragma once

#include <functional>
#include <string>
#include <vector>

namespace telvaran {

class TDataModuleCommonTelvaran;

// The files of one upload, beside the program: its name with ".Nfo" (the collected text) and that
// name with ".ZIP" (the package, stored under its own name in "Nfos" on the server).
struct SysInfoFiles {
    std::string Nfo;
    std::string Zip;
    std::string RemotePath; // "Nfos/" + the package's name
};
SysInfoFiles SystemInfoFilesFor(const std::string& programFile);

// The commands whose output is the system information: the setting System/SystemInfoCommand as one
// program with its arguments (split at blanks, "..." keeps blanks; never a shell), or, when it is
// empty, a few tools every Debian system has (uname, lscpu, free, df, lsblk, ip).
std::vector<std::vector<std::string>> SystemInfoCommands(const std::string& setting);

// A program as it would be started: a name with "/" as it is, else looked up in PATH; empty when it
// is not there or cannot be run.
std::string FindProgram(const std::string& name);

// Runs the commands one after the other, their output (standard and error) into nfoFile; a command
// that fails leaves its part empty. False when nothing could be written.
bool CollectSystemInfo(const std::vector<std::vector<std::string>>& commands, const std::string& nfoFile);

// Packs the text into the package (replaced) under its own file name; progress gets 0..100.
bool PackSystemInfo(const std::string& nfoFile, const std::string& zipFile,
                    const std::function<void(int Percent)>& progress = {});


} // namespace telvaran
