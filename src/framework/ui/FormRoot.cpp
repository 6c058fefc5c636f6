/*
 * Sets up the base window through FormBehaviour and answers questions about open windows by
 * walking the application's top-level widgets, with no list of its own.
 */
#include "framework/ui/FormRoot.h"

#include "framework/ui/FormBehaviour.h"

#include <QApplication>

namespace telvaran {

TFormRoot::TFormRoot(QWidget* Owner) : QWidget(Owner ? Owner : FormBehaviour::ChooseOwner(), Qt::Window) {
    FormBehaviour::Attach(this);
    FormBehaviour::InheritStayOnTop(this);
}

bool TFormRoot::UseIniFile() const {
    return FormBehaviour::UseIniFile(this);
}
void TFormRoot::SetUseIniFile(bool On) {
    FormBehaviour::SetUseIniFile(this, On);
}

// A hidden window does not count. With several matches the order of topLevelWidgets() decides.
QWidget* FindForm(const QMetaObject& Class) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->metaObject()->inherits(&Class))
            return window;
    return nullptr;
}

bool IsFormOpen(const QMetaObject& Class) {
    return FindForm(Class) != nullptr;
}

bool IsModalWindowOpen() {
    return QApplication::activeModalWidget() != nullptr;
}

void CloseNonModalWindows(const QWidget* Except) {
    // topLevelWidgets() returns the list by value, so windows closing do not disturb the loop.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != Except && window->isVisible() && !window->isModal())
            window->close();
}

} // namespace telvaran
