#pragma once

#include <filesystem>
#include <string>

namespace telvaran::test {

// A fresh folder under the system temp folder, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return fPath; }
    std::filesystem::path operator/(const std::string& name) const { return fPath / name; }

    // Writes bytes as they are (no conversion) and returns the file's path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path fPath;
};

// Sets (or, with nullptr, unsets) an environment variable for the lifetime of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string fName;
    std::string fOld;
    bool fHadOld = false;
};

// One of the built programs (Telvaran, Ravelkin): in $TELVARAN_TEST_BIN when set, else beside the
// running test executable, where the build puts every program.
std::filesystem::path builtProgram(const char* name);

// Reads a whole file as bytes; empty when it cannot be read.
std::string readFileBytes(const std::filesystem::path& file);

} // namespace telvaran::test
