#pragma once

#include <functional>

class QAction;
class QWidget;

namespace telvaran {

// The "Çı&kış..." action every window of the family carries (FormBehaviour::Attach adds it; a window
// shows it where it shows its actions): it closes the main window, restoring it first when
// minimised; the main window decides whether it really closes. Disabled while a modal window is
// open, where there is no main window, and while the main window's exit rule says no.
QAction* ExitAction(const QWidget* Window);

// Gives the window its exit action (done by FormBehaviour::Attach).
void AttachExitAction(QWidget* Window);

// The main window's own rule for leaving the program (the tray's: no command or update running...);
// none means only the modal rule applies. Read on every evaluation: keep it cheap.
void SetExitRule(std::function<bool()> MayExit);
// Re-evaluates every window's exit action; the main window calls it when its rule may have changed.
void UpdateExitActions();

} // namespace telvaran
