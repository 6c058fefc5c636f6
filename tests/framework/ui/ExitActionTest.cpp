/*
 * Checks the exit action that windows carry: triggering it asks the main window to close, and it
 * is disabled while a modal window is open or no main window is set. The main window is registered
 * globally, so the fixture swaps in a recording one and puts the previous one back. Ordinary
 * windows and dialogs are then created, and their action is looked up and triggered.
 */
#include "framework/ui/ExitAction.h"

#include "WidgetTestUtil.h"
#include "framework/ui/DialogRoot.h"
#include "framework/ui/FormBehaviour.h"
#include "framework/ui/FormRoot.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCloseEvent>
#include <QPointer>
#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// A main window that notes how it was asked to close and may refuse.
class MainWindow : public QWidget {
public:
    int closeRequests = 0;
    bool minimisedAtClose = false;
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        // Read while the close event is being handled, because that is when the window must
        // already be restored from its minimised state.
        minimisedAtClose = isMinimized();
        if (refuse)
            event->ignore();
    }
};

class ExitActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousMain = FormBehaviour::MainWindow();
        FormBehaviour::SetMainWindow(&main);
        window = new TFormRoot;
        window->SetUseIniFile(false);
        window->show();
    }
    void TearDown() override {
        // The pointer turns null once the window is destroyed, so a test may end with the window
        // already gone.
        if (window)
            window->close();
        FormBehaviour::SetMainWindow(previousMain);
    }

    TempDir dir;
    EnvGuard appDir{"TELVARAN_APPDIR", dir.path().c_str()};
    QWidget* previousMain = nullptr;
    MainWindow main;
    QPointer<TFormRoot> window;
};

TEST_F(ExitActionTest, EveryWindowCarriesItAndItClosesTheMainWindow) {
    QAction* exit = ExitAction(window);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("Çı&kış..."));
    EXPECT_TRUE(exit->isEnabled());

    main.refuse = true; // the main window asks and the user says no: nothing else closes
    exit->trigger();
    EXPECT_EQ(main.closeRequests, 1);
    EXPECT_TRUE(window);

    main.refuse = false;
    main.showMinimized();
    exit->trigger();
    EXPECT_EQ(main.closeRequests, 2);
    EXPECT_FALSE(main.minimisedAtClose) << "restored before it closes";
}

TEST_F(ExitActionTest, DisabledWhileAModalWindowIsOpen) {
    QAction* exit = ExitAction(window);
    bool enabledMeanwhile = true;
    bool dialogOwnEnabled = true;
    // Set up before exec(), which doesn't return until the dialog closes; the reject() at the end
    // of the callback is what lets it return.
    test::OnModal([&](QDialog* dialog) {
        enabledMeanwhile = exit->isEnabled();
        dialogOwnEnabled = ExitAction(dialog)->isEnabled();
        exit->trigger(); // a shortcut reaching it anyway does nothing
        dialog->reject();
    });
    auto* modal = new TDialogRoot;
    modal->SetUseIniFile(false);
    modal->exec();
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_FALSE(dialogOwnEnabled);
    EXPECT_EQ(main.closeRequests, 0);
    EXPECT_TRUE(exit->isEnabled()) << "enabled again once the modal window is gone";
}

TEST_F(ExitActionTest, DisabledWithoutAMainWindow) {
    // Cleared before the new window is made, so its action has had no main window from the start.
    // TearDown registers the previous one again.
    FormBehaviour::SetMainWindow(nullptr);
    auto* other = new TFormRoot;
    other->SetUseIniFile(false);
    other->show();
    EXPECT_FALSE(ExitAction(other)->isEnabled());
    other->close();
}

} // namespace
