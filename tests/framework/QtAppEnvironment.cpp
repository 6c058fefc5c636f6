// One QApplication for the whole framework test run (offscreen platform set by CTest), created
// before the first test, because several routines need an application object and the windows a
// widget application.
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

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

} // namespace
