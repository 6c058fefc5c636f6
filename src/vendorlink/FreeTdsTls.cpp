/*
 * Keeps a FreeTDS configuration file for this process, with a section for each encrypted database,
 * and points FREETDSCONF at it. The section name is computed from the settings, so the connection
 * text and the file agree on it without handing it around. PrepareFreeTdsSection collects the
 * sections in memory under one lock and rewrites the whole file from them, so it has to run before
 * the connection is opened.
 */
#include "vendorlink/FreeTdsTls.h"

#include "platform/AtomicFile.h"
#include "platform/SessionLock.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <unistd.h>

namespace telvaran {

namespace {

// A configuration value is the rest of its line: line breaks would forge settings.
std::string oneLine(std::string value) {
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    return value;
}

std::mutex gLock;
std::map<std::string, std::string> gSections; // name -> text
std::string gFile;                            // written by this process, removed at its end

void removeFile() {
    if (!gFile.empty())
        ::unlink(gFile.c_str());
}

} // namespace

std::string FreeTdsConfigFile() {
    const std::string folder = runtimeDir();
    return folder.empty() ? std::string() : folder + "/freetds-" + std::to_string(::getpid()) + ".conf";
}

std::string FreeTdsSectionName(const DatabaseConfig& config) {
    // The line breaks keep the parts apart: host "a1" with port 2 and host "a" with port 12 would
    // otherwise both hash "a12".
    const std::size_t hash =
        std::hash<std::string>{}(config.Server + '\n' + std::to_string(config.Port) + '\n' + config.CaBundle);
    char name[40];
    std::snprintf(name, sizeof name, "telvaran-tls-%016zx", hash);
    return name;
}

std::string FreeTdsSection(const DatabaseConfig& config) {
    // "host\instance" and "host,port" as the SERVER key of the connection text reads them.
    std::string host = oneLine(config.Server);
    std::string instance;
    std::string port = config.Port > 0 ? std::to_string(config.Port) : std::string();
    // The comma is cut before the backslash, or the port would end up in the instance.
    // "db1\sales,1444" without a configured port gives port 1444, instance "sales" and host "db1";
    // a configured port wins over the one in the text.
    if (const auto comma = host.find(','); comma != std::string::npos) {
        if (port.empty())
            port = host.substr(comma + 1);
        host.erase(comma);
    }
    if (const auto backslash = host.find('\\'); backslash != std::string::npos) {
        instance = host.substr(backslash + 1);
        host.erase(backslash);
    }
    std::string text = "[" + FreeTdsSectionName(config) + "]\n";
    text += "\thost = " + host + "\n";
    if (!instance.empty())
        text += "\tinstance = " + instance + "\n";
    if (!port.empty())
        text += "\tport = " + port + "\n";
    text += "\tencryption = require\n";
    text +=
        "\tca file = " + (config.CaBundle.empty() ? std::string("system") : oneLine(config.CaBundle)) + "\n";
    text += "\tcheck certificate hostname = yes\n";
    return text;
}

bool PrepareFreeTdsSection(const DatabaseConfig& config) {
    const std::string file = FreeTdsConfigFile();
    if (file.empty())
        return false;
    std::lock_guard<std::mutex> lock(gLock);
    const char* current = std::getenv("FREETDSCONF");
    // A FREETDSCONF that names another file is left alone, and nothing is written.
    if (current && file != current)
        return false;
    // Preparing the same database again replaces its section instead of adding a second one.
    gSections[FreeTdsSectionName(config)] = FreeTdsSection(config);
    std::string text;
    for (const auto& [name, section] : gSections)
        text += section;
    if (!writeFileAtomically(file, text, 0600))
        return false;
    // Set once, after the first successful write, so the clean-up is registered a single time.
    if (gFile.empty()) {
        gFile = file;
        std::atexit(removeFile);
    }
    // A variable already set names our file, as checked above. Otherwise it is set after the
    // write, so it does not point at a file that is not there yet.
    return current || ::setenv("FREETDSCONF", file.c_str(), 0) == 0;
}

} // namespace telvaran
