#pragma once

#include "framework/ui/DialogRoot.h"

class QPushButton;

namespace telvaran {

// Where a button-bar dialog puts its buttons. The Top variants also have a band at the top (for a
// heading or a toolbar) above the client area.
enum class TButtonPlacement { Bottom, Right, TopBottom, TopRight };

// A dialog with a bar of "F9: Tamam" (accepts) and, when asked, "F10: İptal" (rejects); F9, F10 and
// Escape work on them. Subclasses put their controls into ClientArea() (and TopArea()).
class TDialogBar : public TDialogRoot {
    Q_OBJECT

public:
    TDialogBar(TButtonPlacement Placement, bool WithCancel, QWidget* Owner = nullptr);

    TButtonPlacement Placement() const { return fPlacement; }
    QWidget* TopArea() const { return fTopArea; } // none without a top band
    QWidget* ClientArea() const { return fClientArea; }
    QWidget* ButtonBar() const { return fButtonBar; }
    QPushButton* OkButton() const { return fOk; }
    QPushButton* CancelButton() const { return fCancel; } // none in the OK-only variants

    // The top band's bold heading over an information line. Top variants only, once.
    void SetHeading(const QString& Heading, const QString& Information);

private:
    TButtonPlacement fPlacement;
    QWidget* fTopArea = nullptr;
    QWidget* fClientArea = nullptr;
    QWidget* fButtonBar = nullptr;
    QPushButton* fOk = nullptr;
    QPushButton* fCancel = nullptr;
};

// The named variants; they differ only in placement and buttons.
#define TELVARAN_DIALOG_BAR(Class, Placement, WithCancel)                                                    \
    class Class : public TDialogBar {                                                                        \
    public:                                                                                                  \
        explicit Class(QWidget* Owner = nullptr)                                                             \
            : TDialogBar(TButtonPlacement::Placement, WithCancel, Owner) {}                                  \
    };
TELVARAN_DIALOG_BAR(TDialogBottomOk, Bottom, false)
TELVARAN_DIALOG_BAR(TDialogBottomOkCancel, Bottom, true)
TELVARAN_DIALOG_BAR(TDialogRightOk, Right, false)
TELVARAN_DIALOG_BAR(TDialogRightOkCancel, Right, true)
TELVARAN_DIALOG_BAR(TDialogTopBottomOk, TopBottom, false)
TELVARAN_DIALOG_BAR(TDialogTopBottomOkCancel, TopBottom, true)
TELVARAN_DIALOG_BAR(TDialogTopRightOk, TopRight, false)
TELVARAN_DIALOG_BAR(TDialogTopRightOkCancel, TopRight, true)
#undef TELVARAN_DIALOG_BAR

} // namespace telvaran
