/*
 * Turns a template and a workbook into one XML file: the template's rows are loaded, a builder fed
 * by the workbook connection adds one main row after another to a tree, and the tree is then
 * serialised and written through RunThread. Callbacks carry progress, errors and the writing phase
 * to the caller. Cancellation is asked for only after a main row is done; once writing begins, the
 * run can end only as written or failed.
 */
#include "documents/TransferXmlJob.h"

#include "core/CoreTexts.h"
#include "core/Identity.h"
#include "documents/ExcelConnection.h"
#include "documents/TransferBuilder.h"
#include "documents/TransferTemplate.h"
#include "documents/DocumentsTexts.h"
#include "framework/Threads.h"
#include "framework/Utils.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateFiles.h"

namespace telvaran {

namespace {

namespace tt = documents_texts;

QString text(const char16_t* t) {
    return QString::fromUtf16(t);
}

QString withValue(const char16_t* t, const QString& value) {
    return FillPlaceholders(text(t), {value});
}

} // namespace

TransferXmlJob::TransferXmlJob(QString templateFile, QString excelFile, QString outputFile)
    : fTemplateFile(std::move(templateFile)), fExcelFile(std::move(excelFile)),
      fOutputFile(std::move(outputFile)) {}

TransferXmlJob::Result TransferXmlJob::Run(const TransferXmlEnvironment& environment) {
    // Passes the message on and returns Failed, so each error exit is a single return statement.
    const auto report = [&](const QString& message) {
        if (environment.report)
            environment.report(message);
        return Result::Failed;
    };
    const auto writing = [&](bool on) {
        if (environment.writing)
            environment.writing(on);
    };
    const CodePage ansi = environment.ansiCodePage;

    const auto rows = LoadTemplate(Identity::nativePath(fTemplateFile), ansi);
    if (!rows)
        return report(withValue(core_texts::FileNotRead, fTemplateFile));
    ExcelConnection connection;
    connection.SetConnectionStringExcel(Identity::nativePath(fExcelFile));
    TransferBuilder builder(connection, Identity::nativePath(ValuesFileName(fTemplateFile)), ansi);
    switch (builder.Start(*rows)) {
    case TransferBuilder::Status::MainIdEmpty:
        return report(text(tt::MainIdEmpty));
    case TransferBuilder::Status::RecordsUnreadable:
        return report(text(tt::RecordsUnreadable));
    case TransferBuilder::Status::Ok:
        break;
    }
    // The highest index, not the count: 3 main rows report (0, 2), (1, 2), (2, 2). No main rows
    // give -1, which skips the loop, and the tree is still written.
    const int maximum = builder.MainRowCount() - 1;
    bool stopped = false;
    for (int i = 0; i <= maximum && !stopped; ++i) {
        if (environment.progress)
            environment.progress(i, maximum);
        builder.BuildRow(i);
        stopped = environment.cancelled && environment.cancelled();
    }
    builder.Finish();
    if (stopped)
        return Result::Cancelled;

    writing(true);
    const QString output = Identity::nativePath(fOutputFile);
    TransferXml xml;
    bool written = false;
    // The lambda fills locals by reference, so they may be read only once RunThread has finished
    // the work.
    RunThread(
        [&] {
            xml = TransferXmlBytes(builder.Tree());
            // The upload file holds personal data: readable by us only, and never written over a link
            // or another user's file that someone put at its name.
            written = xml.bytes && !output.isEmpty() &&
                      inspectOutputSlot(output.toStdString()) != OutputSlot::Foreign &&
                      writeFileAtomically(output.toStdString(), *xml.bytes, 0600);
        },
        true);
    writing(false);
    connection.Close();
    // Without bytes written is false too, so this test has to come first or a bad name would be
    // reported as a file that could not be created.
    if (!xml.bytes)
        return report(withValue(tt::InvalidFieldName, xml.badName));
    if (!written)
        return report(withValue(tt::FileNotCreated, fOutputFile));
    return Result::Written;
}

} // namespace telvaran
