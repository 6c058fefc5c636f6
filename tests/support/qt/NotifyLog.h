#pragma once

// Reading the notify log (TELVARAN_NOTIFY_LOG) that dialogs and balloons write in tests: one line
// per message, tab-separated "time, kind, fields...".
#include "support/TempDir.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>

namespace telvaran::test {

// Every line without its time stamp: "kind\tfields...".
inline QStringList NotifyLogLines(const std::filesystem::path& log) {
    QStringList lines;
    for (const QString& line : QString::fromStdString(readFileBytes(log)).split(u'\n', Qt::SkipEmptyParts))
        lines << line.section(u'\t', 1);
    return lines;
}

// The fields of every entry of one kind ("dialog", "balloon"), the kind left out.
inline QList<QStringList> NotifyLogEntries(const std::filesystem::path& log, QLatin1String kind) {
    QList<QStringList> result;
    for (const QString& line : QString::fromStdString(readFileBytes(log)).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.value(1) == kind)
            result << fields.mid(2);
    }
    return result;
}

// Dialogs shown so far: "icon|title".
inline QStringList NotifyLogDialogs(const std::filesystem::path& log) {
    QStringList result;
    for (const QStringList& fields : NotifyLogEntries(log, QLatin1String("dialog")))
        result << fields.value(0) + u'|' + fields.value(1);
    return result;
}

// Balloons raised so far: "icon|title|text".
inline QStringList NotifyLogBalloons(const std::filesystem::path& log) {
    QStringList result;
    for (const QStringList& fields : NotifyLogEntries(log, QLatin1String("balloon")))
        result << fields.join(u'|');
    return result;
}

} // namespace telvaran::test
