/*
 * Backs the fuzz entries with a property check, a scratch folder and a UTF-8 test. A false
 * property goes through one process-wide handler, which prints and aborts until SetRequireHandler
 * installs another; passing null brings that default back. WriteScratchFile puts its files in the
 * folder that ScratchFolder makes on its first call, and writing the same name again replaces the
 * earlier input.
 */
#include "FuzzEntries.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace telvaran::fuzz {

namespace {

void abortOnBroken(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

RequireHandler gHandler = abortOnBroken;

} // namespace

void Require(bool holds, const char* what) {
    if (!holds)
        gHandler(what);
}

void SetRequireHandler(RequireHandler handler) {
    gHandler = handler ? handler : abortOnBroken;
}

namespace {

// Removes the folder with what the parsers' files left in it when the process ends.
struct ScratchRemoval {
    std::string folder;
    ~ScratchRemoval() {
        // With an error_code a failed removal is reported without throwing; an exception leaving a
        // destructor would end the process.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

} // namespace

const std::string& ScratchFolder() {
    static const ScratchRemoval removal{[] {
        const char* shm = "/dev/shm";
        const char* tmp = std::getenv("TMPDIR");
        std::string base = access(shm, W_OK) == 0 ? shm : (tmp && *tmp ? tmp : "/tmp");
        std::string pattern = base + "/telvaran-fuzz-XXXXXX";
        // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no scratch folder");
        return pattern;
    }()};
    return removal.folder;
}

std::string WriteScratchFile(std::string_view name, std::string_view bytes) {
    std::string path = ScratchFolder() + "/" + std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing first flushes the buffer, so a write that fails late, as on a full disk, shows in
    // the state tested next.
    out.close();
    if (!out)
        throw std::runtime_error("scratch file not written: " + path);
    return path;
}

bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size())
                return false;
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The least code point for each count of continuation bytes, which rejects overlong forms:
        // C0 80 gives n = 1 and cp = 0, below 0x80. ED A0 80 gives 0xD800 and is refused as a
        // surrogate.
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace telvaran::fuzz
