#pragma once

#include "documents/TemplateDesignerModel.h"
#include "framework/ui/DialogBar.h"
#include "platform/CodePage.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace telvaran {

// "Karşılık Değerleri": the value translations of one template row; "F9: Kaydet" writes the whole
// table back, the other rows' translations included.
class TDialogTelvaranValues : public TDialogTopBottomOkCancel {
    Q_OBJECT
public:
    explicit TDialogTelvaranValues(QWidget* Owner = nullptr);

    int RecNo = 0;
    QString FileName; // native path of the ".Val" file
    CodePage AnsiCodePage = CodePage::Cp1254;
    QTableWidget* cxGridValues = nullptr;

    void FormShow();
    void InsertRow();
    void DeleteRow();
    void ButtonOkExecute();

protected:
    void accept() override { ButtonOkExecute(); }

private:
    std::vector<ValueRow> fAll;
};

// "Sayfa Adı Değiştir": two fixed lists; "<old>|<new>" after OK.
class TDialogTelvaranPageReName : public TDialogTopBottomOkCancel {
    Q_OBJECT
public:
    explicit TDialogTelvaranPageReName(QWidget* Owner = nullptr);
    QComboBox* cxComboBoxOld = nullptr;
    QComboBox* cxComboBoxNew = nullptr;
    void FormShow(const QStringList& OldPages, const QStringList& NewPages);
    QString Answer() const;
};
QString AskPageRename(const QStringList& OldPages, const QStringList& NewPages);

// "Şablon Düzenleyici": the template rows as a tree on the left, the workbook's sheets and columns
// on the right; columns are mapped by dragging them onto field rows.
class TDialogTelvaranPUBAktarimTemplate : public TDialogBottomOkCancel {
    Q_OBJECT
public:
    explicit TDialogTelvaranPUBAktarimTemplate(QWidget* Owner = nullptr);

    QString TemplateFileName; // native paths
    QString ExcelFileName;
    CodePage AnsiCodePage = CodePage::Cp1254;
    TemplateDesignerModel Model;
    QTreeWidget* cxDBTreeListSrcFields = nullptr;
    QTreeWidget* cxTreeListDstFields = nullptr;

    void FormShow();
    // The row index of a left-tree item, -1 for none.
    int RowOf(QTreeWidgetItem* Item) const;
    QTreeWidgetItem* ItemOfRow(int Row) const;
    // A right-tree node dropped onto a left-tree row; false when refused.
    bool DropOnto(int Row, QTreeWidgetItem* Source);
    void SourceFieldsAddExecute();
    void SourceFieldsClearExecute();
    void SourceFieldsClearAllExecute();
    void SourceFieldsValuesExecute();
    void SourceFieldsDeleteExecute();
    void TemplatePageReNameExecute();
    void ButtonOkExecute();
    void ButtonCancelExecute();
    void Refresh();

protected:
    void accept() override { ButtonOkExecute(); }
    void reject() override { ButtonCancelExecute(); }

private:
    void RefreshDestinations();
    int FocusedRow() const;
    bool fFilling = false;
};

// Shows the designer modally unless one is open; paths are native.
void OpenTemplateDesigner(const QString& TemplateFileName, const QString& ExcelFileName, CodePage ansi);

} // namespace telvaran
