#pragma once

#include "framework/ui/DialogBar.h"
#include "platform/CodePage.h"

#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace telvaran {

class CommandContext;
class Identity;

// "Excel » XML Dönüştürücü": the template and workbook paths, "F9: Oluştur" builds the transfer
// XML into OutputFileName; cancelling while a build runs stops it without writing anything.
// Paths are in the sibling programs' form (Windows or native) and converted only to open files.
class TDialogTelvaranPUBAktarimXMLBuilder : public TDialogBottomOkCancel {
    Q_OBJECT

public:
    explicit TDialogTelvaranPUBAktarimXMLBuilder(QWidget* Owner = nullptr);

    QString TemplateFileName;
    QString ExcelFileName;
    QString OutputFileName;
    CodePage AnsiCodePage = CodePage::Cp1254;
    bool ShowInformationDialog = true;
    bool Running = false;
    bool BreakIt = false;
    bool CloseIt = true;

    QLineEdit* cxTextEditTemplate = nullptr;
    QComboBox* cxComboBoxExcelFile = nullptr;
    QPushButton* cxButtonOpenExcelFile = nullptr;
    QProgressBar* cxProgressBar = nullptr;

    void FormActivate();
    void cxButtonOpenExcelFileClick();
    void ButtonOkExecute();
    void ButtonCancelExecute();
    // Ctrl+Shift+F12.
    void OpenDesigner();
    // While the XML is being written nothing may stop it: no close box, no cancel.
    bool Writing() const { return fWriting; }

signals:
    // The build is past its rows and the XML is about to be written.
    void XmlWritingStarted();

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void accept() override;
    void reject() override;

private:
    void SetInputsEnabled(bool On);
    void SetWriting(bool On);
    bool Build();
    bool fWriting = false;
};

// Shows the builder modally unless one is open. The output goes to the suite's temporary folder as
// "Stajer.<terminal number>".
void OpenXMLBuilder(const QString& TemplateFileName, const QString& ExcelFileName, bool ShowInformationDialog,
                    const Identity& identity);

// The "PUBAktarim" command: "SablonDosyasi" and "ExcelDosyasi"; the information dialog is left
// out when the launcher waits for the run.
void CmdPUBAktarim(CommandContext& context);

} // namespace telvaran
