#pragma once

#include "framework/ui/DialogBar.h"

#include <QMap>

class QTreeWidget;
class QTreeWidgetItem;

namespace telvaran {

class TClientDataSet;

// "Mükellef Ayrıntıları": the current firm-store record in a vertical grid by categories, opened on
// "Vergi No". "F9: Tamam" writes the changed rows into the record and posts it; cancel leaves the
// record as it was. Secrets are edited masked, never shown.
class TDialogTelvaranCustomerDetails : public TDialogBottomOkCancel {
    Q_OBJECT

public:
    explicit TDialogTelvaranCustomerDetails(TClientDataSet& Firms, QWidget* Owner = nullptr);

    QTreeWidget* Grid() const { return cxDBVerticalGrid; }
    // The editor of a field's row (QLineEdit, QComboBox or QCheckBox); none for an unknown field.
    QWidget* Editor(const QString& Field) const { return fEditors.value(Field); }

    void accept() override;

private:
    void addRow(QTreeWidgetItem* Category, const char16_t* Caption, const QString& Field);
    QVariant editorValue(const QString& Field) const;

    TClientDataSet& fFirms;
    QTreeWidget* cxDBVerticalGrid = nullptr;
    QMap<QString, QWidget*> fEditors;
};

// Shows the details of the current taxpayer; true when the record was posted with changes.
bool OpenCustomerDetails(TClientDataSet& Firms, QWidget* Owner = nullptr);

} // namespace telvaran
