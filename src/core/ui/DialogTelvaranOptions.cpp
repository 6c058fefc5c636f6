/*
 * Lets the user edit the stored options and writes them back on acceptance. The constructor builds
 * the controls and then fills them through LoadValues(); values() reads them back, and accept()
 * passes the result to SaveOptions(). The first-run form blocks every way out except acceptance,
 * in the constructor, in reject() and in closeEvent(). ShowOptionsDialog() is the entry that also
 * covers runs without a user.
 */
#include "core/ui/DialogTelvaranOptions.h"

#include "core/Identity.h"
#include "core/CoreTexts.h"
#include "framework/Closing.h"
#include "framework/DialogHold.h"
#include "framework/ui/FormRoot.h"
#include "framework/ui/LineEditRewrite.h"
#include "framework/StringConversions.h"
#include "framework/TaskDialog.h"
#include "framework/TurkishText.h"
#include "platform/DriveMap.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace telvaran {
namespace {

// The buddy makes the caption's "&" letter move the focus to the control. The label has no parent
// until a layout takes it.
QLabel* labelFor(const char16_t* caption, QWidget* buddy) {
    auto* label = new QLabel(text(caption));
    label->setBuddy(buddy);
    return label;
}

} // namespace

TDialogTelvaranOptions::TDialogTelvaranOptions(Identity& identity, bool firstRun, QWidget* owner)
    : TDialogTopBottomOkCancel(owner), fIdentity(identity), fFirstRun(firstRun) {
    // The caller owns the dialog and reads its values after exec().
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("TDialogTelvaranOptions"));
    setWindowTitle(text(core_texts::OptionsCaption));

    SetHeading(text(core_texts::OptionsCaption), text(core_texts::OptionsInformation));

    cxCheckBoxStartWithOS = new QCheckBox(text(core_texts::OptionsStartWithOS));
    cxSpinEditMinutes = new QSpinBox;
    // The range must be set before LoadValues(), because setValue() clamps to the current range; a
    // stored number outside it appears as the nearest limit.
    cxSpinEditMinutes->setRange(MinutesMinimum, MinutesMaximum);
    cxComboBoxSrcDriveZent = new QComboBox;
    cxComboBoxSrcDriveZentBri = new QComboBox;
    cxComboBoxDstDrive = new QComboBox;
    cxTextEditDescription = new QLineEdit;
    cxLabelDescription = labelFor(core_texts::OptionsDescription, cxTextEditDescription);
    // textEdited fires for typing only, not for setText(), so loading the stored description does
    // not pass through the case rewriting.
    connect(cxTextEditDescription, &QLineEdit::textEdited, this, &TDialogTelvaranOptions::DescriptionEdited);

    auto* drives = new QGroupBox;
    auto* driveForm = new QFormLayout(drives);
    driveForm->addRow(labelFor(core_texts::OptionsSrcDriveZent, cxComboBoxSrcDriveZent), cxComboBoxSrcDriveZent);
    driveForm->addRow(labelFor(core_texts::OptionsSrcDriveZentBri, cxComboBoxSrcDriveZentBri), cxComboBoxSrcDriveZentBri);
    driveForm->addRow(labelFor(core_texts::OptionsDstDrive, cxComboBoxDstDrive), cxComboBoxDstDrive);
    driveForm->addRow(cxLabelDescription, cxTextEditDescription);
    auto* client = new QFormLayout(ClientArea());
    client->addRow(cxCheckBoxStartWithOS);
    client->addRow(labelFor(core_texts::OptionsMinutes, cxSpinEditMinutes), cxSpinEditMinutes);
    client->addRow(drives);

    ButtonSave = OkButton();
    ButtonSave->setText(text(core_texts::ButtonSave));
    ButtonCancel = CancelButton();
    // Hiding the button and the close box only removes the visible ways out; Escape and close()
    // are stopped in reject() and closeEvent().
    if (fFirstRun) {
        ButtonCancel->hide();
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    // Comes last because it writes into the controls created above.
    LoadValues();
}

