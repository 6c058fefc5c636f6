// Every stored fuzz input (the seed corpus and each input that once broke a parser) goes through
// its parser's entry function again, so a parser that regresses fails here without a fuzzer.
#include "entries/FuzzEntries.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace telvaran::fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzzFolder = fs::path(TELVARAN_SOURCE_DIR) / "fuzz";

// A type of its own, so that a broken promise can be told apart from an exception that escaped the
// parser.
struct BrokenProperty : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ReplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Throwing ends only the current input; the replay loop reports it and goes on with the
        // next file.
        SetRequireHandler([](const char* what) { throw BrokenProperty(what); });
        if (!QCoreApplication::instance()) {
            // Qt reads this variable when the application object is constructed, so it has to be
            // set first. The offscreen platform needs no display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            fApp = std::make_unique<QGuiApplication>(fArgc, fArgv);
        }
    }
    void TearDown() override {
        fApp.reset();
        SetRequireHandler(nullptr);
    }

private:
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // members that outlive fApp.
    int fArgc = 1;
    char fName[16] = "fuzz_tests";
    char* fArgv[2] = {fName, nullptr};
    std::unique_ptr<QGuiApplication> fApp;
};

// Registered during static initialisation, before the tests run; GoogleTest takes ownership of the
// object.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new ReplayEnvironment);

// Reads in binary mode so that the parser gets the exact bytes. An empty file gives an empty
// string, and so does one that cannot be opened.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<fs::path> inputsOf(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* kind : {"corpus", "crashes"}) {
        const fs::path folder = kFuzzFolder / kind / target;
        // A target may lack one of the two folders, for instance when no input has broken it yet.
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename() != ".gitkeep")
                files.push_back(entry.path());
    }
    // The order of directory_iterator is unspecified; sorting makes the order of runs and failures
    // repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusReplay, EveryStoredInputKeepsTheParsersPromises) {
    const FuzzEntry* entry = FindFuzzEntry(GetParam());
    ASSERT_NE(entry, nullptr);
    const auto files = inputsOf(GetParam());
    // A target without seeds would start the fuzzer from nothing.
    ASSERT_FALSE(files.empty()) << "no corpus for " << GetParam();
    for (const fs::path& file : files) {
        try {
            // BrokenProperty is also a std::exception, so its handler must come first or it would
            // be reported as escaped.
            entry->run(readFile(file));
        } catch (const BrokenProperty& broken) {
            ADD_FAILURE() << file << ": " << broken.what();
        } catch (const std::exception& error) {
            ADD_FAILURE() << file << ": escaped " << error.what();
        }
    }
}

std::vector<std::string> entryNames() {
    std::vector<std::string> names;
    for (const FuzzEntry& entry : FuzzEntries())
        names.emplace_back(entry.name);
    return names;
}

// The entry name is used as the test name, so it must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(entryNames()),
                         [](const auto& info) { return info.param; });

// The fuzz build makes one target per corpus folder: every folder needs its entry function.
TEST(CorpusFolders, EachNamesAnEntry) {
    // Both folders must exist here, since directory_iterator throws on a missing one.
    for (const char* kind : {"corpus", "crashes"})
        for (const auto& folder : fs::directory_iterator(kFuzzFolder / kind)) {
            if (folder.is_directory()) {
                EXPECT_NE(FindFuzzEntry(folder.path().filename().string()), nullptr) << folder.path();
            }
        }
}

} // namespace
} // namespace telvaran::fuzz
