/*
 * Works out which year's stamp duty a declaration falls under and looks up the amount for a year.
 * The settings file is asked first and the TaxValueOfYear hook only when the file holds no usable
 * number; a hook answer is written back, so the next lookup ends at the file.
 */
#include "declarations/StampDuty.h"

#include "core/CoreHooks.h"
#include "framework/StringConversions.h"
#include "platform/IniFile.h"

#include <QDate>

namespace telvaran {

namespace {

constexpr char kSection[] = "TaxValues";

std::string keyOf(int year) {
    return "TaxValue" + std::to_string(year);
}

} // namespace

std::optional<int> StampDutyYear(const QString& Tip, const QString& Yil, const QString& Ay) {
    bool yearOk = false;
    const int year = Yil.trimmed().toInt(&yearOk);
    // The upper bound leaves room for the "yillik" step below: 9998 gives 9999, still four digits.
    if (!yearOk || year < 1900 || year > 9998)
        return std::nullopt;
    if (Tip == u"yillik")
        return year + 1;
    bool monthOk = false;
    const int month = Ay.trimmed().toInt(&monthOk);
    if (!monthOk || month < 1 || month > 12)
        return std::nullopt;
    // October 2023 with "3aylik" reaches January 2024 and gives 2024; September reaches December
    // and gives 2023.
    return QDate(year, month, 1).addMonths(Tip == u"3aylik" ? 3 : 1).year();
}

TStampDuty::TStampDuty(QString SettingsFile) : fSettingsFile(std::move(SettingsFile)) {}

double TStampDuty::ValueOfYear(int Year) {
    {
        const IniFile ini(str(fSettingsFile));
        // Written by us with "." ; a hand-edited "," reads too.
        const QString cached = qstr(ini.readString(kSection, keyOf(Year))).replace(u',', u'.');
        bool ok = false;
        const double value = cached.toDouble(&ok);
        // A missing, unreadable or zero entry falls through to the hook.
        if (ok && value != 0)
            return value;
    }
    if (!Hooks().TaxValueOfYear)
        return 0;
    const std::optional<double> found = Hooks().TaxValueOfYear(Year);
    if (!found || *found == 0)
        return 0;
    IniFile ini(str(fSettingsFile));
    ini.writeString(kSection, keyOf(Year), str(QString::number(*found, 'f', 2)));
    ini.save();
    return *found;
}

} // namespace telvaran
