/*
 * Shows a modal window that takes a template and a workbook path and runs the transfer XML job
 * from its OK button. The job runs inside the button's handler, and events are processed between
 * main rows, so clicks, keys and close requests arrive while the handler is still active. Three
 * flags keep this in order: Running blocks a second start and turns closing into a cancel
 * question, BreakIt carries the user's yes to the job, and fWriting refuses cancelling while the
 * file is written. The opener fills the public fields first, because showing the window copies the
 * paths from them into the inputs.
 */
#include "documents/ui/DialogTelvaranPUBAktarimXMLBuilder.h"

#include "core/CommandContext.h"
#include "core/CommandKeys.h"
#include "core/CoreTexts.h"
#include "core/Identity.h"
#include "documents/DocumentCommandKeys.h"
#include "documents/DocumentsTexts.h"
#include "documents/FillTemplate.h"
#include "documents/TransferXmlJob.h"
#include "documents/ui/TemplateDialogs.h"
#include "framework/FrameworkTexts.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "framework/ui/CloseBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace telvaran {

namespace {

namespace tt = documents_texts;

QString withValue(const char16_t* t, const QString& value) {
    return FillPlaceholders(text(t), {value});
}

// False for an empty path and for a folder; the path is converted to its native form only for this
// test.
bool fileExists(const QString& path) {
    const QString native = Identity::nativePath(path);
    return !native.isEmpty() && QFileInfo(native).isFile();
}

// Started with "-B": the launcher waits, so no dialog may stay on screen.
bool startedWaiting() {
    return QCoreApplication::arguments().value(1) == QLatin1String("-B");
}

// The QPointer turns null by itself when the dialog is destroyed, so nothing has to reset it after
// closing.
QPointer<TDialogTelvaranPUBAktarimXMLBuilder>& openBuilder() {
    static QPointer<TDialogTelvaranPUBAktarimXMLBuilder> dialog;
    return dialog;
}

} // namespace

TDialogTelvaranPUBAktarimXMLBuilder::TDialogTelvaranPUBAktarimXMLBuilder(QWidget* Owner)
    : TDialogBottomOkCancel(Owner) {
    setWindowTitle(text(tt::BuilderCaption));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->addWidget(new QLabel(text(tt::BuilderInformation)));
    auto* form = new QFormLayout;
    cxTextEditTemplate = new QLineEdit;
    form->addRow(text(tt::BuilderTemplateLabel), cxTextEditTemplate);
    auto* excelRow = new QHBoxLayout;
    cxComboBoxExcelFile = new QComboBox;
    cxComboBoxExcelFile->setEditable(true);
    cxComboBoxExcelFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cxButtonOpenExcelFile = new QPushButton(QStringLiteral("..."));
    cxButtonOpenExcelFile->setToolTip(text(tt::BuilderOpenHint));
    excelRow->addWidget(cxComboBoxExcelFile);
    excelRow->addWidget(cxButtonOpenExcelFile);
    form->addRow(text(tt::BuilderWorkbookLabel), excelRow);
    layout->addLayout(form);
    cxProgressBar = new QProgressBar;
    cxProgressBar->setTextVisible(true);
    // A range of 0 to 0 would show Qt's busy animation, so the idle bar gets 0 to 1 with value 0.
    cxProgressBar->setRange(0, 1);
    cxProgressBar->setValue(0);
    layout->addWidget(cxProgressBar);
    OkButton()->setText(text(tt::BuilderBuild));
    connect(cxButtonOpenExcelFile, &QPushButton::clicked, this, [this] { cxButtonOpenExcelFileClick(); });
    resize(560, 200);
}

void TDialogTelvaranPUBAktarimXMLBuilder::FormActivate() {
    cxTextEditTemplate->setText(TemplateFileName);
    cxComboBoxExcelFile->setEditText(ExcelFileName);
}

void TDialogTelvaranPUBAktarimXMLBuilder::showEvent(QShowEvent* Event) {
    TDialogBottomOkCancel::showEvent(Event);
    FormActivate();
}

