#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace telvaran {

// The process's date and time separators, taken once from the system locale at start-up
// (initFromLocale) and read by every routine that builds or parses dates. Thread-safe.
class FormatSettings {
public:
    static QChar dateSeparator();
    static QChar timeSeparator();
    static void setSeparators(QChar date, QChar time);
    // From the locale's short date and time formats; '/' and ':' where they have none.
    static void initFromLocale(const QLocale& locale = QLocale::system());
};

// The long formats the program shows dates and times with (Qt format strings):
// "dd/MM/yyyy" and "HH:mm:ss" with '/' and ':' replaced by the separators above.
QString LongDateFormat();
QString LongTimeFormat();

} // namespace telvaran
