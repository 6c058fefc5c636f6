// Adds a folder to a ZIP archive the way the backups do and prints the time taken.
// Usage: backup_bench <archive> <folder>
#include "core/FolderArchiver.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <archive> <folder>\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const telvaran::FolderArchiveResult result =
        telvaran::ArchiveFolder(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!result.ok) {
        std::fprintf(stderr, "failed: %s\n", result.message.toLocal8Bit().constData());
        return 1;
    }
    std::printf("seconds=%.2f added=%d replaced=%d unchanged=%d skipped=%lld\n", took.count(), result.added,
                result.replaced, result.unchanged, static_cast<long long>(result.skipped.size()));
    return 0;
}
