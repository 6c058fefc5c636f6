/*
 * Checks Turkish casing, ASCII folding, name capitalisation and text ordering against literal
 * examples. The casing tests run a table through one function and compare the result with the
 * second column. The ordering tests read the same two columns as the operands of one comparison,
 * whose sign is what counts. No state is shared, so a row can be added without touching the
 * others.
 */
#include "framework/TurkishText.h"

#include <gtest/gtest.h>

using namespace telvaran;

namespace {

struct CaseRow {
    const char16_t* input;
    const char16_t* expected;
};

// No length is passed, so the text is read up to its terminating zero.
QString q(const char16_t* text) {
    return QString::fromUtf16(text);
}

} // namespace

// The dotted and dotless letters stay separate pairs: i gives İ and ı gives I, so "istanbul ılık"
// becomes "İSTANBUL ILIK".
TEST(TurkishCase, UpperCase) {
    const CaseRow rows[] = {
        {u"istanbul ılık", u"İSTANBUL ILIK"},
        {u"çöüğş", u"ÇÖÜĞŞ"},
        {u"İIÇ already", u"İIÇ ALREADY"},
        {u"café 12-x", u"CAFé 12-X"}, // foreign letters keep their case
        {u"", u""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TurkishUpperCase(q(row.input)), q(row.expected)) << q(row.input).toStdString();
}

// É is outside the Turkish alphabet and is left alone while its neighbours change, hence "ÉCOLE"
// gives "École".
TEST(TurkishCase, LowerCase) {
    const CaseRow rows[] = {
        {u"İSTANBUL ILIK", u"istanbul ılık"},
        {u"ÇÖÜĞŞ", u"çöüğş"},
        {u"ÉCOLE", u"École"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TurkishLowerCase(q(row.input)), q(row.expected)) << q(row.input).toStdString();
}

// Case survives the folding: İ becomes I, but ı becomes i.
TEST(TurkishCase, ToAscii) {
    EXPECT_EQ(TurkishToAscii(q(u"ŞşİıĞğÇçÖöÜü Ab1")), q(u"SsIiGgCcOoUu Ab1"));
}

// A capital follows a dot as well as a blank, as in "Ltd.Şti.", and runs of blanks keep their
// length.
TEST(TurkishCase, ProperCaseName) {
    const CaseRow rows[] = {
        {u"ALİ VE OĞULLARI", u"Ali ve Oğulları"},
        {u"ışık ltd.şti.", u"Işık Ltd.Şti."},
        {u"VEDAT VEYSEL", u"Vedat Veysel"}, // words that only start with "ve" are names
        {u"ve", u"ve"},
        {u"  iki  boşluk", u"  İki  Boşluk"},
        {u"", u""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ProperCaseName(q(row.input)), q(row.expected)) << q(row.input).toStdString();
}

// The last word goes to capitals and the first gets one capital; the middle word "nur" stays
// small.
TEST(TurkishCase, NameSurnameCase) {
    const CaseRow rows[] = {
        {u"ahmet yılmaz", u"Ahmet YILMAZ"},
        {u"İSMAİL İNCE", u"İsmail İNCE"},
        {u"ayşe nur şimşek", u"Ayşe nur ŞİMŞEK"},
        {u"çelik", u"ÇELİK"}, // a single word is the surname
        {u" ali veli", u" Ali VELİ"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NameSurnameCase(q(row.input)), q(row.expected)) << q(row.input).toStdString();
}

// A run of digits counts as one number: "A9" precedes "A00010" because 9 < 10. The 30-digit rows
// exceed a 64-bit integer, so such runs must not be converted to one.
TEST(TurkishCompare, Order) {
    // Each row: a sorts strictly before b.
    const CaseRow rows[] = {
        {u"Ali2", u"Ali10"},
        {u"Cemil", u"Çelik"},
        {u"Çelik", u"Demir"},
        {u"Ilık", u"İnce"}, // dotless I before dotted İ
        {u"ıslak", u"iç"},  // same after upper-casing
        {u"Oğuz", u"Öner"},
        {u"Sarı", u"Şahin"},
        {u"Şahin", u"Tan"},
        {u"Uçar", u"Ünal"},
        {u"Gül", u"Ğ"},
        {u"Ali Veli", u"Ali1"}, // blank before digits
        {u"Ali9", u"AliA"},     // digits before letters
        {u"Pek", u"Quartz"},    // foreign letters keep their Latin place
        {u"Quartz", u"Rıza"},
        {u"Vural", u"Wagner"},
        {u"Xavier", u"Yıldız"},
        {u"Zeki", u"-eksi"}, // characters outside the order go last
        {u"Zeki", u"Zeki "}, // a prefix first
        {u"", u"a"},
        {u"A9", u"A00010"},
        {u"Dosya123456789012345678901234567890", u"Dosya123456789012345678901234567891"},
        {u"Dosya99999999999999999999999", u"Dosya100000000000000000000000"},
        {u"a1b2", u"a1b10"},
    };
    for (const auto& row : rows) {
        EXPECT_LT(CompareTurkish(q(row.input), q(row.expected)), 0)
            << q(row.input).toStdString() << " < " << q(row.expected).toStdString();
        // The swapped call catches a comparison that answers "less" in both directions.
        EXPECT_GT(CompareTurkish(q(row.expected), q(row.input)), 0)
            << q(row.expected).toStdString() << " > " << q(row.input).toStdString();
    }
}

// A result of 0 doesn't mean identical text: case and leading zeros are ignored, so "A01" equals
// "A1".
TEST(TurkishCompare, Equal) {
    const CaseRow rows[] = {
        {u"istanbul", u"İSTANBUL"}, {u"ılık", u"ILIK"}, {u"A01", u"A1"}, {u"x000", u"X0"}, {u"", u""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CompareTurkish(q(row.input), q(row.expected)), 0)
            << q(row.input).toStdString() << " = " << q(row.expected).toStdString();
}
