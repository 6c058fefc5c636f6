#pragma once

class QAction;
class QWidget;

namespace telvaran {

// The "Çı&kış..." action every window of the family carries (FormBehaviour::Attach adds it; a window
// shows it where it shows its actions): it closes the main window, restoring it first when
// minimised; the main window decides whether it really closes. Disabled while a modal window is
// open, and where there is no main window.
QAction* ExitAction(const QWidget* Window);

// Gives the window its exit action (done by FormBehaviour::Attach).
void AttachExitAction(QWidget* Window);

} // namespace telvaran
