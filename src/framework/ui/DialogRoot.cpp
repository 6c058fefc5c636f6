/*
 * Gives a QDialog the shared window behaviour: the constructor settles the owner before attaching
 * FormBehaviour, and the remaining methods forward to it with this dialog as the subject.
 */
#include "framework/ui/DialogRoot.h"

#include "framework/ui/FormBehaviour.h"

namespace telvaran {

TDialogRoot::TDialogRoot(QWidget* Owner) : QDialog(Owner ? Owner : FormBehaviour::ChooseOwner()) {
    FormBehaviour::Attach(this);
    FormBehaviour::InheritStayOnTop(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool TDialogRoot::UseIniFile() const {
    return FormBehaviour::UseIniFile(this);
}
void TDialogRoot::SetUseIniFile(bool On) {
    FormBehaviour::SetUseIniFile(this, On);
}
void TDialogRoot::SetButtonBarKeys(bool On) {
    FormBehaviour::SetButtonBarKeys(this, On);
}

} // namespace telvaran
