#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace telvaran {

// The notify log: a record of every balloon raised and every message dialog shown, for tests
// and unattended runs. When the environment variable TELVARAN_NOTIFY_LOG names a file, each one
// is appended as one UTF-8 line of tab-separated fields:
//   time      ISO 8601 local time with its UTC offset, e.g. 2024-03-05T14:07:09+03:00
//   kind      "balloon" or "dialog"
//   icon      balloons: none, info, warning, error;
//             dialogs: none, information, warning, error, forbidden, confirmation, delete, exit
//   title, text
//   answer    dialogs only: the button returned (Ok, Cancel, Yes, YesToAll, No, NoToAll, All,
//             Abort, ReTry, Ignore), or Held for a dialog that starts waiting (DialogHold.h)
// Tabs and line ends inside a field become blanks. Each line goes out in one write() on a file
// opened with O_APPEND, so several processes can share one log; a link at the log's name is not
// followed (nothing is written). Errors are ignored.

// The path from TELVARAN_NOTIFY_LOG; empty when unset.
QString NotifyLogPath();

// One line, "\n" included.
QByteArray NotifyLogLine(const QDateTime& When, const QStringList& Fields);

// Appends a line stamped now to the notify log, when there is one. Any thread.
void AppendNotifyLog(const QStringList& Fields);

void LogBalloon(const QString& Icon, const QString& Title, const QString& Text);
void LogDialog(const QString& Icon, const QString& Title, const QString& Text, const QString& Answer);

} // namespace telvaran
