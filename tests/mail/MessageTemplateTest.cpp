/*
 * Pins down how a message template is filled, and the small conversions around it: splitting a
 * template into lines, naming a declaration type, and choosing port and TLS mode from an account's
 * connection type. The inputs are plain values, so no store, file or server is involved and the
 * paths are never opened. The template cases form a table run through one parameterized test; the
 * other functions have short tests of their own.
 */
#include "mail/MessageTemplate.h"
#include "mail/SenderAccount.h"
#include "mail/SenderFiles.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Decodes the literals as UTF-8, which keeps the Turkish letters of the tables intact.
QStringList lines(std::initializer_list<const char*> texts) {
    QStringList result;
    for (const char* t : texts)
        result << QString::fromUtf8(t);
    return result;
}

const TTemplateValues kValues{QStringLiteral("Ödemiş Ticaret"), QStringLiteral("Işık Müşavirlik"),
                              QStringLiteral("Ayşe YILMAZ")};

// The leading false puts the file into the @BeyannameDosyalari@ block; other() passes true for the
// @DigerDosyalar@ block and leaves kind, period and type empty.
TTemplateFile declaration(const char* path, const char* kind, const char* period, const char* type) {
    return {false, QString::fromUtf8(path), QString::fromUtf8(kind), QString::fromUtf8(period), QString::fromUtf8(type)};
}

TTemplateFile other(const char* path) {
    return {true, QString::fromUtf8(path), {}, {}, {}};
}

// Label becomes part of the test's name, so it must be unique in the table and consist of letters,
// digits or underscores.
struct FillCase {
    const char* Label;
    QStringList Template;
    QList<TTemplateFile> Files;
    QStringList Expected;
};

class FillMessageTemplateTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillMessageTemplateTest, WalksTheLines) {
    const FillCase& c = GetParam();
    EXPECT_EQ(FillMessageTemplate(c.Template, kValues, c.Files), c.Expected);
}

// A block lies between two lines holding the same marker, and both marker lines vanish. Inside it,
// the line with @Yinele@ is copied once per file of that block and loses its HTML comment, while
// the other lines are kept as written: the second @Unvan@ here stays unfilled. A block without
// files disappears completely.
const QStringList kFullTemplate = lines({
    "<p>Sayın @Unvan@,</p>",
    "@BeyannameDosyalari@",
    "<p>Beyannameleriniz (@Unvan@):</p>",
    "<li>@Beyanname@ @Donem@ @Tur@: @DosyaAdi@</li><!-- @Yinele@ -->",
    "@BeyannameDosyalari@",
    "@DigerDosyalar@",
    "<p>Diğer dosyalar:</p>",
    "<li>@DosyaAdi@ @Beyanname@</li><!-- @Yinele@ -->",
    "@DigerDosyalar@",
    "<p>@Kurulus@ - @AdSoyAd@</p>",
});

// Outside the blocks, the first occurrence of each placeholder on a line is filled, so "@Unvan@
// @Unvan@" keeps its second one. A repeat line outside a block is left untouched, its comment
// included. @Yinele@ goes away only together with an HTML comment around it; written bare it
// remains in each copy. File names are cut from the path after either kind of slash, so
// C:\Zent\1234567890_KDV1_T.pdf gives 1234567890_KDV1_T.pdf. An opening marker without a closing
// one, and without files, swallows everything to the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillMessageTemplateTest,
    ::testing::Values(
        FillCase{"TwoDeclarationsRepeatInSelectionOrder",
                 kFullTemplate,
                 {declaration("/d/1234567890_KDV1.pdf", "KDV1", "Ocak 2024", "Beyanname"),
                  declaration("C:\\Zent\\1234567890_KDV1_T.pdf", "KDV1", "Ocak 2024", "Tahakkuk")},
                 lines({"<p>Sayın Ödemiş Ticaret,</p>", "<p>Beyannameleriniz (@Unvan@):</p>",
                        "<li>KDV1 Ocak 2024 Beyanname: 1234567890_KDV1.pdf</li>",
                        "<li>KDV1 Ocak 2024 Tahakkuk: 1234567890_KDV1_T.pdf</li>",
                        "<p>Işık Müşavirlik - Ayşe YILMAZ</p>"})},
        FillCase{"OtherFilesOnlyTheirBlockWithFileNameOnly",
                 kFullTemplate,
                 {other("/home/ofis/Fatura.pdf")},
                 lines({"<p>Sayın Ödemiş Ticaret,</p>", "<p>Diğer dosyalar:</p>", "<li>Fatura.pdf @Beyanname@</li>",
                        "<p>Işık Müşavirlik - Ayşe YILMAZ</p>"})},
        FillCase{"NoFilesBothBlocksGo",
                 kFullTemplate,
                 {},
                 lines({"<p>Sayın Ödemiş Ticaret,</p>", "<p>Işık Müşavirlik - Ayşe YILMAZ</p>"})},
        FillCase{"OnlyFirstOccurrenceOnALine",
                 lines({"@Unvan@ @Unvan@ @Kurulus@ @Kurulus@ @AdSoyAd@ @AdSoyAd@"}),
                 {},
                 lines({"Ödemiş Ticaret @Unvan@ Işık Müşavirlik @Kurulus@ Ayşe YILMAZ @AdSoyAd@"})},
        FillCase{"PlaceholderOnTheLastLine",
                 lines({"<html>", "@BeyannameDosyalari@", "x", "@BeyannameDosyalari@", "@AdSoyAd@"}),
                 {},
                 lines({"<html>", "Ayşe YILMAZ"})},
        FillCase{"RepeatLineOutsideBlocksStaysVerbatim",
                 lines({"<li>@DosyaAdi@</li><!-- @Yinele@ -->", "@Unvan@"}),
                 {declaration("/d/a.pdf", "KDV1", "Ocak", "Beyanname")},
                 lines({"<li>@DosyaAdi@</li><!-- @Yinele@ -->", "Ödemiş Ticaret"})},
        FillCase{"RepeatInBlockWithoutFilesGoesWithTheBlock",
                 lines({"a", "@DigerDosyalar@", "<li>@DosyaAdi@</li><!-- @Yinele@ -->", "b", "@DigerDosyalar@", "c"}),
                 {declaration("/d/a.pdf", "KDV1", "Ocak", "Beyanname")},
                 lines({"a", "c"})},
        FillCase{"RepeatWithoutCommentAndOnlyFirstPlaceholdersOfEachCopy",
                 lines({"@BeyannameDosyalari@", "@Yinele@ @DosyaAdi@ @DosyaAdi@", "@BeyannameDosyalari@"}),
                 {declaration("/d/a.pdf", "", "", ""), declaration("/d/b.pdf", "", "", "")},
                 lines({"@Yinele@ a.pdf @DosyaAdi@", "@Yinele@ b.pdf @DosyaAdi@"})},
        FillCase{"MarkersWithTextAroundThemGoWhole",
                 lines({"<!-- @BeyannameDosyalari@ -->", "<b>@Unvan@</b>", "<!-- @BeyannameDosyalari@ --> x"}),
                 {declaration("/d/a.pdf", "", "", "")},
                 lines({"<b>@Unvan@</b>"})},
        FillCase{"UnclosedBlockWithoutFilesEatsTheRest",
                 lines({"a", "@DigerDosyalar@", "b", "@Unvan@"}),
                 {},
                 lines({"a"})},
        FillCase{"ValuesAreEscapedForHtml",
                 lines({"@BeyannameDosyalari@", "<li>@DosyaAdi@</li><!-- @Yinele@ -->", "@BeyannameDosyalari@"}),
                 {declaration("/d/A&B <1>.pdf", "", "", "")},
                 lines({"<li>A&amp;B &lt;1&gt;.pdf</li>"})}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.Label); });

