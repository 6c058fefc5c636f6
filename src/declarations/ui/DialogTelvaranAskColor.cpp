/*
 * Asks for one of four colours through toggle buttons and returns its text. The position in
 * kColours ties everything together: it is the button's id in the group, the index ColourButton()
 * takes and the row Colour() reads the text from.
 */
#include "declarations/ui/DialogTelvaranAskColor.h"

#include "declarations/DeclarationsTexts.h"
#include "declarations/ui/DeclarationWindows.h"
#include "framework/StringConversions.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace telvaran {

namespace {

struct ColourItem {
    const char16_t* Button;
    const char16_t* Value;
    const char* Name;
};
// Reordering the rows changes the ids and so what ColourButton() returns for an index; a new row
// gets its button without further code.
const ColourItem kColours[] = {
    {declarations_texts::ColorGreyButton, declarations_texts::ColorGrey, "ButtonGri"},
    {declarations_texts::ColorBlueButton, declarations_texts::ColorBlue, "ButtonMavi"},
    {declarations_texts::ColorGreenButton, declarations_texts::ColorGreen, "ButtonYesil"},
    {declarations_texts::ColorRedButton, declarations_texts::ColorRed, "ButtonKirmizi"},
};

} // namespace

TDialogTelvaranAskColor::TDialogTelvaranAskColor(QWidget* Owner) : TDialogBottomOkCancel(Owner) {
    // Callers own it (on their stack).
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(text(declarations_texts::AskColorCaption));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->addWidget(new QLabel(text(declarations_texts::AskColorText), ClientArea()));
    auto* row = new QHBoxLayout;
    fGroup = new QButtonGroup(this);
    fGroup->setExclusive(true);
    int id = 0;
    for (const ColourItem& item : kColours) {
        auto* button = new QPushButton(text(item.Button), ClientArea());
        button->setObjectName(QString::fromLatin1(item.Name));
        button->setCheckable(true);
        // Dialog push buttons are auto-default otherwise, and Enter could then toggle a colour.
        button->setAutoDefault(false);
        fGroup->addButton(button, id++);
        row->addWidget(button);
    }
    layout->addLayout(row);
    // Nothing to confirm until a colour is chosen.
    OkButton()->setEnabled(false);
    // In an exclusive group the signal comes for the button going up as well as the one going
    // down, so the handler asks the group instead of trusting one signal.
    connect(fGroup, &QButtonGroup::idToggled, this, [this] { OkButton()->setEnabled(fGroup->checkedId() >= 0); });
}

QPushButton* TDialogTelvaranAskColor::ColourButton(int Index) const {
    return qobject_cast<QPushButton*>(fGroup->button(Index));
}

QString TDialogTelvaranAskColor::Colour() const {
    const int id = fGroup->checkedId();
    // A colour chosen before cancelling is dropped here.
    if (result() != QDialog::Accepted || id < 0 || id >= static_cast<int>(std::size(kColours)))
        return {};
    return text(kColours[id].Value);
}

QString AskTaxPlateColour(QWidget* Owner) {
    TDialogTelvaranAskColor dialog(Owner);
    RunDeclarationWindow(dialog);
    return dialog.Colour();
}

} // namespace telvaran
