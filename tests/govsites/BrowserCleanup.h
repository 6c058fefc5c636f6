#pragma once

// What the browser tests leave behind: processes started with the test program's browser folder
// on their command line (drivers, browsers and their helpers) and run folders of the browser.
#include <QStringList>
#include <filesystem>

namespace telvaran::test {

// "pid name" of every process whose command line mentions the folder.
QStringList ProcessesMentioning(const std::filesystem::path& folder);
// Ends them (SIGKILL) and returns what was found.
QStringList KillProcessesMentioning(const std::filesystem::path& folder);
// Run folders of the browser in the folder.
QStringList BrowserRunFolders(const std::filesystem::path& folder);
// The test program's temporary folder, which every browser run folder lies in.
const std::filesystem::path& BrowserTestTemp();

} // namespace telvaran::test