// Values are escaped, whereas the template's own markup passes through, as the cases above show.
TEST(FillMessageTemplate, TitleWithMarkupIsEscaped) {
    const TTemplateValues values{QStringLiteral("A & B <Ltd>"), {}, {}};
    EXPECT_EQ(FillMessageTemplate(lines({"@Unvan@"}), values, {}), lines({"A &amp; B &lt;Ltd&gt;"}));
}

// CRLF, LF and CR each end one line. A break at the very end opens no further line, so "a\r\n\r\n"
// gives "a" and one empty line, and a null string gives no lines at all.
TEST(TemplateLines, SplitsAsAnEditorShowsThem) {
    EXPECT_EQ(TemplateLines(QStringLiteral("a\r\nb\nc\rd")), lines({"a", "b", "c", "d"}));
    EXPECT_EQ(TemplateLines(QStringLiteral("a\r\nb\r\n")), lines({"a", "b"}));
    EXPECT_EQ(TemplateLines(QStringLiteral("a\r\n\r\n")), lines({"a", ""}));
    EXPECT_TRUE(TemplateLines(QString()).isEmpty());
}

TEST(TypeText, FromTheTypeCode) {
    // A single character is Beyanname for a capital B and Tahakkuk for anything else, even "b".
    // With a second character the first must be B or T, and the correction note is added; X1
    // matches neither and gives an empty text, as does an empty code.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"B", "Beyanname"},           {"T", "Tahakkuk"}, {"X", "Tahakkuk"}, {"B1", "Beyanname (Düzeltme)"},
        {"T2", "Tahakkuk (Düzeltme)"}, {"X1", ""},       {"", ""},          {"b", "Tahakkuk"}};
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(TypeText(QString::fromUtf8(code)), QString::fromUtf8(expected)) << code;
}

TEST(SenderPort, TlsModeDecidesBetween25And465) {
    struct Case {
        int Type, Port, Expected;
        SmtpTls Tls;
    };
    // Only the two standard ports are swapped to suit the mode: type 1 turns 25 into 465, types 2
    // and 3 turn 465 into 25. A port such as 587 is kept. Type 0 changes nothing, and the unknown
    // type 7 is treated like it.
    const std::vector<Case> cases = {
        {0, 25, 25, SmtpTls::None},
        {0, 465, 465, SmtpTls::None},
        {1, 25, 465, SmtpTls::Implicit},
        {1, 587, 587, SmtpTls::Implicit},
        {2, 465, 25, SmtpTls::RequireStartTls},
        {2, 587, 587, SmtpTls::RequireStartTls},
        {3, 465, 25, SmtpTls::ExplicitStartTls},
        {3, 25, 25, SmtpTls::ExplicitStartTls},
        {7, 465, 465, SmtpTls::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SenderPort(c.Type, c.Port), c.Expected) << c.Type << "/" << c.Port;
        EXPECT_EQ(SenderTls(c.Type), c.Tls) << c.Type;
    }
}

} // namespace
} // namespace telvaran
