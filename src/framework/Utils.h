#pragma once

#include "framework/FormatSettings.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace telvaran {

// True when the whole text is a 32-bit integer as the Windows programs read one: leading blanks,
// an optional sign, then decimal digits, or hex digits after "$" or "0x" (hex may use all 32 bits).
// Nothing may follow the number, not even a blank.
bool IsNumeric(const QString& Text);

// Every non-digit is taken as a date separator; true when the numbers then form a valid date,
// day-month-year, year-month-day (a year of 3-4 digits first) or day-month (current year).
// Two-digit years fall within 50 years of today.
bool IsDateTime(const QString& Text);

// Empty for a null value or one whose text is blank; otherwise the value's text, untrimmed.
QString VarToTrimmedStr(const QVariant& Value);

// "dd/MM/yyyy HH:mm:ss" (or "yyyy/MM/dd HH:mm:ss") with the process's separators; a Qt format.
QString GetDateTimeFormat(bool YearFirst);

// Strips characters up to code 32 and the character 255 (ÿ) from both ends.
QString TrimAll(const QString& Text);

// Replaces every character that is not a digit 0-9 by Replacement ("1/2-2024", "." -> "1.2.2024").
QString ReplaceInvalidChars(const QString& Text, const QString& Replacement);
// The same on a value's text; a null value stays null.
QVariant ReplaceInvalidChars(const QVariant& Value, const QString& Replacement);

// "Ocak" .. "Aralık" for 1..12, empty otherwise.
QString GetMonthName(int Month);

// One line of a list; a missing list or an index out of range reads empty and writes nothing.
QString GetListItem(const QStringList* List, int Index);
void SetListItem(QStringList* List, int Index, const QString& Text);

// A message with its "|" placeholders filled: each "|" in turn takes the next value, so one value
// replaces the first "|"; a "|" inside a value stays as it is.
QString FillPlaceholders(const QString& Pattern, const QStringList& Values);

} // namespace telvaran
