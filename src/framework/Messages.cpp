/*
 * Fills a fresh TTaskDialogEx for each message and runs it, so no state passes from one message to
 * the next. The notices share one helper that drops the answer, while the question sets its own
 * buttons and reduces the answer to Yes or No.
 */
#include "framework/Messages.h"

#include <QColor>

namespace telvaran {

namespace {

const QColor kMaroon(128, 0, 0);
const QColor kBlue(0, 0, 255);

void ShowOk(TImageKind Kind, const QColor& TitleColor, const QString& Title, const QString& Content,
            int CountDown) {
    TTaskDialogEx dialog;
    dialog.SetImageKind(Kind);
    dialog.SetTitle(Title);
    dialog.SetContent(Content);
    dialog.SetTitleColor(TitleColor);
    dialog.SetCountDown(CountDown);
    dialog.Execute();
}

} // namespace

// Takes no countdown, unlike the other two notices: the fixed -1 keeps an error open until it is
// answered.
void ShowError(const QString& Title, const QString& Content) {
    ShowOk(TImageKind::ikError, kMaroon, Title, Content, -1);
}

void ShowWarning(const QString& Title, const QString& Content, int CountDown) {
    ShowOk(TImageKind::ikWarning, kMaroon, Title, Content, CountDown);
}

void ShowInformation(const QString& Title, const QString& Content, int CountDown) {
    ShowOk(TImageKind::ikInformation, kBlue, Title, Content, CountDown);
}

TTaskButton AskConfirmation(const QString& Title, const QString& Content, TTaskButton DefaultButton) {
    TTaskDialogEx dialog;
    dialog.SetImageKind(TImageKind::ikConfirmation);
    dialog.SetTitle(Title);
    dialog.SetContent(Content);
    dialog.SetTitleColor(kBlue);
    dialog.SetContentColor(kMaroon);
    dialog.SetButtons({TTaskButton::tbYes, TTaskButton::tbNo});
    // A default that is not one of the two buttons shown becomes Yes.
    dialog.SetDefaultButton(DefaultButton == TTaskButton::tbNo ? TTaskButton::tbNo : TTaskButton::tbYes);
    // Closing the window any other way than by a button answers No.
    const TTaskButton answer = dialog.Execute();
    return answer == TTaskButton::tbYes ? TTaskButton::tbYes : TTaskButton::tbNo;
}

} // namespace telvaran
