#pragma once

#include "documents/SpreadsheetApplication.h"

#include <QDir>
#include <csignal>
#include <unistd.h>

namespace telvaran::test {

// One private office profile for the whole test process (a fresh profile's first start costs
// seconds), with a pipe name file of its own.
inline OfficeOptions TestOfficeOptions() {
    struct Folder {
        QString path =
            QDir(QDir::tempPath()).filePath(QStringLiteral("telvaran-office-test-%1").arg(::getpid()));
        ~Folder() {
            for (pid_t pid : OfficeProcessesOfProfile(path + QStringLiteral("/profile")))
                ::kill(pid, SIGKILL);
            QDir(path).removeRecursively();
        }
    };
    static Folder folder;
    OfficeOptions options;
    options.profileFolder = folder.path + QStringLiteral("/profile");
    options.pipeNameFile = folder.path + QStringLiteral("/office.pipe");
    options.connectTimeoutMs = 90000;
    return options;
}

// Ends what a test left running on its profile (only processes of that private profile).
inline void KillOffice(const OfficeOptions& options) {
    for (pid_t pid : OfficeProcessesOfProfile(options.profileFolder))
        ::kill(pid, SIGKILL);
    for (int i = 0; i < 100 && !OfficeProcessesOfProfile(options.profileFolder).empty(); ++i)
        ::usleep(50000);
}

} // namespace telvaran::test
