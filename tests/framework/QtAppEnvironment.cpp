// One application object for a whole test run (offscreen platform set by CTest), created before
// the first test, because several routines need one: a QCoreApplication for logic, and for window
// tests a QApplication with the program's windows installed as the presenter.
#include "framework/Closing.h"

#ifdef TELVARAN_WINDOW_TESTS
#include "framework/ui/WindowPresenter.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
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
            fApp = std::make_unique<TestApplication>(fArgc, fArgv);
#ifdef TELVARAN_WINDOW_TESTS
            telvaran::InstallWindowPresenter();
#endif
        }
    }
    void TearDown() override { fApp.reset(); }

private:
    int fArgc = 1;
    char fName[16] = "framework_tests";
    char* fArgv[2] = {fName, nullptr};
    std::unique_ptr<TestApplication> fApp;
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
