// Every browser test program runs with a temporary folder, home and configuration folder of its
// own, so that browser profiles, the browser's temporary files and its crash database land there.
// At the end, whatever still runs from there is ended and counted as a failure, and the folder goes.
// A program that was killed (a time-out of the test runner) cannot clean up: its folder keeps an
// unlocked marker, and the next browser test program removes it.
#include "BrowserCleanup.h"

#include "govsites/WebDriverProcess.h"
#include "support/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace telvaran::test {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<TempDir> gFolder;
int gMarker = -1;
const char kMarker[] = "browser-tests.lock";

// Folders of browser test programs that ended without cleaning up: their marker is not locked.
void RemoveFoldersOfKilledPrograms(const fs::path& temp) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp, error)) {
        const int fd = open((entry.path() / kMarker).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        const bool abandoned = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        if (abandoned && ProcessesMentioning(entry.path()).isEmpty())
            fs::remove_all(entry.path(), error);
    }
}

class BrowserCleanup : public ::testing::Environment {
public:
    void SetUp() override {
        const char* temp = std::getenv("TMPDIR");
        const fs::path base = temp && *temp ? fs::path(temp) : fs::temp_directory_path();
        RemoveFoldersOfKilledPrograms(base);
        gFolder = std::make_unique<TempDir>();
        gMarker = open((gFolder->path() / kMarker).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(gMarker, 0);
        ASSERT_EQ(flock(gMarker, LOCK_EX), 0);
        for (const char* name : {"TMPDIR", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            setenv(name, gFolder->path().c_str(), 1);
    }
    void TearDown() override {
        EXPECT_EQ(KillProcessesMentioning(gFolder->path()), QStringList()) << "browser processes left running";
        EXPECT_EQ(BrowserRunFolders(gFolder->path()), QStringList()) << "browser run folders left behind";
        const std::string parent = gFolder->path().parent_path().string();
        gFolder.reset();
        close(gMarker);
        gMarker = -1;
        setenv("TMPDIR", parent.c_str(), 1);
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
