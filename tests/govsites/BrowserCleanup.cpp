// Every browser test program runs with a temporary folder, home and configuration folder of its
// own, so that browser profiles, the browser's temporary files and its crash database land there.
// At the end, whatever still runs from there is ended and counted as a failure, and the folder goes.
#include "BrowserCleanup.h"

#include "govsites/WebDriverProcess.h"
#include "support/TempDir.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace telvaran::test {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<TempDir> gFolder;

class BrowserCleanup : public ::testing::Environment {
public:
    void SetUp() override {
        gFolder = std::make_unique<TempDir>();
        for (const char* name : {"TMPDIR", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            setenv(name, gFolder->path().c_str(), 1);
    }
    void TearDown() override {
        EXPECT_EQ(KillProcessesMentioning(gFolder->path()), QStringList()) << "browser processes left running";
        EXPECT_EQ(BrowserRunFolders(gFolder->path()), QStringList()) << "browser run folders left behind";
        gFolder.reset();
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new BrowserCleanup);

} // namespace

const fs::path& BrowserTestTemp() { return gFolder->path(); }

QStringList ProcessesMentioning(const fs::path& folder) {
    QStringList found;
    const std::string wanted = folder.string();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || std::atoi(pid.c_str()) == getpid())
            continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string command((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (command.find(wanted) == std::string::npos)
            continue;
        std::ifstream status(entry.path() / "stat");
        std::string ignored, name, state;
        status >> ignored >> name >> state;
        if (state == "Z") // ended, waiting to be reaped
            continue;
        found << QString::fromStdString(pid + " " + name);
    }
    return found;
}

QStringList KillProcessesMentioning(const fs::path& folder) {
    const QStringList found = ProcessesMentioning(folder);
    for (const QString& process : found)
        kill(process.section(u' ', 0, 0).toInt(), SIGKILL);
    return found;
}

QStringList BrowserRunFolders(const fs::path& folder) {
    QStringList found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(BrowserRunFolder::Prefix(), 0) == 0)
            found << QString::fromStdString(entry.path().filename().string());
    return found;
}

} // namespace telvaran::test
