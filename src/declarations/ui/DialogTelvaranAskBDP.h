#pragma once

#include "declarations/DeclarationDialogs.h"
#include "framework/ui/DialogBar.h"

class QCheckBox;
class QComboBox;

namespace telvaran {

// "B.D.P. Programına E-Beyanname Gönderimi": the drive of the preparation program and whether the
// copy's name ends with "_". Answer() after exec(): the drive only when accepted, the check box always.
class TDialogTelvaranAskBDP : public TDialogBottomOkCancel {
    Q_OBJECT

public:
    explicit TDialogTelvaranAskBDP(const TAskBDPRequest& Request, QWidget* Owner = nullptr);

    QComboBox* DriveBox() const { return cxComboBoxSurucu; }
    QCheckBox* UnderScoreBox() const { return cxCheckBoxUnderScore; }
    TAskBDPAnswer Answer() const;

private:
    QComboBox* cxComboBoxSurucu = nullptr;
    QCheckBox* cxCheckBoxUnderScore = nullptr;
};

} // namespace telvaran
