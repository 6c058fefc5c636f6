/*
 * Keeps a set of input widgets and an editing model in step, both addressed by the same control
 * index. Bind() connects the widgets; after that the user's changes go through userChanged() into
 * the model, and values come back through showControl(), called directly or by way of the model's
 * OnShow. fShowing separates the two directions, so that a value being displayed is not taken for
 * an edit. Whether the window may close is decided by the model, which accept() and reject() ask
 * first.
 */
#include "mail/ui/StoreEditDialog.h"

#include "core/CoreTexts.h"
#include "framework/StringConversions.h"
#include "framework/ui/LineEditRewrite.h"
#include "framework/ui/RichHint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace telvaran {

TDialogStoreEdit::TDialogStoreEdit(std::unique_ptr<TStoreEditModel> model, QWidget* owner)
    : TDialogTopBottomOkCancel(owner), fModel(std::move(model)) {
    // The entry routine owns the dialog; it is freed when that returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    OkButton()->setText(text(core_texts::ButtonSave));
}

void TDialogStoreEdit::Bind(std::vector<QWidget*> widgets) {
    fWidgets = std::move(widgets);
    // The position in the vector is the control number, so a control without a widget still needs
    // its null entry; leaving it out would shift every later control.
    for (std::size_t i = 0; i < fWidgets.size(); ++i) {
        const int control = static_cast<int>(i);
        QWidget* widget = fWidgets[i];
        if (!widget)
            continue;
        widget->installEventFilter(this);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // A length of 0 or less leaves Qt's own limit in place. The limit is set before
            // showControl() below puts in the first text.
            if (const int length = fModel->MaxLength(control); length > 0)
                edit->setMaxLength(length);
            if (fModel->Masked(control))
                edit->setEchoMode(QLineEdit::Password);
            // Typing only: the logic's own changes arrive through showControl().
            connect(edit, &QLineEdit::textEdited, this, [this, control] { userChanged(control); });
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            connect(box, &QCheckBox::toggled, this, [this, control] { userChanged(control); });
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            connect(spin, &QSpinBox::textChanged, this, [this, control] { userChanged(control); });
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            connect(combo, &QComboBox::currentIndexChanged, this, [this, control] { userChanged(control); });
        }
        showControl(control);
    }
    // Set last, when every entry of fWidgets is in place for the showControl() calls it triggers.
    fModel->OnShow = [this](int control) { showControl(control); };
}

void TDialogStoreEdit::showControl(int control) {
    QWidget* widget = fWidgets[control];
    if (!widget)
        return;
    const QVariant value = fModel->Value(control);
    fShowing = true;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Equal text is left alone because setText() would move the cursor to the end and drop the
        // undo history while the user is typing.
        if (edit->text() != value.toString())
            edit->setText(value.toString());
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setChecked(value.toBool());
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        // Compared as text, like the line edit: an entry that already reads as the model's value
        // is not reformatted.
        if (spin->cleanText() != value.toString())
            spin->setValue(value.toInt());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setCurrentIndex(value.toInt());
    }
    fShowing = false;
    // Starts from the application's palette each time, so the blue disappears once the model no
    // longer reports the control as changed.
    QPalette palette = QApplication::palette(widget);
    if (fModel->Changed(control)) {
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(role, Qt::blue);
    }
    widget->setPalette(palette);
}

void TDialogStoreEdit::userChanged(int control) {
    // Check boxes, spin boxes and combo boxes also signal when showControl() sets them; without
    // this test the model would receive its own value as an edit.
    if (fShowing)
        return;
    QWidget* widget = fWidgets[control];
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        RewriteTyped(edit, fModel->UserEdit(control, edit->text()).toString());
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        fModel->UserEdit(control, box->isChecked());
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        fModel->UserEdit(control, spin->cleanText());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        fModel->UserEdit(control, combo->currentIndex());
    }
    // Shown again even after the user's own change, because the model may have settled on another
    // value and the colour may have to change.
    showControl(control);
}

// Only observes: the result is the base class's, so a focus, key or mouse event handled here still
// reaches the widget.
bool TDialogStoreEdit::eventFilter(QObject* watched, QEvent* event) {
    for (std::size_t i = 0; i < fWidgets.size(); ++i) {
        if (fWidgets[i] != watched)
            continue;
        switch (event->type()) {
        case QEvent::FocusIn:
            fModel->Enter(static_cast<int>(i));
            ShowHint(fWidgets[i], fModel->Controls()[i].Hint);
            break;
        case QEvent::FocusOut:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress: // a list about to drop down
            HideHint();
            break;
        default:
            break;
        }
        break;
    }
    return TDialogTopBottomOkCancel::eventFilter(watched, event);
}

// Puts the focus on the control the model names after a refusal. A negative number or a control
// without a widget leaves the focus where it is.
void TDialogStoreEdit::focusRefused() {
    const int control = fModel->FocusControl();
    if (control >= 0 && fWidgets[control])
        fWidgets[control]->setFocus();
}

void TDialogStoreEdit::accept() {
    if (fModel->Save() == TSaveResult::Refused) {
        focusRefused();
        return;
    }
    HideHint();
    TDialogTopBottomOkCancel::accept();
}

void TDialogStoreEdit::reject() {
    if (!fModel->CloseQuery()) {
        focusRefused();
        return;
    }
    HideHint();
    TDialogTopBottomOkCancel::reject();
}

} // namespace telvaran
