#pragma once

#include <QColor>
#include <QString>
#include <set>

class QWidget;

namespace telvaran {

enum class TImageKind {
    ikNone,
    ikInformation,
    ikWarning,
    ikError,
    ikForbidden,
    ikConfirmation,
    ikDelete,
    ikExit
};

enum class TTaskButton {
    tbNone,
    tbOk,
    tbCancel,
    tbYes,
    tbYesToAll,
    tbNo,
    tbNoToAll,
    tbAll,
    tbAbort,
    tbReTry,
    tbIgnore
};

// Buttons appear in the order of the enumeration, whatever order they were added in.
using TTaskButtons = std::set<TTaskButton>;

// "Ok", "YesToAll", ... (the enumerator without "tb"); what the notify log records as the answer.
QString TaskButtonName(TTaskButton Button);
// "information", "warning", ... (the enumerator without "ik", lower case).
QString ImageKindName(TImageKind Kind);
// The Turkish caption of a button ("Tamam", "Hayır", ...).
QString TaskButtonCaption(TTaskButton Button);

// The settings of one message dialog; Execute shows it modally (through the presenter,
// Presenter.h) and returns the button pressed.
//
// Unattended use: when the environment variable TELVARAN_DIALOGS is "default", "yes" or "no",
// Execute shows nothing and answers at once with the default button, Yes or No (a dialog without
// that button answers with its default button); "hold" answers like "default", but only once the
// process has received SIGUSR1 (DialogHold.h). Every dialog, answered by a user or not, is
// appended to the notify log (see NotifyLog.h). While the program closes nothing is shown or
// logged: Execute answers at once with ClosingAnswer.
class TTaskDialogEx {
public:
    TImageKind ImageKind() const { return fImageKind; }
    void SetImageKind(TImageKind Kind) { fImageKind = Kind; }
    const QString& Title() const { return fTitle; }
    void SetTitle(const QString& Title) { fTitle = Title; }
    const QString& Content() const { return fContent; }
    void SetContent(const QString& Content) { fContent = Content; }
    QColor TitleColor() const { return fTitleColor; }
    void SetTitleColor(const QColor& Color) { fTitleColor = Color; }
    QColor ContentColor() const { return fContentColor; }
    void SetContentColor(const QColor& Color) { fContentColor = Color; }
    const TTaskButtons& Buttons() const { return fButtons; }
    void SetButtons(const TTaskButtons& Buttons) { fButtons = Buttons; }
    TTaskButton DefaultButton() const { return fDefaultButton; }
    void SetDefaultButton(TTaskButton Button) { fDefaultButton = Button; }
    // Seconds of the count-down; -1 for none. At 0 the dialog closes as if OK was pressed.
    int CountDown() const { return fCountDown; }
    void SetCountDown(int Seconds) { fCountDown = Seconds; }

    // Runs the dialog modally on the main thread. owner: the window it belongs to; none means the
    // active window.
    TTaskButton Execute(QWidget* owner = nullptr);

private:
    TImageKind fImageKind = TImageKind::ikNone;
    QString fTitle, fContent;
    QColor fTitleColor = QColor(0, 0, 255);
    QColor fContentColor = QColor(0, 0, 0);
    TTaskButtons fButtons{TTaskButton::tbOk};
    TTaskButton fDefaultButton = TTaskButton::tbOk;
    int fCountDown = -1;
};

// The answer TELVARAN_DIALOGS gives for a dialog with these buttons; tbNone when unset or not
// one of its three values.
TTaskButton UnattendedAnswer(const TTaskButtons& Buttons, TTaskButton DefaultButton);

// The answer while the program closes: Cancel, No or Abort when offered, else the default button.
TTaskButton ClosingAnswer(const TTaskButtons& Buttons, TTaskButton DefaultButton);

} // namespace telvaran
