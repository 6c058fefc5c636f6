// The worker's key set: order, trimming, the "Tarih" default, the ";" cut of the command path and
// the keys each operation needs.
#include "declarations/GibKeys.h"

#include "core/CommandContext.h"
#include "core/CommandTable.h"
#include "core/DataModuleCommonTelvaran.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Checks how the worker's key set is filled and what it reports as missing. Values come in two
// ways: ini text goes through an IniFile and a CommandContext into FromCommand, a map goes
// straight into FromValues. Both trim the values and put 2 in an empty Tarih, but the command path
// also cuts a value at its first semicolon. What MissingKeys returns depends on Islem, and
// MissingKeysMessage turns that into a sentence.
class GibKeysFromFile : public ::testing::Test {
protected:
    TGibKeys read(const std::string& section) {
        // The ini text is passed in directly, so the path needs no file behind it.
        auto file = std::make_shared<IniFile>("/nonexistent/Ravelkin.001", section, CodePage::Cp1254);
        const QString name = QStringLiteral("GIBEBeyanname");
        // The match is dereferenced unchecked, so the name must be in the command table.
        const CommandContext context(fModule, *MatchCommand(name), name, file);
        return TGibKeys::FromCommand(context, name);
    }
    TDataModuleCommonTelvaran fModule{IdentityContext()};
};

TEST_F(GibKeysFromFile, EighteenKeysInTableOrderTrimmedAndCutAtTheFirstSemicolon) {
    // Beyanname comes first here and Islem second, yet the result has Islem first and Beyanname
    // last, so the order can't come from the input.
    const TGibKeys keys = read("[GIBEBeyanname]\r\nBeyanname=KDV1\r\nIslem= 8 \r\nParola=ab;cd\r\n"
                               "KullaniciKodu=12345678\r\nSifre=x\r\nDurum=2\r\n");
    QStringList order;
    for (const auto& entry : keys.entries())
        order << entry.first;
    EXPECT_EQ(order, GibKeyNames());
    EXPECT_EQ(order.size(), 18);
    EXPECT_EQ(order.first(), u"Islem");
    EXPECT_EQ(order.last(), u"Beyanname");
    EXPECT_EQ(keys.value(QStringLiteral("Islem")), u"8");
    EXPECT_EQ(keys.Islem(), 8);
    // The command path joins "key=value;" pieces and splits them again.
    EXPECT_EQ(keys.value(QStringLiteral("Parola")), u"ab");
    EXPECT_EQ(keys.value(QStringLiteral("Tarih")), u"2");
    // Operation 8 asks for KullaniciKodu, Parola and Sifre; a value that was cut to ab still
    // counts as present.
    EXPECT_TRUE(keys.MissingKeys().isEmpty());
}

TEST_F(GibKeysFromFile, EmptyOrMissingTarihCountsAsPeriod) {
    EXPECT_EQ(read("[GIBEBeyanname]\r\nIslem=9\r\nTarih= \r\n").value(QStringLiteral("Tarih")), u"2");
    EXPECT_EQ(read("[GIBEBeyanname]\r\nIslem=9\r\nTarih=1\r\n").value(QStringLiteral("Tarih")), u"1");
    EXPECT_EQ(read("").value(QStringLiteral("Tarih")), u"2");
}

TEST(GibKeys, InMemoryValuesAreTrimmedButKeptWhole) {
    // The lower-case parola is found as Parola, and the unknown Bilinmeyen is dropped instead of
    // becoming a nineteenth entry.
    const TGibKeys keys = TGibKeys::FromValues({{QStringLiteral("Islem"), QStringLiteral("8")},
                                                {QStringLiteral("parola"), QStringLiteral(" ab;cd ")},
                                                {QStringLiteral("Tarih"), QString()},
                                                {QStringLiteral("Bilinmeyen"), QStringLiteral("x")}});
    EXPECT_EQ(keys.value(QStringLiteral("Parola")), u"ab;cd");
    EXPECT_EQ(keys.value(QStringLiteral("Tarih")), u"2");
    EXPECT_EQ(keys.entries().size(), 18);
    EXPECT_TRUE(keys.value(QStringLiteral("Bilinmeyen")).isEmpty());
}

TEST(GibKeys, MissingKeysPerOperation) {
    // Operation 0 needs Dosya, 1 needs Dosya and the credentials, 3, 8 and 9 need the credentials,
    // and 5 needs nothing.
    const struct {
        const char* islem;
        bool dosya, credentials;
        const char* missing;
    } cases[] = {
        {"", false, false, "Islem"},
        {"0", false, false, "Dosya"},
        {"0", true, false, ""},
        {"1", false, false, "Dosya, KullaniciKodu, Parola, Sifre"},
        {"1", true, true, ""},
        {"2", false, true, "Dosya"},
        {"3", true, false, "KullaniciKodu, Parola, Sifre"},
        {"3", false, true, ""},
        {"8", false, false, "KullaniciKodu, Parola, Sifre"},
        {"9", false, true, ""},
        {"5", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.islem) + (c.dosya ? " dosya" : "") + (c.credentials ? " credentials" : ""));
        // An empty Islem is still put in the map, so the first case covers an empty value, not an
        // absent key.
        std::map<QString, QString> values{{QStringLiteral("Islem"), QString::fromLatin1(c.islem)}};
        if (c.dosya)
            values[QStringLiteral("Dosya")] = QStringLiteral("/tmp/x.xml");
        if (c.credentials) {
            values[QStringLiteral("KullaniciKodu")] = QStringLiteral("k");
            values[QStringLiteral("Parola")] = QStringLiteral("p");
            values[QStringLiteral("Sifre")] = QStringLiteral("s");
        }
        const TGibKeys keys = TGibKeys::FromValues(values);
        EXPECT_EQ(keys.MissingKeys().join(QStringLiteral(", ")), QString::fromLatin1(c.missing));
        const QString message = keys.MissingKeysMessage();
        // Tests the first character: with no missing names the message must be empty too.
        if (*c.missing)
            EXPECT_EQ(message, QString::fromLatin1(c.missing) + QStringLiteral(" değer(ler)i tanımsız ya da boş !"));
        else
            EXPECT_TRUE(message.isEmpty());
    }
}

} // namespace
} // namespace telvaran
