#pragma once

// The editors' rows: a label and its control, named as the logic's field controls are named.
#include "mail/StoreLayouts.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;

namespace telvaran {

QLineEdit* AddText(QFormLayout* form, const char* name, const char16_t* caption);
QCheckBox* AddCheck(QFormLayout* form, const char* name, const char16_t* caption);
QSpinBox* AddNumber(QFormLayout* form, const char* name, const char16_t* caption, int minimum, int maximum);
// A drop-down list of the table's texts; the position is the stored number.
QComboBox* AddChoice(QFormLayout* form, const char* name, const char16_t* caption,
                     const std::vector<TLookupRow>& table);

} // namespace telvaran
