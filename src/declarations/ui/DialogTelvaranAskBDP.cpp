/*
 * Builds the dialog that asks for a drive and the underscore option, filled from the request, and
 * turns the widgets' state into an answer once it has run.
 */
#include "declarations/ui/DialogTelvaranAskBDP.h"

#include "declarations/DeclarationsTexts.h"
#include "framework/StringConversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace telvaran {

TDialogTelvaranAskBDP::TDialogTelvaranAskBDP(const TAskBDPRequest& Request, QWidget* Owner)
    : TDialogBottomOkCancel(Owner) {
    setWindowTitle(text(declarations_texts::AskBdpCaption));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->addWidget(new QLabel(text(declarations_texts::AskBdpText), ClientArea()));
    cxComboBoxSurucu = new QComboBox(ClientArea());
    cxComboBoxSurucu->setObjectName(QStringLiteral("cxComboBoxSurucu"));
    cxComboBoxSurucu->addItems(Request.Drives);
    const int selected = static_cast<int>(Request.Drives.indexOf(Request.Selected));
    // A remembered drive that is no longer offered gives -1 and falls back to the first one: with
    // C: and D: offered and E: selected, C: is shown.
    cxComboBoxSurucu->setCurrentIndex(selected >= 0 ? selected : 0);
    layout->addWidget(cxComboBoxSurucu);
    cxCheckBoxUnderScore = new QCheckBox(text(declarations_texts::AskBdpUnderScore), ClientArea());
    cxCheckBoxUnderScore->setObjectName(QStringLiteral("cxCheckBoxUnderScore"));
    cxCheckBoxUnderScore->setChecked(Request.UnderScore);
    layout->addWidget(cxCheckBoxUnderScore);
    // With no drive to offer the dialog can only be cancelled, so an accepted answer carries a
    // drive from the list.
    OkButton()->setEnabled(!Request.Drives.isEmpty());
}

TAskBDPAnswer TDialogTelvaranAskBDP::Answer() const {
    TAskBDPAnswer answer;
    answer.UnderScore = cxCheckBoxUnderScore->isChecked();
    if (result() == QDialog::Accepted)
        answer.Drive = cxComboBoxSurucu->currentText();
    return answer;
}

} // namespace telvaran
