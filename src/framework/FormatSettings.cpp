#include "framework/FormatSettings.h"

#include <QLocale>
#include <atomic>

namespace telvaran {
namespace {

std::atomic<char16_t> dateSep{u'/'};
std::atomic<char16_t> timeSep{u':'};

// The first character of a locale format that is no field letter, quote or blank.
QChar separatorOf(const QString& format, QChar fallback) {
    for (const QChar ch : format)
        if (!ch.isLetter() && !ch.isSpace() && ch != u'\'')
            return ch;
    return fallback;
}

} // namespace

QChar FormatSettings::dateSeparator() {
    return QChar(dateSep.load());
}

QChar FormatSettings::timeSeparator() {
    return QChar(timeSep.load());
}

void FormatSettings::setSeparators(QChar date, QChar time) {
    dateSep = date.unicode();
    timeSep = time.unicode();
}

void FormatSettings::initFromLocale(const QLocale& locale) {
    setSeparators(separatorOf(locale.dateFormat(QLocale::ShortFormat), u'/'),
                  separatorOf(locale.timeFormat(QLocale::ShortFormat), u':'));
}

QString LongDateFormat() {
    return QStringLiteral("dd/MM/yyyy").replace(u'/', FormatSettings::dateSeparator());
}

QString LongTimeFormat() {
    return QStringLiteral("HH:mm:ss").replace(u':', FormatSettings::timeSeparator());
}

} // namespace telvaran
