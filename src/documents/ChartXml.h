#pragma once

#include "platform/CodePage.h"

#include <QString>

namespace telvaran {

class CommandContext;

// The employment agency's workforce chart: a data file of cell definitions (row 1 holds the
// column titles, then one row per person) written as the XML the agency takes.

// A chart value: a date written day, month and year in digit groups with any single non-digit
// between them becomes yyyy-mm-dd; every other value stays as it is.
QString ChartValue(const QString& value);

// The whole conversion. Paths are as the sibling program gave them (Windows form or native).
// Returns the report text, or empty when the XML was written. A source that is cut short or
// names an attribute that XML cannot hold gives a report and leaves the target untouched; a
// cancelled worker writes nothing either.
QString FillChartXml(const QString& source, const QString& target, CodePage ansiCodePage);

// The "XMLDoldur" command: reads "KaynakDosya" and "HedefDosya" and converts on a worker behind
// the wait window; reports go to the error balloon.
void CmdFillXML(CommandContext& context);

} // namespace telvaran
