/*
 * Gives each window its own exit action and keeps the enabled state of all of them in line with
 * one shared condition. AttachExitAction creates the action with a watch that filters the window's
 * events and re-evaluates on show, activation and modal blocking; a new rule reaches the watches
 * through UpdateExitActions. Triggering the action tests the condition again before closing the
 * main window.
 */
#include "framework/ui/ExitAction.h"

#include "framework/FrameworkTexts.h"
#include "framework/ui/FormBehaviour.h"
#include "framework/ui/FormRoot.h"

#include <QAction>
#include <QEvent>
#include <QList>
#include <QWidget>

namespace telvaran {

namespace {

constexpr char kExitName[] = "ApplicationExit";

std::function<bool()>& ExitRule() {
    static std::function<bool()> rule;
    return rule;
}

// The rule is asked last, only with a main window and no modal one. An empty rule counts as yes
// and must be tested first, since calling an empty std::function throws.
bool MayExit() {
    return FormBehaviour::MainWindow() != nullptr && !IsModalWindowOpen() && (!ExitRule() || ExitRule()());
}

void EvaluateAction(QAction* Action, const QWidget* Window) {
    // A modal window is not yet the active modal one while it is being shown.
    Action->setEnabled(MayExit() && !Window->isModal());
}

// Re-evaluates the action whenever a modal window blocks or frees its window, and when it is shown.
class ExitActionWatch : public QObject {
public:
    // Watches enter the list in the constructor and leave it in the destructor, so it holds only
    // live ones.
    static QList<ExitActionWatch*>& All() {
        static QList<ExitActionWatch*> all;
        return all;
    }
    ~ExitActionWatch() override { All().removeOne(this); }
    void Evaluate() { EvaluateAction(fAction, fWindow); }

    // Being a child of the action, which the window owns, the watch is freed along with them.
    ExitActionWatch(QAction* Action, QWidget* Window) : QObject(Action), fAction(Action), fWindow(Window) {
        Window->installEventFilter(this);
        All().append(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        switch (Event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
        case QEvent::Show:
        case QEvent::WindowActivate:
            Evaluate();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QAction* fAction;
    QWidget* fWindow;
};

void CloseMainWindow() {
    QWidget* main = FormBehaviour::MainWindow();
    if (!MayExit())
        return;
    if (main->isMinimized())
        main->showNormal();
    main->close();
}

} // namespace

void AttachExitAction(QWidget* Window) {
    auto* action = new QAction(framework_texts::ActionExit(), Window);
    action->setObjectName(QLatin1String(kExitName));
    action->setToolTip(QString(framework_texts::ActionExit()).remove(u'&').remove(u'.'));
    action->setStatusTip(framework_texts::ActionExitHint());
    QObject::connect(action, &QAction::triggered, action, [] { CloseMainWindow(); });
    new ExitActionWatch(action, Window);
    EvaluateAction(action, Window);
    Window->addAction(action);
}

// The parameter hides the function MayExit() in this body; an empty one removes the rule.
void SetExitRule(std::function<bool()> MayExit) {
    ExitRule() = std::move(MayExit);
    UpdateExitActions();
}

void UpdateExitActions() {
    for (ExitActionWatch* watch : ExitActionWatch::All())
        watch->Evaluate();
}

QAction* ExitAction(const QWidget* Window) {
    for (QAction* action : Window->actions())
        if (action->objectName() == QLatin1String(kExitName))
            return action;
    return nullptr;
}

} // namespace telvaran
