#pragma once

// The command-file check as people and tools read it, and the list of every command's keys.
#include "core/CommandFileCheck.h"

#include <QByteArray>
#include <QString>

namespace telvaran {

// The readable Turkish report.
QString CheckReportText(const CommandFileCheck& check);
// The same as one JSON object (UTF-8, indented).
QByteArray CheckReportJson(const CommandFileCheck& check);

// Every registered command with its keys, defaults and roles: plain text, or a Markdown section
// for the README.
QString CommandKeysList(bool markdown);

} // namespace telvaran
