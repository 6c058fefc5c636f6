/*
 * Gives tests a private folder on disk, byte-exact file access inside it, the path of a built
 * program and temporary changes to environment variables. Folder and variable changes are tied to
 * object lifetime: the constructor makes the change and the destructor undoes it, so tests need no
 * cleanup of their own.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace telvaran::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "telvaran-test-XXXXXX").string();
    // mkdtemp replaces the six X's inside the buffer itself, so pattern holds the real folder name
    // only after this call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    fPath = pattern;
}

TempDir::~TempDir() {
    // The error_code overloads keep failures from throwing out of the destructor. Each entry gets
    // its rights before increment() descends into it.
    std::error_code ec;
    // Tests may leave read-only entries behind; make them writable before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(fPath, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(fPath, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& bytes) const {
    const auto file = fPath / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return file;
}

std::string TempDir::read(const std::string& name) const { return readFileBytes(fPath / name); }

std::filesystem::path builtProgram(const char* name) {
    const char* bin = std::getenv("TELVARAN_TEST_BIN");
    const std::filesystem::path folder =
        bin && *bin ? std::filesystem::path(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return folder / name;
}

std::string readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

EnvGuard::EnvGuard(const char* name, const char* value) : fName(name) {
    // The old value is copied before setenv can invalidate the pointer. fHadOld tells a variable
    // set to empty from one that was unset.
    if (const char* old = std::getenv(name)) {
        fHadOld = true;
        fOld = old;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

EnvGuard::~EnvGuard() {
    if (fHadOld)
        setenv(fName.c_str(), fOld.c_str(), 1);
    else
        unsetenv(fName.c_str());
}

} // namespace telvaran::test
