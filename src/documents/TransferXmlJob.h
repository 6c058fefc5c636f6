#pragma once

#include "platform/CodePage.h"

#include <QString>
#include <functional>

namespace telvaran {

// How a transfer XML build reports; every callback may be left empty.
struct TransferXmlEnvironment {
    CodePage ansiCodePage = CodePage::Cp1254;
    std::function<void(const QString&)> report;          // errors, in the user's words
    std::function<void(int position, int maximum)> progress; // before each main row
    std::function<bool()> cancelled;                     // after each main row: stop now
    std::function<void(bool)> writing;                   // the XML is being written: nothing may stop it
};

// The transfer XML of a workbook: the template's rows walked for each main row of the workbook,
// the result written to the output file, readable by the user alone. Runs on the main thread
// (the workbook connection belongs to it); only the writing goes to a worker. Paths are in the
// sibling programs' form (Windows or native) and converted only to open files; messages show them
// as given.
class TransferXmlJob {
public:
    enum class Result { Written, Failed, Cancelled };

    TransferXmlJob(QString templateFile, QString excelFile, QString outputFile);

    // A failure was reported before it returns; a cancelled build writes nothing.
    Result Run(const TransferXmlEnvironment& environment);

private:
    QString fTemplateFile;
    QString fExcelFile;
    QString fOutputFile;
};

} // namespace telvaran
