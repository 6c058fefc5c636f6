#include "framework/ui/ExitAction.h"

#include "framework/FrameworkTexts.h"
#include "framework/ui/FormBehaviour.h"
#include "framework/ui/FormRoot.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

namespace telvaran {

namespace {

constexpr char kExitName[] = "ApplicationExit";

void Evaluate(QAction* Action, const QWidget* Window) {
    // A modal window is not yet the active modal one while it is being shown.
    Action->setEnabled(FormBehaviour::MainWindow() != nullptr && !IsModalWindowOpen() && !Window->isModal());
}

// Re-evaluates the action whenever a modal window blocks or frees its window, and when it is shown.
class ExitActionWatch : public QObject {
public:
    ExitActionWatch(QAction* Action, QWidget* Window) : QObject(Action), fAction(Action), fWindow(Window) {
        Window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        switch (Event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
        case QEvent::Show:
        case QEvent::WindowActivate:
            Evaluate(fAction, fWindow);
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
    if (!main || IsModalWindowOpen())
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
    Evaluate(action, Window);
    Window->addAction(action);
}

QAction* ExitAction(const QWidget* Window) {
    for (QAction* action : Window->actions())
        if (action->objectName() == QLatin1String(kExitName))
            return action;
    return nullptr;
}

} // namespace telvaran
