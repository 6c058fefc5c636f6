#pragma once

// The window side of the two store editors: binds one widget per control of the editor's logic,
// shows the changed controls in blue, the control's hint while it has the focus, and saves or asks
// on closing as the logic says.
#include "framework/ui/DialogBar.h"
#include "mail/StoreEditModel.h"

#include <memory>
#include <vector>

class QWidget;

namespace telvaran {

class TDialogStoreEdit : public TDialogTopBottomOkCancel {
    Q_OBJECT

public:
    // The widget of a control; none for a control the window does not show.
    QWidget* ControlWidget(int control) const { return fWidgets[control]; }
    TStoreEditModel& Model() const { return *fModel; }

public slots:
    void accept() override;
    void reject() override;

protected:
    TDialogStoreEdit(std::unique_ptr<TStoreEditModel> model, QWidget* owner);
    // Takes a line edit, check box, spin box or combo box for each control (in control order,
    // already named and filled with its list entries) and shows the logic's values in them.
    void Bind(std::vector<QWidget*> widgets);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showControl(int control);
    void userChanged(int control);
    void focusRefused();

    std::unique_ptr<TStoreEditModel> fModel;
    std::vector<QWidget*> fWidgets;
    bool fShowing = false; // the window is putting the logic's value into a widget
};

} // namespace telvaran
