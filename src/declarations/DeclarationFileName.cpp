/*
 * Builds a declaration's file name from fields in its XML. MakeSiteFileName checks that the file
 * exists, reads the fields and hands them to SiteFileName, which gets the start and end dates from
 * DeclarationPeriod. A value that is missing or out of range travels up as an empty optional or an
 * empty string, which MakeSiteFileName turns into an error text. Nothing is kept between calls.
 */
#include "declarations/DeclarationFileName.h"

#include "declarations/DeclarationsTexts.h"
#include "framework/StringConversions.h"
#include "framework/UntrustedXml.h"
#include "framework/Utils.h"

#include <QDate>
#include <QFileInfo>

namespace telvaran {

namespace {

// Surrounding blanks are accepted and both bounds are inclusive; empty or non-numeric text gives
// no value.
std::optional<int> numberIn(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// Months past December roll into the next year.
struct YearMonth {
    int Year;
    int Month;
};
YearMonth normalised(int year, int month) {
    while (month > 12) {
        month -= 12;
        ++year;
    }
    return {year, month};
}

QString two(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
QString four(int value) {
    return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

QString firstDay(YearMonth at) {
    at = normalised(at.Year, at.Month);
    return QStringLiteral("01") + two(at.Month) + four(at.Year);
}

// Building the date from day 1 lets QDate supply the month's length, leap years included: February
// 2024 gives 29022024.
QString lastDay(YearMonth at) {
    at = normalised(at.Year, at.Month);
    return two(QDate(at.Year, at.Month, 1).daysInMonth()) + two(at.Month) + four(at.Year);
}

} // namespace

// TcKimlikNo wins when both numbers are filled. The file name and TaxNo both use this choice, so
// they agree.
QString TDeclarationFields::Number() const {
    return TcKimlikNo.isEmpty() ? VergiNo : TcKimlikNo;
}

std::optional<TDeclarationPeriod> DeclarationPeriod(const QString& Tip, const QString& Yil, const QString& Ay,
                                                    const QString& Dilim) {
    // The upper limit leaves room for periods that roll into the next year, so the year stays at
    // four digits.
    const auto year = numberIn(Yil, 1900, 9998);
    if (!year)
        return std::nullopt;
    // Decided before the month is read, so a yearly period does not depend on Ay.
    if (Tip == u"yillik")
        return TDeclarationPeriod{QStringLiteral("0101") + four(*year), QStringLiteral("3112") + four(*year)};
    const auto month = numberIn(Ay, 1, 12);
    if (!month)
        return std::nullopt;
    if (Tip == u"aylik")
        return TDeclarationPeriod{firstDay({*year, *month}), lastDay({*year, *month})};
    // Ay is the first of the three months: 2023 and 11 give 01112023 to 31012024, since month 13
    // rolls over.
    if (Tip == u"3aylik")
        return TDeclarationPeriod{firstDay({*year, *month}), lastDay({*year, *month + 2})};
    if (Tip == u"gecici")
        return TDeclarationPeriod{QStringLiteral("0101") + four(*year), lastDay({*year, *month})};
    // Ay is the closing month: 2023 and 6 give 01072022 to 30062023. With 12, month 13 of the
    // previous year becomes January, so the period is the calendar year.
    if (Tip == u"12aylikozel")
        return TDeclarationPeriod{firstDay({*year - 1, *month + 1}), lastDay({*year, *month})};
    if (Tip == u"geciciozel") {
        // The special fiscal year starts the month after "ay" of the year before; each slice is a
        // quarter of it, counted from that start.
        const auto slice = numberIn(Dilim, 0, 4);
        if (!slice)
            return std::nullopt;
        return TDeclarationPeriod{firstDay({*year - 1, *month + 1}), lastDay({*year - 1, *month + 1 + 3 * *slice})};
    }
    return std::nullopt;
}

// Returns an empty name when a required part is missing or the period cannot be worked out, so no
// partial name gets out.
QString SiteFileName(const TDeclarationFields& Fields) {
    const QString number = Fields.Number();
    if (Fields.VdKodu.isEmpty() || number.isEmpty() || Fields.KodVer.isEmpty() || Fields.Tip.isEmpty())
        return {};
    const auto period = DeclarationPeriod(Fields.Tip, Fields.Yil, Fields.Ay, Fields.Dilim);
    if (!period)
        return {};
    return Fields.VdKodu + u'_' + number + u'_' + Fields.KodVer + u'_' + period->Start + u'-' + period->End +
           QStringLiteral(".xml");
}

std::optional<TDeclarationFields> ReadDeclarationFields(const QString& NativePath) {
    const auto xml = TXmlReader::FromFile(NativePath);
    if (!xml)
        return std::nullopt;
    TDeclarationFields fields;
    fields.VdKodu = xml->Text(QStringLiteral("//beyanname/genel/idari/vdKodu"));
    fields.TcKimlikNo = xml->Text(QStringLiteral("//beyanname/genel/mukellef/tcKimlikNo"));
    fields.VergiNo = xml->Text(QStringLiteral("//beyanname/genel/mukellef/vergiNo"));
    fields.KodVer = xml->Text(QStringLiteral("//beyanname/@kodVer"));
    fields.Tip = xml->Text(QStringLiteral("//beyanname/genel/idari/donem/tip"));
    fields.Yil = xml->Text(QStringLiteral("//beyanname/genel/idari/donem/yil"));
    fields.Ay = xml->Text(QStringLiteral("//beyanname/genel/idari/donem/ay"));
    fields.Dilim = xml->Text(QStringLiteral("//beyanname/genel/idari/donem/dilim"));
    return fields;
}

TSiteFileNameResult MakeSiteFileName(const QString& NativePath) {
    TSiteFileNameResult result;
    if (!QFileInfo(NativePath).isFile()) {
        result.Error = FillPlaceholders(text(declarations_texts::FileNotFound), {NativePath});
        return result;
    }
    const auto fields = ReadDeclarationFields(NativePath);
    if (fields)
        result.Name = SiteFileName(*fields);
    // The parts become a file name: nothing in them may reach into another folder.
    if (result.Name.contains(u'/') || result.Name.contains(u'\\') || result.Name.contains(QChar(0)))
        result.Name.clear();
    // Catches an unreadable file, incomplete fields and a rejected name alike.
    if (result.Name.isEmpty()) {
        result.Error = text(declarations_texts::FileNameNotMade);
        return result;
    }
    // A non-empty name means the fields were read, so the optional holds a value here.
    result.TaxNo = fields->Number();
    return result;
}

} // namespace telvaran
