#pragma once

#include "core/OptionsModel.h"
#include "framework/ui/DialogBar.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace telvaran {

class Identity;

// The options dialog over the terminal's "Settings". In its first-run form it cannot be cancelled:
// the cancel button is hidden, the close box does nothing and Escape therefore saves.
class TDialogTelvaranOptions : public TDialogTopBottomOkCancel {
    Q_OBJECT

public:
    TDialogTelvaranOptions(Identity& identity, bool firstRun, QWidget* owner = nullptr);

    QCheckBox* cxCheckBoxStartWithOS = nullptr;
    QSpinBox* cxSpinEditMinutes = nullptr;
    QComboBox* cxComboBoxSrcDriveZent = nullptr;
    QComboBox* cxComboBoxSrcDriveZentBri = nullptr;
    QComboBox* cxComboBoxDstDrive = nullptr;
    QLabel* cxLabelDescription = nullptr;
    QLineEdit* cxTextEditDescription = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonCancel = nullptr;

    // What the controls hold now.
    OptionsValues values() const;

public slots:
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadValues();
    void DescriptionEdited(const QString& text);

    Identity& fIdentity;
    bool fFirstRun;
    bool fDescriptionVisible = false;
    QString fLoadedDescription;
};

// Shows the options dialog modally unless one is open already; true when the user saved.
bool ShowOptionsDialog(Identity& identity, bool firstRun, QWidget* owner = nullptr);

} // namespace telvaran
