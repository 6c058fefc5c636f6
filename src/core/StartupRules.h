#pragma once

#include <QDate>
#include <QString>

namespace telvaran {

// Today's date; tests may pin it.
QDate CurrentDate();
void SetCurrentDateForTests(QDate date); // an invalid date goes back to the clock

// The weekly automatic backup runs on a Tuesday later than the last one recorded.
bool WeeklyBackupDue(QDate lastTuesday, QDate today);

// Clears the unnamed value of the current user's Run key when it names this program (an entry
// of older versions; the start at logon is the autostart entry now). True when it was cleared.
bool CleanRunKey(const QString& programFile);

// The greeting balloon's title: "| uygulaması çalışıyor." with the application title.
QString GreetingTitle();

} // namespace telvaran
