#pragma once

#include "framework/TaskDialog.h"

#include <QString>

class QWidget;

namespace telvaran {

// What logic may show without knowing any window: the message dialog, the wait window and whether
// the program's main window exists. The window library installs the program's own windows at start
// (framework/ui/WindowPresenter.h); logic calls the free functions of Messages.h, TaskDialog.h and
// WaitWindow.h, which come here.
//
// Without a presenter (a test program of logic only) nothing is shown and nothing blocks: a
// message dialog answers with its default button (and is logged as usual), the wait window calls
// do nothing and there is no main window.
class TPresenter {
public:
    virtual ~TPresenter() = default;

    // Shows the dialog modally and returns the button pressed. Main thread.
    virtual TTaskButton RunTaskDialog(const TTaskDialogEx& Settings, QWidget* Owner) = 0;

    // The wait window, as ShowWait and its kin in WaitWindow.h describe it.
    virtual void ShowWait(const QString& Header, const QString& Information, bool AtBottom) = 0;
    virtual void SetWaitHeader(const QString& Text) = 0;
    virtual void SetWaitInformation(const QString& Text) = 0;
    virtual void SetWaitMax(int Value) = 0;
    virtual void SetWaitPosition(int Value) = 0;
    virtual void HideWait() = 0;

    // The program's main window has been made (it is never shown).
    virtual bool HasMainWindow() const = 0;
};

// The presenter in use, or none. Set once at start, before any worker runs; read from any thread.
TPresenter* Presenter();
void SetPresenter(TPresenter* Presenter);

} // namespace telvaran