void TDialogTelvaranPUBAktarimXMLBuilder::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_F2 && Event->modifiers() == Qt::NoModifier) {
        // With the button disabled during a build, F2 is swallowed here and does nothing.
        if (cxButtonOpenExcelFile->isEnabled())
            cxButtonOpenExcelFile->click();
        return;
    }
    if (Event->key() == Qt::Key_F12 && Event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        OpenDesigner();
        return;
    }
    TDialogBottomOkCancel::keyPressEvent(Event);
}

void TDialogTelvaranPUBAktarimXMLBuilder::cxButtonOpenExcelFileClick() {
    // A new, visible workbook based on the file, which stays as it is; errors come as dialogs.
    OpenWorkbookInSpreadsheet(cxComboBoxExcelFile->currentText().trimmed());
}

// The template path only has to be filled in, while the workbook must exist as a file. Both are
// read from the inputs, so unsaved edits count, and are handed over in native form.
void TDialogTelvaranPUBAktarimXMLBuilder::OpenDesigner() {
    const QString templatePath = cxTextEditTemplate->text().trimmed();
    const QString excelPath = cxComboBoxExcelFile->currentText().trimmed();
    if (templatePath.isEmpty()) {
        ShowWarning(text(tt::SelectTemplate), QString());
    } else if (excelPath.isEmpty()) {
        ShowWarning(text(tt::SelectWorkbook), QString());
    } else if (!fileExists(excelPath)) {
        ShowError(withValue(core_texts::FileNotFound, excelPath), QString());
    } else {
        OpenTemplateDesigner(Identity::nativePath(templatePath), Identity::nativePath(excelPath),
                             AnsiCodePage);
    }
}

// The cancel button is left out on purpose of use: it has to work while a build runs, and only
// SetWriting disables it.
void TDialogTelvaranPUBAktarimXMLBuilder::SetInputsEnabled(bool On) {
    cxTextEditTemplate->setEnabled(On);
    cxComboBoxExcelFile->setEnabled(On);
    cxButtonOpenExcelFile->setEnabled(On);
    OkButton()->setEnabled(On);
}

// Replaces the dialog's own accept, so pressing OK starts the build and the window closes only if
// ButtonOkExecute calls done.
void TDialogTelvaranPUBAktarimXMLBuilder::accept() {
    ButtonOkExecute();
}

void TDialogTelvaranPUBAktarimXMLBuilder::reject() {
    ButtonCancelExecute();
}

void TDialogTelvaranPUBAktarimXMLBuilder::closeEvent(QCloseEvent* Event) {
    // A running build is never closed over: the event is refused and the cancel question is asked
    // instead. After a yes the window goes away through done, once the job has returned.
    if (Running) {
        Event->ignore();
        if (!fWriting)
            ButtonCancelExecute();
        return;
    }
    // FormCloseQuery: only when allowed, and allowed again afterwards.
    if (!CloseIt)
        Event->ignore();
    CloseIt = true;
}

void TDialogTelvaranPUBAktarimXMLBuilder::ButtonCancelExecute() {
    // Escape still arrives here while the cancel button is disabled.
    if (fWriting)
        return;
    // Only sets a flag. The job sees it after the current main row, and ButtonOkExecute then
    // closes the window.
    if (Running) {
        if (AskConfirmation(framework_texts::CancelJobQuestion(), QString(), TTaskButton::tbNo) == TTaskButton::tbYes)
            BreakIt = true;
        return;
    }
    done(QDialog::Rejected);
}

void TDialogTelvaranPUBAktarimXMLBuilder::ButtonOkExecute() {
    if (Running)
        return;
    const QString templatePath = cxTextEditTemplate->text().trimmed();
    const QString excelPath = cxComboBoxExcelFile->currentText().trimmed();
    if (!fileExists(templatePath)) {
        ShowError(withValue(core_texts::FileNotFound, templatePath), QString());
        return;
    }
    if (!fileExists(excelPath)) {
        cxComboBoxExcelFile->showPopup();
        return;
    }
    // Build reads these fields, not the inputs, so the trimmed paths must be stored before it
    // runs.
    TemplateFileName = templatePath;
    ExcelFileName = excelPath;
    Running = true;
    BreakIt = false;
    SetInputsEnabled(false);
    // The OK button has just been disabled, so the keyboard focus moves to the one button still of
    // use.
    if (CancelButton())
        CancelButton()->setFocus();
    const bool built = Build();
    // Cleared before done, because closeEvent refuses to close while it is set.
    Running = false;
    if (built) {
        done(QDialog::Accepted);
        if (!BreakIt && ShowInformationDialog && !startedWaiting())
            ShowInformation(text(core_texts::JobDone), QString(), 10);
        return;
    }
    // Not built and not stopped by the user means an error was shown: the inputs come back so that
    // the paths can be corrected and the build tried again.
    if (BreakIt) {
        done(QDialog::Rejected);
        return;
    }
    SetInputsEnabled(true);
    OkButton()->setFocus();
}

