/*
 * Keeps this run's rows in memory and rewrites the whole file from them on every insert, so an
 * insert costs more as the log grows. Open comes before the first insert; it clears only the rows,
 * and an older file stays until that insert replaces it. LogToLocalLog goes through a plain
 * pointer that is not owned here, so it must be reset before its log is destroyed.
 */
#include "framework/LocalLog.h"

#include "framework/Utils.h"
#include "platform/AtomicFile.h"

namespace telvaran {

namespace {

QString OneLine(QString Text) {
    for (QChar& ch : Text)
        if (ch == u'\t' || ch == u'\n' || ch == u'\r')
            ch = u' ';
    return Text;
}

// With a Size of 400, a high surrogate at index 399 is dropped as well and 399 units remain.
QString Truncated(const QString& Text, int Size) {
    if (Text.size() <= Size)
        return Text;
    // Never leave half of a surrogate pair behind.
    return Text.left(Text.at(Size - 1).isHighSurrogate() ? Size - 1 : Size);
}

TLocalLog* gProgramLog = nullptr;

} // namespace

TLocalLog* TLocalLog::Program() {
    return gProgramLog;
}

void TLocalLog::SetProgram(TLocalLog* Log) {
    gProgramLog = Log;
}

void LogToLocalLog(const QString& Msg) {
    if (gProgramLog)
        gProgramLog->dxMemDataLogsInsert(Msg);
}

TLocalLog::TLocalLog(QString FileName) : fFileName(std::move(FileName)) {}

void TLocalLog::Open() {
    fRows.clear();
    fOpen = true;
}

void TLocalLog::Close() {
    fRows.clear();
    fOpen = false;
}

bool TLocalLog::dxMemDataLogsInsert(const QString& Msg) {
    if (!fOpen)
        return false;
    fRows.push_back({QDateTime::currentDateTime(), Truncated(Msg, kDescriptionSize)});

    const QString format = GetDateTimeFormat(false);
    QString text = QStringLiteral("DateTime\tDescription\n");
    for (const TRow& row : fRows)
        text += row.DateTime.toString(format) + u'\t' + OneLine(row.Description) + u'\n';
    return writeFileAtomically(fFileName.toStdString(), text.toStdString(), 0644);
}

} // namespace telvaran
