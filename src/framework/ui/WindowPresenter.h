#pragma once

namespace telvaran {

// Makes the program's windows what logic shows (framework/Presenter.h): the message dialog
// TDialogTask, the wait window TFormWait and the main window of FormBehaviour. Call once after the
// application object exists: the program's start and the window test programs.
void InstallWindowPresenter();

} // namespace telvaran
