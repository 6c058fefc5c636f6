#pragma once

#include "framework/TaskDialog.h"

#include <QString>

namespace telvaran {

// The program's message dialogs (never the system's message boxes). Each runs a TTaskDialogEx
// modally on the main thread. CountDown: seconds until the dialog closes by itself as if OK was
// pressed; -1 for none.
void ShowError(const QString& Title, const QString& Content);
void ShowWarning(const QString& Title, const QString& Content, int CountDown = -1);
void ShowInformation(const QString& Title, const QString& Content, int CountDown = -1);
// Yes and No; DefaultButton (tbYes or tbNo) takes Enter. Returns tbYes or tbNo.
TTaskButton AskConfirmation(const QString& Title, const QString& Content, TTaskButton DefaultButton);

} // namespace telvaran
