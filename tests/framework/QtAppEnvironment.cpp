// One QApplication for the whole framework test run (offscreen platform set by CTest), created
// before the first test, because several routines need an application object and the windows a
// widget application.
#include "framework/Closing.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>

namespace {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // As in the program: a peer that went away must not end the whole run.
        std::signal(SIGPIPE, SIG_IGN);
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen"); // run by hand, outside CTest
            fApp = std::make_unique<QApplication>(fArgc, fArgv);
        }
    }
    void TearDown() override { fApp.reset(); }

private:
    int fArgc = 1;
    char fName[16] = "framework_tests";
    char* fArgv[2] = {fName, nullptr};
    std::unique_ptr<QApplication> fApp;
};

// A test that closes the program leaves the closing mark set; every test starts with a live program.
class ClosingReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { telvaran::ProgramClosing::ResetForTests(); }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
[[maybe_unused]] const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClosingReset);
    return true;
}();

} // namespace
