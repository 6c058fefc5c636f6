#pragma once

#include "framework/ui/DialogBar.h"

class QButtonGroup;
class QPushButton;

namespace telvaran {

// "Vergi Levhası Rengi": one of four toggle buttons. Colour() after exec(): "Gri", "Mavi", "Yeşil"
// or "Kırmızı" when accepted with a colour chosen, else empty.
class TDialogTelvaranAskColor : public TDialogBottomOkCancel {
    Q_OBJECT

public:
    explicit TDialogTelvaranAskColor(QWidget* Owner = nullptr);

    QPushButton* ColourButton(int Index) const; // 0..3 in the order above
    QString Colour() const;

private:
    QButtonGroup* fGroup = nullptr;
};

// Shows the dialog; the colour, or empty when none was chosen.
QString AskTaxPlateColour(QWidget* Owner = nullptr);

} // namespace telvaran