void TDialogTelvaranOptions::LoadValues() {
    const DriveLists lists = BuildDriveLists(DriveMap::active());
    const OptionsValues stored = LoadOptions(fIdentity);
    const QString programFile = fIdentity.context().programFile;
    cxComboBoxSrcDriveZent->addItems(lists.zent);
    // The index refers to the list just added, so the combo box and SelectDrive() must be given
    // the same list.
    cxComboBoxSrcDriveZent->setCurrentIndex(SelectDrive(lists.zent, stored.sourceDriveZent, programFile));
    cxComboBoxSrcDriveZentBri->addItems(lists.zentBri);
    cxComboBoxSrcDriveZentBri->setCurrentIndex(SelectDrive(lists.zentBri, stored.sourceDriveZentBri, programFile));
    cxComboBoxDstDrive->addItems(lists.backup);
    // The destination is chosen without the program's own path, unlike the two sources.
    cxComboBoxDstDrive->setCurrentIndex(SelectDrive(lists.backup, stored.destinationDrive, QString()));
    cxCheckBoxStartWithOS->setChecked(stored.startWithOS);
    cxSpinEditMinutes->setValue(stored.minutes);
    fDescriptionVisible = stored.descriptionVisible;
    // Kept aside so that values() can return it unchanged when the field is hidden.
    fLoadedDescription = stored.description;
    cxTextEditDescription->setText(stored.description);
    cxLabelDescription->setVisible(fDescriptionVisible);
    cxTextEditDescription->setVisible(fDescriptionVisible);
    if (fDescriptionVisible)
        resize(491, 319);
}

// Applies the name casing after each edit by the user, so the field shows what will be saved.
void TDialogTelvaranOptions::DescriptionEdited(const QString& typed) {
    RewriteTyped(cxTextEditDescription, NameSurnameCase(typed));
}

OptionsValues TDialogTelvaranOptions::values() const {
    OptionsValues values;
    values.startWithOS = cxCheckBoxStartWithOS->isChecked();
    values.minutes = cxSpinEditMinutes->value();
    values.sourceDriveZent = cxComboBoxSrcDriveZent->currentText();
    values.sourceDriveZentBri = cxComboBoxSrcDriveZentBri->currentText();
    values.destinationDrive = cxComboBoxDstDrive->currentText();
    // A hidden field must not change the stored text, so the loaded one is handed back.
    values.description = fDescriptionVisible ? cxTextEditDescription->text() : fLoadedDescription;
    values.descriptionVisible = fDescriptionVisible;
    return values;
}

void TDialogTelvaranOptions::accept() {
    TDialogTopBottomOkCancel::accept();
    // The controls can still be read after the base class has closed the dialog, since
    // WA_DeleteOnClose is off.
    SaveOptions(fIdentity, values());
}

void TDialogTelvaranOptions::reject() {
    // In the first run a refusal is ignored. TFormTelvaran::Shutdown() relies on noticing this: it
    // stops when the same dialog is still there after reject().
    if (!fFirstRun)
        TDialogTopBottomOkCancel::reject();
}

void TDialogTelvaranOptions::closeEvent(QCloseEvent* event) {
    // Once the dialog has been accepted, the close goes through in the first run too.
    if (fFirstRun && result() != QDialog::Accepted) {
        event->ignore();
        return;
    }
    TDialogTopBottomOkCancel::closeEvent(event);
}

bool ShowOptionsDialog(Identity& identity, bool firstRun, QWidget* owner) {
    // Only one options dialog may exist; a second request returns false, as if nothing had been
    // saved.
    if (IsFormOpen<TDialogTelvaranOptions>())
        return false;
    TDialogTelvaranOptions dialog(identity, firstRun, owner);
    // Unattended (TELVARAN_DIALOGS): nothing is shown and what the dialog offers is saved, as F9
    // would; a held run waits for its release first.
    if (UnattendedAnswer({TTaskButton::tbOk}, TTaskButton::tbOk) != TTaskButton::tbNone) {
        if (DialogsHeldMode())
            WaitForDialogRelease();
        // The program may have begun to close during the wait; then nothing is saved.
        if (ProgramClosing::IsClosing())
            return false;
        // Without exec(), this saves the values LoadValues() put into the controls.
        dialog.accept();
        return true;
    }
    return dialog.exec() == QDialog::Accepted;
}

} // namespace telvaran
