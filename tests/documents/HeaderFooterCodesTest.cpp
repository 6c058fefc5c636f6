/*
 * Parses header and footer code strings and compares the resulting runs with a table. describe()
 * folds a run's text or field and its font into one short notation, so a single string comparison
 * covers the content, the formatting and where one run ends and the next begins.
 */
#include "documents/HeaderFooterCodes.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

// The runs written "text[formatting]" or "{field}[formatting]" so a table can show them.
QString describe(const std::vector<THeaderRun>& runs) {
    QStringList parts;
    for (const THeaderRun& run : runs) {
        // Indexed by the enumerator's numeric value, so the order must follow THeaderField. The
        // empty entry only fills the slot of None, which takes the text branch.
        static const char* const fields[] = {"", "page", "pages", "sheet", "date", "time", "file", "folder"};
        QString part = run.field == THeaderField::None
                           ? run.text
                           : QStringLiteral("{%1}").arg(QLatin1String(fields[static_cast<int>(run.field)]));
        QStringList font;
        if (run.font.bold)
            font << QStringLiteral("b");
        if (run.font.italic)
            font << QStringLiteral("i");
        if (run.font.underline)
            font << QStringLiteral("u%1").arg(run.font.underline);
        if (run.font.strikeout)
            font << QStringLiteral("s");
        if (run.font.script)
            font << QStringLiteral("x%1").arg(run.font.script);
        if (!run.font.name.isEmpty())
            font << run.font.name;
        // Size and colour are tested for presence, not value, so a black colour of 0 would still
        // print as #000000.
        if (run.font.size)
            font << QString::number(*run.font.size);
        if (run.font.color)
            font << QStringLiteral("#%1").arg(*run.font.color, 6, 16, QLatin1Char('0'));
        if (!font.isEmpty())
            part += u'[' + font.join(u',') + u']';
        parts << part;
    }
    return parts.join(u'|');
}

// In "&Eçift&S&X2&X&Yb" the second &X ends the superscript before &Y starts a subscript, hence x1
// and then x-1. The theme colour &K01+000 leaves the font as it was, so "Kırmızı" and "Tema" join
// into one run. An unknown &Q stays as text, while an unclosed quote yields nothing.
TEST(HeaderFooterCodes, CodesBecomeFieldsAndFormattingNeverText) {
    const struct {
        const char16_t* value;
        const char16_t* runs;
    } rows[] = {
        {u"Mizan", u"Mizan"},
        {u"Sayfa &P / &N", u"Sayfa |{page}| / |{pages}"},
        {u"&a &d &t &f &Z", u"{sheet}| |{date}| |{time}| |{file}| |{folder}"},
        {u"A && B &", u"A & B &"},
        {u"&BKalın&B düz", u"Kalın[b]| düz"},
        {u"&I&Ueğik&U&I", u"eğik[i,u1]"},
        {u"&Eçift&S&X2&X&Yb", u"çift[u2]|2[u2,s,x1]|b[u2,s,x-1]"},
        {u"&\"Arial,Bold Italic\"Başlık&\"-,Regular\"Alt", u"Başlık[b,i,Arial]|Alt[Arial]"},
        {u"&\"Tahoma,Kalın\"x", u"x[b,Tahoma]"},
        {u"&14Büyük &8küçük", u"Büyük [14]|küçük[8]"},
        {u"&KFF0000Kırmızı&K01+000Tema", u"KırmızıTema[#ff0000]"},
        {u"&GLogo&L&C&R", u"Logo"},
        {u"&Q", u"&Q"},
        {u"&\"Arial", u""},
    };
    for (const auto& row : rows) {
        const QString value = QString::fromUtf16(row.value);
        EXPECT_EQ(describe(ParseHeaderFooterCodes(value)), QString::fromUtf16(row.runs))
            << value.toStdString();
    }
}

} // namespace
} // namespace telvaran
