/*
 * Brings a message dialog to an answer and writes that answer to the notify log. Execute first
 * checks whether the program is closing, then waits out a hold, then tries the environment, and
 * has the presenter show the dialog only when that yields tbNone. Both the wait and the showing
 * run on the application's thread, so a worker that asks is blocked until they are done. The name
 * functions supply the words for the log, and the two answer functions choose a button without a
 * user.
 */
#include "framework/TaskDialog.h"

#include "framework/Closing.h"
#include "framework/DialogHold.h"
#include "framework/FrameworkTexts.h"
#include "framework/NotifyLog.h"
#include "framework/Presenter.h"

#include <QCoreApplication>
#include <QThread>

namespace telvaran {

QString TaskButtonName(TTaskButton Button) {
    switch (Button) {
    case TTaskButton::tbNone:
        return QStringLiteral("None");
    case TTaskButton::tbOk:
        return QStringLiteral("Ok");
    case TTaskButton::tbCancel:
        return QStringLiteral("Cancel");
    case TTaskButton::tbYes:
        return QStringLiteral("Yes");
    case TTaskButton::tbYesToAll:
        return QStringLiteral("YesToAll");
    case TTaskButton::tbNo:
        return QStringLiteral("No");
    case TTaskButton::tbNoToAll:
        return QStringLiteral("NoToAll");
    case TTaskButton::tbAll:
        return QStringLiteral("All");
    case TTaskButton::tbAbort:
        return QStringLiteral("Abort");
    case TTaskButton::tbReTry:
        return QStringLiteral("ReTry");
    case TTaskButton::tbIgnore:
        return QStringLiteral("Ignore");
    }
    // Reached only by a value outside the enumeration, since every enumerator has its own case
    // above.
    return {};
}

QString ImageKindName(TImageKind Kind) {
    switch (Kind) {
    case TImageKind::ikNone:
        return QStringLiteral("none");
    case TImageKind::ikInformation:
        return QStringLiteral("information");
    case TImageKind::ikWarning:
        return QStringLiteral("warning");
    case TImageKind::ikError:
        return QStringLiteral("error");
    case TImageKind::ikForbidden:
        return QStringLiteral("forbidden");
    case TImageKind::ikConfirmation:
        return QStringLiteral("confirmation");
    case TImageKind::ikDelete:
        return QStringLiteral("delete");
    case TImageKind::ikExit:
        return QStringLiteral("exit");
    }
    return {};
}

QString TaskButtonCaption(TTaskButton Button) {
    switch (Button) {
    case TTaskButton::tbNone:
        // tbNone stands for no button, so it leaves the switch and gets the empty caption at the
        // end.
        break;
    case TTaskButton::tbOk:
        return framework_texts::TaskOk();
    case TTaskButton::tbCancel:
        return framework_texts::TaskCancel();
    case TTaskButton::tbYes:
        return framework_texts::TaskYes();
    case TTaskButton::tbYesToAll:
        return framework_texts::TaskYesToAll();
    case TTaskButton::tbNo:
        return framework_texts::TaskNo();
    case TTaskButton::tbNoToAll:
        return framework_texts::TaskNoToAll();
    case TTaskButton::tbAll:
        return framework_texts::TaskAll();
    case TTaskButton::tbAbort:
        return framework_texts::TaskAbort();
    case TTaskButton::tbReTry:
        return framework_texts::TaskReTry();
    case TTaskButton::tbIgnore:
        return framework_texts::TaskIgnore();
    }
    return {};
}

TTaskButton UnattendedAnswer(const TTaskButtons& Buttons, TTaskButton DefaultButton) {
    // Read anew at each call; case and surrounding blanks do not matter, so " Yes " counts as
    // "yes".
    const QString mode = qEnvironmentVariable("TELVARAN_DIALOGS").trimmed().toLower();
    // An empty set counts as a lone OK button, so begin() on the next line has an element to read.
    const TTaskButtons buttons = Buttons.empty() ? TTaskButtons{TTaskButton::tbOk} : Buttons;
    // A default that is not among the buttons gives way to the first one in enumeration order:
    // {tbNo, tbYes} with default tbOk gives tbYes.
    const TTaskButton def = buttons.count(DefaultButton) ? DefaultButton : *buttons.begin();
    if (mode == u"default" || mode == u"hold")
        return def;
    if (mode == u"yes")
        return buttons.count(TTaskButton::tbYes) ? TTaskButton::tbYes : def;
    if (mode == u"no")
        return buttons.count(TTaskButton::tbNo) ? TTaskButton::tbNo : def;
    // An unset variable arrives here as an empty mode; tbNone tells Execute to ask the user.
    return TTaskButton::tbNone;
}

TTaskButton ClosingAnswer(const TTaskButtons& Buttons, TTaskButton DefaultButton) {
    // The order of this list decides when several refusals are offered: {tbYes, tbNo, tbCancel}
    // gives tbCancel.
    for (const TTaskButton refusal : {TTaskButton::tbCancel, TTaskButton::tbNo, TTaskButton::tbAbort})
        if (Buttons.count(refusal))
            return refusal;
    // The condition is the whole of the || expression, so an empty set takes the default button
    // and begin() is read only when there is an element.
    return Buttons.count(DefaultButton) || Buttons.empty() ? DefaultButton : *Buttons.begin();
}

TTaskButton TTaskDialogEx::Execute(QWidget* owner) {
    // Nobody is asked while the program ends; whatever asked gets the refusal and stops.
    if (ProgramClosing::IsClosing())
        return ClosingAnswer(fButtons, fDefaultButton);
    if (DialogsHeldMode() && !DialogsReleased()) {
        // Logged before the wait, so the entry is there while the dialog is still held; the answer
        // follows as a second entry.
        LogDialog(ImageKindName(fImageKind), fTitle, fContent, QStringLiteral("Held"));
        const auto wait = [] { WaitForDialogRelease(); };
        QCoreApplication* app = QCoreApplication::instance();
        // A blocking queued call to the caller's own thread would deadlock, so on the
        // application's thread, or without an application object, the wait runs directly.
        if (app && QThread::currentThread() != app->thread())
            QMetaObject::invokeMethod(app, wait, Qt::BlockingQueuedConnection);
        else
            wait();
        // The program may have begun to close during the wait; the Held entry then gets no answer
        // entry after it.
        if (ProgramClosing::IsClosing())
            return ClosingAnswer(fButtons, fDefaultButton);
    }
    TTaskButton answer = UnattendedAnswer(fButtons, fDefaultButton);
    if (answer == TTaskButton::tbNone) {
        const auto run = [&] {
            // Nobody to ask: the default button, as in unattended use.
            TPresenter* presenter = Presenter();
            answer = presenter ? presenter->RunTaskDialog(*this, owner)
                               : (fButtons.count(fDefaultButton) || fButtons.empty() ? fDefaultButton
                                                                                    : *fButtons.begin());
        };
        // Dialogs belong to the main thread; a worker waits for the answer.
        QCoreApplication* app = QCoreApplication::instance();
        // The lambda captures answer and owner by reference; the call blocks until it has run, so
        // these locals outlive its use of them.
        if (app && QThread::currentThread() != app->thread())
            QMetaObject::invokeMethod(app, run, Qt::BlockingQueuedConnection);
        else
            run();
    }
    LogDialog(ImageKindName(fImageKind), fTitle, fContent, TaskButtonName(answer));
    return answer;
}

} // namespace telvaran
