// Every test program runs with a program folder and registry of its own, so a test that forgets to
// set them writes into a temporary folder, never beside the test executable in the build folder.
#include "support/ProgramFolder.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class PinnedProgramFolder : public ::testing::Environment {
public:
    void SetUp() override { fFolder = std::make_unique<telvaran::test::ProgramFolder>(); }
    void TearDown() override { fFolder.reset(); }

private:
    std::unique_ptr<telvaran::test::ProgramFolder> fFolder;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PinnedProgramFolder);

} // namespace
