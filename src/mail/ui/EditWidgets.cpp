/*
 * Creates the labelled rows of the edit forms. The public functions all go through one template
 * that makes, names and places the control, then add what their kind needs, such as a range or a
 * list of choices.
 */
#include "mail/ui/EditWidgets.h"

#include "framework/StringConversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace telvaran {

namespace {

template <class Widget> Widget* addRow(QFormLayout* form, const char* name, const char16_t* caption) {
    // Created without a parent; addRow gives control and label to the widget the form is laid out
    // on, which then owns them.
    auto* widget = new Widget;
    widget->setObjectName(QString::fromLatin1(name));
    auto* label = new QLabel(text(caption));
    // Lets an & shortcut in the caption move the focus to the control.
    label->setBuddy(widget);
    form->addRow(label, widget);
    return widget;
}

} // namespace

QLineEdit* AddText(QFormLayout* form, const char* name, const char16_t* caption) {
    return addRow<QLineEdit>(form, name, caption);
}

QCheckBox* AddCheck(QFormLayout* form, const char* name, const char16_t* caption) {
    return addRow<QCheckBox>(form, name, caption);
}

QSpinBox* AddNumber(QFormLayout* form, const char* name, const char16_t* caption, int minimum, int maximum) {
    auto* spin = addRow<QSpinBox>(form, name, caption);
    spin->setRange(minimum, maximum);
    return spin;
}

QComboBox* AddChoice(QFormLayout* form, const char* name, const char16_t* caption,
                     const std::vector<TLookupRow>& table) {
    auto* combo = addRow<QComboBox>(form, name, caption);
    // Only the text is stored, so the table's order carries the meaning: its third row becomes
    // index 2.
    for (const TLookupRow& row : table)
        combo->addItem(row.Text);
    return combo;
}

} // namespace telvaran
