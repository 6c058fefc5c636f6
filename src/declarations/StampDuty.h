#pragma once

#include <QString>

#include <optional>

namespace telvaran {

// The year whose stamp duty a declaration pays: the year of the date one month after the first day
// of its month (three months for "3aylik"), or the next year for "yillik". nullopt when the year or
// month is no number in range.
std::optional<int> StampDutyYear(const QString& Tip, const QString& Yil, const QString& Ay);

// Stamp duty of a filing year: "TaxValues"/"TaxValue<yyyy>" of the terminal's settings file, else the
// vendor database through Hooks().TaxValueOfYear, whose answer is cached back into the file. Zero when
// neither knows it.
class TStampDuty {
public:
    explicit TStampDuty(QString SettingsFile);
    double ValueOfYear(int Year);

private:
    QString fSettingsFile;
};

} // namespace telvaran
