/*
 * Checks how a section name from the command file is resolved to a command and how the values
 * under it are split up. MatchCommand is a prefix search whose result depends on row order, so the
 * first tests pin both the order of the table and the outcome for exact, longer, shorter and
 * wrongly cased names. A CommandContext is then built to separate the section that matched from
 * the section its keys are read from. The last tests cover CommandKeyValues, which cuts a joined
 * "Key=value;" string into pieces.
 */
#include "core/CommandTable.h"

#include "core/CommandContext.h"
#include "core/DataModuleCommonTelvaran.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace telvaran;

namespace {

// Turns "no match" into "-", so a null result can sit in the case table like a handler name. The
// text is decoded as UTF-8 because one case holds a non-ASCII letter.
QString handlerOf(const char* section) {
    const CommandWord* command = MatchCommand(QString::fromUtf8(section));
    return command ? command->Handler() : QStringLiteral("-");
}

TEST(CommandTable, HoldsTheThirtyFourWordsInMatchingOrder) {
    // The loop below compares row addresses, so this has to be a view on the very rows
    // MatchCommand searches; a copy of them would fail.
    const auto table = CommandTable();
    ASSERT_EQ(table.size(), 34u);
    EXPECT_STREQ(table.front().word, "Kur");
    // The longer word must stand first: the first row that begins the section wins, so in reverse
    // order "EPostaGonder2Ek" would go to CmdSendEMail.
    EXPECT_STREQ(table[2].word, "EPostaGonder2");
    EXPECT_STREQ(table[3].word, "EPostaGonder");
    EXPECT_STREQ(table[7].word, "ArsivleZentBriSQL");
    EXPECT_STREQ(table.back().word, "IVDAdresNoBul");

    QSet<QString> handlers;
    for (const CommandWord& command : table) {
        SCOPED_TRACE(command.word);
        handlers << command.Handler();
        // No word is hidden by an earlier one that begins it.
        EXPECT_EQ(MatchCommand(command.Word()), &command);
        EXPECT_EQ(FindCommandByHandler(command.Handler()), &command);
    }
    EXPECT_EQ(handlers.size(), 34);
}

TEST(CommandTable, SectionNamesMatchByCaseSensitivePrefixInTableOrder) {
    // Anything after the word is ignored, so "Kurulum" runs the command of "Kur".
    // "ArsivleZentBriS" falls short of "ArsivleZentBriSQL" and drops to "ArsivleZentBri", while
    // "Sablon" is too short for "SablonDoldur" and matches nothing.
    const struct {
        const char* section;
        const char* handler;
    } cases[] = {
        {"EPostaGonder2Ek", "CmdSendEMail2"},
        {"EPostaGonder2", "CmdSendEMail2"},
        {"EPostaGonderX", "CmdSendEMail"},
        {"EPostaGonder", "CmdSendEMail"},
        {"SablonDoldur", "CmdFillTpl"},
        {"SablonDoldurX", "CmdFillTpl"},
        {"SablonDoldur2", "CmdFillTpl"},
        {"ArsivleZentBriSQL", "CmdZIPZentBriSQL"},
        {"ArsivleZentBriSQLEk", "CmdZIPZentBriSQL"},
        {"ArsivleZentBri", "CmdZIPZentBri"},
        {"ArsivleZentBriS", "CmdZIPZentBri"},
        {"ArsivleZent", "CmdZIPZent"},
        {"ArsivleZentX", "CmdZIPZent"},
        {"Kur", "CmdRegister"},
        {"Kurulum", "CmdRegister"},
        {"kur", "-"},
        {"KUR", "-"},
        {"Kaldir", "CmdUnRegister"},
        {"Kaldır", "-"},
        {"IVDYeniSitesi", "CmdIVDYeniSitesi"},
        {"IVDSitesi2", "CmdIVDSitesi"},
        {"SSKHizmetBildirimi1", "CmdSSKHizmetBildirimi"},
        {"SGKIseGiris", "CmdSGKIseGiris"},
        {"SGKIstenAyrilma", "CmdSGKIstenAyrilma"},
        {"IsKurSitesi", "CmdIsKurSitesi"},
        {"GIBEBeyannameler", "CmdGIBEBeyanname"},
        {"XGIBEBeyanname", "-"},
        {"Sablon", "-"},
        {"", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(handlerOf(c.section), QString::fromLatin1(c.handler));
    }
}

TEST(CommandTable, KeySectionIsTheWordUnlessTheCommandReadsTheMatchedSection) {
    const struct {
        const char* section;
        const char* keySection;
    } cases[] = {
        {"EPostaGonderX", "EPostaGonder"},   {"EPostaGonder2Ek", "EPostaGonder2"},
        {"Guncelle2", "Guncelle"},           {"IESurumuX", "IESurumu"},
        {"GIBEBeyanname1", "GIBEBeyanname"}, {"SablonDoldurX", "SablonDoldurX"},
        {"SGKVizite2", "SGKVizite2"},        {"XMLDoldur", "XMLDoldur"},
    };
    TDataModuleCommonTelvaran module{IdentityContext()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const QString section = QString::fromLatin1(c.section);
        // No key is read here, only the two names, so a null last argument is enough. A section
        // added to the cases has to match a word, because the result is dereferenced directly.
        const CommandContext context(module, *MatchCommand(section), section, nullptr);
        EXPECT_EQ(context.keySection(), QString::fromLatin1(c.keySection));
        EXPECT_EQ(context.CurrSec(), section);
    }
}

TEST(CommandKeyValues, ValuesEndAtTheirFirstSemicolon) {
    // "cd" is left without a "=", so asking for it gives the default. "x=y " splits at its first
    // "=" only, and its trailing blank is trimmed from the value but stays in the piece.
    const CommandKeyValues values(QStringLiteral("KullaniciKodu=ab;cd;KaynakDosya=;Aciklama=x=y ;Bos= ;"));
    EXPECT_EQ(values.value(QStringLiteral("KullaniciKodu")), QStringLiteral("ab"));
    // Keys are found regardless of case, unlike the section words.
    EXPECT_EQ(values.value(QStringLiteral("kullanicikodu")), QStringLiteral("ab"));
    EXPECT_EQ(values.value(QStringLiteral("KaynakDosya"), QStringLiteral("yok")), QStringLiteral("yok"));
    EXPECT_EQ(values.value(QStringLiteral("Aciklama")), QStringLiteral("x=y"));
    // A value of blanks counts as empty after trimming, so the default applies just as for a
    // missing key.
    EXPECT_EQ(values.value(QStringLiteral("Bos"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(values.value(QStringLiteral("cd"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(values.value(QStringLiteral("Eksik"), QStringLiteral("d")), QStringLiteral("d"));
    // Only the last ";" is dropped: the piece cut off a value stays a piece of its own.
    EXPECT_EQ(values.pieces(), (QStringList{QStringLiteral("KullaniciKodu=ab"), QStringLiteral("cd"),
                                            QStringLiteral("KaynakDosya="), QStringLiteral("Aciklama=x=y "),
                                            QStringLiteral("Bos= ")}));
}

TEST(CommandKeyValues, TheFirstPieceOfAKeyWins) {
    // What follows a ";" inside a value reads as a piece of its own, before the key's real one.
    const CommandKeyValues values(QStringLiteral("A=1;B=2;B=3;"));
    EXPECT_EQ(values.value(QStringLiteral("B")), QStringLiteral("2"));
    EXPECT_TRUE(CommandKeyValues(QString()).pieces().isEmpty());
    EXPECT_TRUE(CommandKeyValues(QStringLiteral(";")).value(QStringLiteral("A")).isEmpty());
}

} // namespace
