/*
 * Checks the shape of the store files on disk and the values that go with it: file names, column
 * order and declared types, the password flags, the values of a freshly appended record, the
 * cutting of long texts and the lookup tables. The column tests open a store through fStores,
 * close it, and then ask the SQLite file itself with a raw query, so they see what another program
 * would see and not what the data set reports. The password and lookup tests compare tables held
 * in code and open no store.
 */
#include "StoreFixture.h"
#include "mail/StoreLayouts.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <functional>

namespace telvaran {
namespace {

using test::StoreFixture;

// The store files' tables, column by column with their declared types: the record layouts other
// copies of the program and older files rely on.
QStringList declared(const QString& file, const QString& table) {
    QStringList columns;
    for (const auto& row : StoreFixture::rawQuery(file, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        columns << row[1].toString() + QLatin1Char(' ') + row[2].toString();
    return columns;
}

// The literals are read as UTF-8, which the Turkish texts of the lookup tables need: read as
// Latin-1, a letter such as ş would become two characters.
QStringList expand(std::initializer_list<const char*> columns) {
    QStringList result;
    for (const char* c : columns)
        result << QString::fromUtf8(c);
    return result;
}

class StoreLayoutTest : public StoreFixture {};

TEST_F(StoreLayoutTest, FilesLieInTheProgramFolderUnderTheirNames) {
    // The calls are held as closures so that one loop can drive three kinds of store, with and
    // without a key.
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
        const char* file;
        const char* table;
    };
    // The key " 1234 " must lose its blanks and give Telvaran.1234.Pst. The @ signs of "@1234@"
    // are kept, so the wrapped key has a mail account file of its own beside that of the bare key.
    const std::vector<Case> cases = {
        {"accountants", [&] { fStores.ClientDataSetAccountantsOpen(); },
         [&] { fStores.ClientDataSetAccountantsClose(); }, "Telvaran.Mus", "Accountants"},
        {"mail accounts", [&] { fStores.ClientDataSetEMailsOpen(QStringLiteral(" 1234 ")); },
         [&] { fStores.ClientDataSetEMailsClose(); }, "Telvaran.1234.Pst", "EMails"},
        {"sender's key", [&] { fStores.ClientDataSetEMailsOpen(QStringLiteral("@1234@")); },
         [&] { fStores.ClientDataSetEMailsClose(); }, "Telvaran.@1234@.Pst", "EMails"},
        {"firms", [&] { fStores.ClientDataSetFirmsOpen(QStringLiteral("1234")); },
         [&] { fStores.ClientDataSetFirmsClose(); }, "Telvaran.1234.Unv", "Firms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No record is added between the two calls: opening and closing alone must leave a file
        // that already has the table and its columns.
        c.open();
        c.close();
        const QString file = appDir() + QLatin1Char('/') + QString::fromLatin1(c.file);
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_FALSE(columnNames(file, QString::fromLatin1(c.table)).isEmpty());
    }
}

TEST_F(StoreLayoutTest, KeysThatAreNoFileNamePartLeaveMailAndFirmStoresClosed) {
    // A key names a file beside the program; one that would reach another folder names none.
    std::filesystem::create_directories(std::filesystem::path(appDir().toStdString()) / "Telvaran.x");
    // Blanks, a null string, two keys with slashes and one with a NUL character inside. The folder
    // Telvaran.x made above gives "x/../../y" a real path to walk: Telvaran.x/../../y.Pst would
    // land in the parent of the program folder, and "x/y" inside Telvaran.x. Without that folder
    // such a path would fail by itself and prove nothing about how the key is handled.
    const QString keys[] = {QStringLiteral("  "), QString(), QStringLiteral("x/../../y"), QStringLiteral("x/y"),
                            QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        fStores.ClientDataSetEMailsOpen(key);
        fStores.ClientDataSetFirmsOpen(key);
        EXPECT_FALSE(fStores.ClientDataSetEMails.Active());
        EXPECT_FALSE(fStores.ClientDataSetFirms.Active());
        EXPECT_FALSE(fStores.ClientDataSetFirmsInsert(QStringLiteral("1"), QStringLiteral("A")));
        // Closing and deleting run here with keys that opened nothing; the folder listings after
        // the loop show that they leave no file behind either.
        fStores.ClientDataSetEMailsClose();
        fStores.ClientDataSetFirmsClose();
        fStores.DeleteAccountantStoreFiles(key);
    }
    // The first listing covers the program folder, the second its parent, where a key with ".."
    // would put a file. The parent is searched just for the two store suffixes, so unrelated files
    // there don't count.
    EXPECT_TRUE(QDir(appDir()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(appDir() + QStringLiteral("/..")).entryList({QStringLiteral("*.Pst"), QStringLiteral("*.Unv")}, QDir::Files).isEmpty());
}

TEST_F(StoreLayoutTest, AccountantColumnsInFieldOrder) {
    // The accountant store takes no key, as one file serves the whole program folder; mail
    // accounts and firms have a file for each key.
    fStores.ClientDataSetAccountantsOpen();
    fStores.ClientDataSetAccountantsClose();
    // The whole list is compared, so an added, moved or resized column fails the test just as a
    // missing one does.
    EXPECT_EQ(declared(fStores.AccountantStoreFile(), QStringLiteral("Accountants")),
              expand({"RecId INTEGER",        "Secim BOOLEAN",
                      "VarSayilan BOOLEAN",   "KullaniciKodu VARCHAR(20)",
                      "Parola VARCHAR(40)",   "Sifre VARCHAR(40)",
                      "Ad VARCHAR(40)",       "SoyAd VARCHAR(40)",
                      "GSM1 VARCHAR(20)",     "GSM2 VARCHAR(20)",
                      "SMSIsim VARCHAR(20)",  "SMSSifre VARCHAR(20)",
                      "EPosta1 VARCHAR(100)", "EPosta2 VARCHAR(100)",
                      "EPosta3 VARCHAR(100)", "EPosta4 VARCHAR(100)",
                      "Rezerv0 VARCHAR(20)",  "Rezerv1 VARCHAR(20)",
                      "Rezerv2 VARCHAR(20)",  "Rezerv3 VARCHAR(20)"}));
}

TEST_F(StoreLayoutTest, MailAccountColumnsInFieldOrder) {
    fStores.ClientDataSetEMailsOpen(QStringLiteral("K"));
    fStores.ClientDataSetEMailsClose();
    EXPECT_EQ(declared(fStores.EMailStoreFile(QStringLiteral("K")), QStringLiteral("EMails")),
              expand({"RecId INTEGER", "Secim BOOLEAN", "VarSayilan BOOLEAN", "HesapTuru INTEGER",
                      "HesapAdi VARCHAR(100)", "AdSoyAd VARCHAR(200)", "Kurulus VARCHAR(200)",
                      "EPostaAdr VARCHAR(100)", "YanitAdr VARCHAR(100)", "Kullanici VARCHAR(100)",
                      "Parola VARCHAR(100)", "SMTPSunucu VARCHAR(100)", "SMTPKanali INTEGER",
                      "BaglantiTuru INTEGER"}));
}

TEST_F(StoreLayoutTest, FirmColumnsInFieldOrder) {
    fStores.ClientDataSetFirmsOpen(QStringLiteral("K"));
    fStores.ClientDataSetFirmsClose();
    // SQLite does not enforce the length in VARCHAR(n), so the cut to these widths has to be made
    // before a text reaches the file; TextsAreCutToTheirWidth checks it for FirmaKodu (3) and
    // Unvan (200).
    EXPECT_EQ(declared(fStores.FirmStoreFile(QStringLiteral("K")), QStringLiteral("Firms")),
              expand({"RecId INTEGER",
                      "Secim BOOLEAN",
                      "Aktif BOOLEAN",
                      "Sirket BOOLEAN",
                      "SirketTuru INTEGER",
                      "FirmaKodu VARCHAR(3)",
                      "VergiNo VARCHAR(20)",
                      "Unvan VARCHAR(200)",
                      "Ad VARCHAR(40)",
                      "SoyAd VARCHAR(40)",
                      "Adres1 VARCHAR(100)",
                      "Adres2 VARCHAR(100)",
                      "Semt VARCHAR(40)",
                      "KapiNo VARCHAR(10)",
                      "DaireNo VARCHAR(10)",
                      "PostaKodu VARCHAR(10)",
                      "Ilce VARCHAR(40)",
                      "Il VARCHAR(20)",
                      "Telefon1 VARCHAR(20)",
                      "Telefon2 VARCHAR(20)",
                      "Faks1 VARCHAR(20)",
                      "Faks2 VARCHAR(20)",
                      "GSM1 VARCHAR(20)",
                      "GSM2 VARCHAR(20)",
                      "EPosta1 VARCHAR(100)",
                      "EPosta2 VARCHAR(100)",
                      "EPosta3 VARCHAR(100)",
                      "EPosta4 VARCHAR(100)",
                      "VDKodu VARCHAR(20)",
                      "VDIli VARCHAR(40)",
                      "KDVDonemi INTEGER",
                      "MuhDonemi INTEGER",
                      "IVDKullaniciKodu VARCHAR(20)",
                      "IVDParola VARCHAR(20)",
                      "IVDSifre VARCHAR(20)",
                      "SGKBolgeMd VARCHAR(40)",
                      "SGKNo VARCHAR(40)",
                      "SGKKullaniciKodu VARCHAR(20)",
                      "SGKIsYeriKodu VARCHAR(20)",
                      "SGKSistemSifresi VARCHAR(20)",
                      "SGKIsYeriSifresi VARCHAR(20)",
                      "IsKurNo VARCHAR(20)",
                      "IsKurTCKimlikNo VARCHAR(20)",
                      "IsKurSifre VARCHAR(20)",
                      "IBAN VARCHAR(40)",
                      "TicariSicilNo VARCHAR(20)",
                      "Sifre VARCHAR(20)",
                      "Rezerv0 VARCHAR(20)",
                      "Rezerv1 VARCHAR(20)",
                      "Rezerv2 VARCHAR(20)",
                      "Rezerv3 VARCHAR(20)"}));
}

TEST_F(StoreLayoutTest, PasswordFieldsAreExactlyTheSecrets) {
    // Collects the flagged names in layout order. Comparing for equality works both ways: a secret
    // that lost its flag is missing from the list, and a plain field that gained one is extra.
    const auto secrets = [](const TStoreLayout& layout) {
        QStringList names;
        for (const TFieldDef& field : layout.Fields)
            if (field.Password)
                names << field.Name;
        return names;
    };
    EXPECT_EQ(secrets(AccountantLayout()), expand({"Parola", "Sifre", "SMSSifre"}));
    EXPECT_EQ(secrets(EMailLayout()), expand({"Parola"}));
    EXPECT_EQ(secrets(FirmLayout()), expand({"IVDParola", "IVDSifre", "SGKSistemSifresi", "SGKIsYeriSifresi",
                                             "IsKurSifre", "Sifre"}));
}

TEST_F(StoreLayoutTest, NewRecordValues) {
    struct Case {
        const char* field;
        QVariant expected;
    };
    fStores.ClientDataSetEMailsOpen(QStringLiteral("K"));
    // Append itself puts the starting values into the record; they are read here before any Post.
    fStores.ClientDataSetEMails.Append();
    // These are the values for the first record of an empty store. HesapTuru 4 is the row "Diğer"
    // of HesapTurleri(), and 25 is the standard SMTP port.
    for (const Case& c : std::vector<Case>{{"Secim", false},
                                           {"VarSayilan", true},
                                           {"HesapTuru", 4},
                                           {"HesapAdi", QString()},
                                           {"SMTPKanali", 25},
                                           {"BaglantiTuru", 0}}) {
        SCOPED_TRACE(c.field);
        // Both sides are compared as text so that one check serves booleans, numbers and strings.
        // A boolean that came back as a number would read "0" instead of "false" and fail.
        EXPECT_EQ(fStores.ClientDataSetEMails.Value(QString::fromLatin1(c.field)).toString(),
                  c.expected.toString());
    }
    fStores.ClientDataSetFirmsOpen(QStringLiteral("K"));
    fStores.ClientDataSetFirms.Append();
    EXPECT_FALSE(fStores.ClientDataSetFirms.AsBoolean(QStringLiteral("Secim")));
    EXPECT_TRUE(fStores.ClientDataSetFirms.AsBoolean(QStringLiteral("Aktif")));
    EXPECT_FALSE(fStores.ClientDataSetFirms.AsBoolean(QStringLiteral("Sirket")));
}

TEST_F(StoreLayoutTest, TextsAreCutToTheirWidth) {
    fStores.ClientDataSetFirmsOpen(QStringLiteral("K"));
    auto& firms = fStores.ClientDataSetFirms;
    firms.Append();
    // The width counts characters and not UTF-8 bytes: of five letters three remain, "ÇĞİ". Three
    // bytes would end in the middle of the second letter.
    firms.SetValue(QStringLiteral("FirmaKodu"), QStringLiteral("ÇĞİÖŞ"));
    firms.SetValue(QStringLiteral("Unvan"), QString(250, QLatin1Char('x')));
    firms.Post();
    // The record has to survive this second open, which comes without a close before it.
    fStores.ClientDataSetFirmsOpen(QStringLiteral("K"));
    ASSERT_EQ(firms.RecordCount(), 1);
    EXPECT_EQ(firms.AsString(QStringLiteral("FirmaKodu")), QStringLiteral("ÇĞİ"));
    EXPECT_EQ(firms.AsString(QStringLiteral("Unvan")).size(), 200);
}

TEST(StoreLookupTest, TablesInNumberOrder) {
    // Row i must carry number i, so that a stored number finds its text by index. The check inside
    // is an EXPECT because an ASSERT returns without a value and does not compile in a function
    // that returns a list.
    const auto texts = [](const std::vector<TLookupRow>& table) {
        QStringList result;
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].No, static_cast<int>(i));
            result << table[i].Text;
        }
        return result;
    };
    EXPECT_EQ(texts(Donemler()), expand({"Aylık", "3 Aylık", "Yok"}));
    EXPECT_EQ(texts(SirketTurleri()),
              expand({"Şahıs Firması", "Limited Şirket", "Anonim Şirket", "Kollektif Şirket",
                      "Komandit Şirket", "Kooperatif", "Vakıf", "Dernek", "Okul", "Yalın Şirket"}));
    EXPECT_EQ(texts(HesapTurleri()), expand({"HotMail", "Office365", "GMail", "Yahoo", "Diğer"}));
    EXPECT_EQ(texts(BaglantiTurleri()).size(), 4);
    // Of the last row, number 3, just the beginning up to the colon is fixed here.
    EXPECT_TRUE(BaglantiTurleri()[3].Text.startsWith(QStringLiteral("UseExplicitTLS:")));
}

} // namespace
} // namespace telvaran