// Locks the close box, the cancel button and, through fWriting, Escape together. The signal goes
// out last, so its receivers find the window already locked.
void TDialogTelvaranPUBAktarimXMLBuilder::SetWriting(bool On) {
    fWriting = On;
    SetCloseBoxEnabled(this, !On);
    if (CancelButton())
        CancelButton()->setEnabled(!On);
    if (On)
        emit XmlWritingStarted();
}

// False when the window stays open (an error was shown) or the user stopped the build.
bool TDialogTelvaranPUBAktarimXMLBuilder::Build() {
    TransferXmlEnvironment environment;
    environment.ansiCodePage = AnsiCodePage;
    environment.report = [](const QString& message) { ShowError(message, QString()); };
    environment.progress = [this](int position, int maximum) {
        // With 3 main rows the bar reads "0 - 2", "1 - 2", "2 - 2". A single main row gives the
        // range 0 to 0, which Qt draws as a busy bar.
        cxProgressBar->setRange(0, std::max(maximum, 0));
        cxProgressBar->setValue(position);
        cxProgressBar->setFormat(QStringLiteral("%1 - %2").arg(position).arg(maximum));
    };
    // The window stays responsive between rows; cancelling is asked for there.
    environment.cancelled = [this] {
        // Handlers run inside this call may set BreakIt, so it is read only afterwards.
        QCoreApplication::processEvents();
        return BreakIt;
    };
    environment.writing = [this](bool on) {
        if (on) {
            // The writing reports no steps, so the bar is switched to the busy animation.
            cxProgressBar->setRange(0, 0);
            cxProgressBar->setFormat(text(tt::WritingXml));
            SetWriting(true);
            return;
        }
        // The job calls this before it reports a writing error, so the message appears with the
        // window unlocked.
        SetWriting(false);
        cxProgressBar->setRange(0, 1);
        cxProgressBar->setFormat(QString());
    };
    return TransferXmlJob(TemplateFileName, ExcelFileName, OutputFileName).Run(environment) ==
           TransferXmlJob::Result::Written;
}

void OpenXMLBuilder(const QString& TemplateFileName, const QString& ExcelFileName, bool ShowInformationDialog,
                    const Identity& identity) {
    // A second call while the window exists does nothing; its paths are not taken over.
    if (openBuilder())
        return;
    // Freed when closed, like every window of the program.
    auto* dialog = new TDialogTelvaranPUBAktarimXMLBuilder;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    openBuilder() = dialog;
    dialog->TemplateFileName = TemplateFileName;
    dialog->ExcelFileName = ExcelFileName;
    dialog->ShowInformationDialog = ShowInformationDialog;
    dialog->AnsiCodePage = identity.context().ansiCodePage;
    // The terminal number is part of the name, so terminals with different numbers do not
    // overwrite each other's file.
    dialog->OutputFileName = Identity::joinPath(identity.GetFolderZentTemp(),
                                                QStringLiteral("Stajer.") + identity.GetTerminalNo(true));
    dialog->exec();
}

void CmdPUBAktarim(CommandContext& context) {
    // A launcher that waits for the process gets no closing message, which would hold it up until
    // someone dismissed it.
    const TableKeyValues keys = PUBAktarimCommandKeys().read(context);
    OpenXMLBuilder(keys.value(QStringLiteral("SablonDosyasi")), keys.value(QStringLiteral("ExcelDosyasi")),
                   !context.WaitForProcess(), context.identity());
}

} // namespace telvaran
