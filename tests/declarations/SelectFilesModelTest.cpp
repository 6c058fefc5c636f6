// The selection of declarations for a package: rows from file names and files, amounts per
// declaration code with stamp duty, deleting, exporting and the answer written back.
#include "declarations/SelectFilesModel.h"

#include "DeclarationXml.h"
#include "declarations/DeclarationPackage.h"
#include "framework/FormatSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

// Checks the list from which declarations are picked for a package, from single values up to the
// whole model. RowFromFileName and ReadAmount are tried alone first; the fixture then writes
// declaration files into EByn and builds a TSelectFilesModel on them. The model asks the sources
// for a firm's title and for a year's stamp duty, and WriteBack returns the ticks to the caller's
// list. Separators are global settings that affect the texts, so the tests set them first and put
// them back afterwards.
TEST(SelectFileRow, FromTheFileName) {
    FormatSettings::setSeparators(u'.', u':');
    TSelectFileRow row = RowFromFileName(QStringLiteral("034252_1234567890_KDV1_42_01102018-31122018.xml"));
    EXPECT_EQ(row.VergiNo, u"1234567890");
    // The code is two parts of the name joined again; the part before the tax number isn't used
    // here.
    EXPECT_EQ(row.Beyanname, u"KDV1_42");
    EXPECT_EQ(row.Donem, u"01.Ekim.2018 - 31.Aralık.2018");
    // The preparation program's underscore at the end.
    row = RowFromFileName(QStringLiteral("034252_12345678901_MUHSGK_11_01012019-31012019_.xml"));
    EXPECT_EQ(row.VergiNo, u"12345678901");
    EXPECT_EQ(row.Beyanname, u"MUHSGK_11");
    EXPECT_EQ(row.Donem, u"01.Ocak.2019 - 31.Ocak.2019");
    // The period takes its separator from the settings, so the same kind of name now gives
    // slashes. The upper-case extension and the short numbers are accepted too.
    FormatSettings::setSeparators(u'/', u':');
    EXPECT_EQ(RowFromFileName(QStringLiteral("1_2_FORMBA_3_01022019-28022019.XML")).Donem,
              u"01/Şubat/2019 - 28/Şubat/2019");
    // The setting is global and would otherwise reach the tests that follow.
    FormatSettings::setSeparators(u'.', u':');
}

TEST(SelectFileRow, AmountsTakeAnyNonDigitAsTheDecimalSeparator) {
    EXPECT_EQ(ReadAmount(QStringLiteral("1234.56")), 1234.56);
    EXPECT_EQ(ReadAmount(QStringLiteral("1234,56")), 1234.56);
    // Blanks around the number are trimmed and not taken for a decimal separator.
    EXPECT_EQ(ReadAmount(QStringLiteral(" 17 ")), 17.0);
    EXPECT_FALSE(ReadAmount(QString()));
}

class SelectFilesTest : public ::testing::Test {
protected:
    // The decimal comma shows in the exported amounts, as in 1045,70.
    void SetUp() override {
        FormatSettings::setSeparators(u'.', u':');
        FormatSettings::setDecimalSeparator(u',');
        fs::create_directories(fDir / "EByn");
    }
    void TearDown() override { FormatSettings::setDecimalSeparator(u'.'); }

    // Writes the file and lists it as ticked. Rows keep the order of these calls, so the tests can
    // address them by index.
    void add(const std::string& name, const test::DeclarationXml& xml) {
        fDir.write("EByn/" + name, xml.bytes());
        fFiles.append({true, QString::fromStdString(name)});
    }
    // Knows one firm; for other numbers the title is empty and the model has to use the
    // declaration. The duty is 45.2 for 2018 and 50 for other years, and each year asked for is
    // recorded.
    TSelectFilesSources sources() {
        return {[](const QString& taxNo) { return taxNo == u"1111111111" ? QStringLiteral("Kayıtlı Firma") : QString(); },
                [this](int year) {
                    fYears.push_back(year);
                    return year == 2018 ? 45.2 : 50.0;
                }};
    }
    QString folder() const { return QString::fromStdString((fDir / "EByn").string()); }

    test::TempDir fDir;
    TSelectFiles fFiles;
    // Shows which rows asked for a stamp duty, for which year and in what order.
    std::vector<int> fYears;
};

TEST_F(SelectFilesTest, AmountsPerDeclarationCode) {
    test::DeclarationXml ba;
    ba.kodVer = "FORMBA_12";
    ba.ozel = "<genelToplam>12345,67</genelToplam>";
    add("034252_2222222222_FORMBA_12_01102018-31102018.xml", ba);
    // A copy that differs in its code alone, so the other description below comes from the code.
    test::DeclarationXml bs = ba;
    bs.kodVer = "FORMBS_12";
    add("034252_2222222222_FORMBS_12_01102018-31102018.xml", bs);
    test::DeclarationXml kdv1;
    kdv1.ozel = "<odenmesiGerekenKDV>1000.50</odenmesiGerekenKDV>";
    add("034252_2222222222_KDV1_42_01102018-31102018.xml", kdv1);
    test::DeclarationXml kdv2;
    kdv2.kodVer = "KDV2_18";
    kdv2.ay = "12"; // filed in 2019
    add("034252_2222222222_KDV2_18_01122018-31122018.xml", kdv2);
    test::DeclarationXml gecici;
    gecici.kodVer = "KGECICI_17";
    gecici.tip = "3aylik";
    gecici.ay = "7";
    // This one states its own duty, with a decimal comma: 100 + 20,5 must give 120.5 and nothing
    // from the yearly table.
    gecici.ozel = "<vergiBildirimi><odenecek>100</odenecek><damgaVergisi>20,5</damgaVergisi></vergiBildirimi>";
    add("034252_2222222222_KGECICI_17_01072018-30092018.xml", gecici);
    test::DeclarationXml muh;
    muh.kodVer = "MUHSGK_11";
    muh.ay = "12";
    muh.ozel = "<odenecek>300</odenecek><odenecekDamgaVergisi>10</odenecekDamgaVergisi>";
    add("034252_2222222222_MUHSGK_11_01122018-31122018.xml", muh);

    TSelectFilesModel model(folder(), fFiles, sources());
    const auto& rows = model.rows();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].Aciklama, u"Alışlar Toplamı:");
    EXPECT_EQ(rows[0].Tutar, 12345.67);
    EXPECT_FALSE(rows[0].Emphasised());
    EXPECT_EQ(rows[1].Aciklama, u"Satışlar Toplamı:");
    EXPECT_FALSE(rows[1].Emphasised());
    EXPECT_EQ(rows[2].Aciklama, u"Ödenecek Tutar:");
    // The amount due plus the duty of 2018: 1045.70.
    EXPECT_DOUBLE_EQ(*rows[2].Tutar, 1000.50 + 45.2);
    EXPECT_TRUE(rows[2].Emphasised());
    // KDV2 pays only what the declaration states.
    EXPECT_FALSE(rows[3].Tutar);
    EXPECT_TRUE(rows[3].Aciklama.isEmpty());
    EXPECT_DOUBLE_EQ(*rows[4].Tutar, 120.5);
    // Tax 300, the duty stated in the declaration 10, and 50 for 2019, the year after the December
    // period.
    EXPECT_DOUBLE_EQ(*rows[5].Tutar, 300 + 10 + 50.0);
    // KDV1 of October 2018 pays the duty of 2018, MUH of December the one of 2019.
    EXPECT_EQ(fYears, (std::vector<int>{2018, 2019}));
}

TEST_F(SelectFilesTest, TitleFromTheFirmStoreElseFromTheDeclaration) {
    test::DeclarationXml stored;
    stored.vergiNo = "1111111111";
    add("034252_1111111111_KDV1_42_01102018-31102018.xml", stored);
    // With an identity number the title is adi, then soyadi.
    test::DeclarationXml person;
    person.tcKimlikNo = "12345678901";
    person.adi = "ALİ";
    person.soyadi = "VELİ";
    add("034252_12345678901_KDV1_42_01102018-31102018.xml", person);
    // With a tax number the order turns round: the name starts in soyadi and ends in adi.
    test::DeclarationXml company;
    company.vergiNo = "3333333333";
    company.adi = "LTD. ŞTİ.";
    company.soyadi = "ÖRNEK TİCARET";
    add("034252_3333333333_KDV1_42_01102018-31102018.xml", company);

    TSelectFilesModel model(folder(), fFiles, sources());
    ASSERT_EQ(model.rows().size(), 3);
    EXPECT_EQ(model.rows()[0].Unvan, u"Kayıtlı Firma");
    EXPECT_EQ(model.rows()[1].Unvan, u"ALİ VELİ");
    EXPECT_EQ(model.rows()[2].Unvan, u"ÖRNEK TİCARET LTD. ŞTİ.");
}

TEST_F(SelectFilesTest, TicksDeletesAndWritesTheAnswerBack) {
    for (const char* name : {"a_1111111111_KDV1_42_01102018-31102018.xml", "b_2222222222_KDV1_42_01102018-31102018.xml",
                             "c_3333333333_KDV1_42_01102018-31102018.xml"})
        add(name, test::DeclarationXml());
    TSelectFilesModel model(folder(), fFiles, sources());
    int busyChanges = 0;
    bool sendOfferedWhileBusy = false;
    // Checked inside the callback, because the busy state is over by the time a call returns. The
    // flag collects over all calls, so a single offer to send is enough to fail.
    model.BusyChanged = [&] {
        ++busyChanges;
        sendOfferedWhileBusy |= model.Busy() && model.CanSend();
    };
    EXPECT_TRUE(model.CanSend());

    int pumped = 0;
    model.setCurrentRow(1);
    // The second argument is called once per row, three times here, and the current row must
    // survive the pass.
    model.SelectAll(false, [&] { ++pumped; });
    EXPECT_EQ(pumped, 3);
    EXPECT_EQ(model.currentRow(), 1);
    for (const auto& row : model.rows())
        EXPECT_FALSE(row.Secim);
    model.SelectAll(true);
    // Leaves one row unticked, so the answer written back holds both values.
    model.setChecked(0, false);

    {
        // The variable answers the confirmation; the block ends the guard before the next answer
        // is set.
        test::EnvGuard answer("TELVARAN_DIALOGS", "no");
        EXPECT_FALSE(model.DeleteCurrent());
        EXPECT_EQ(model.rows().size(), 3);
    }
    {
        test::EnvGuard answer("TELVARAN_DIALOGS", "yes");
        EXPECT_TRUE(model.DeleteCurrent());
    }
    ASSERT_EQ(model.rows().size(), 2);
    // Row 1 was current, so b is deleted from the disk as well as from the list.
    EXPECT_FALSE(fs::exists(fDir / "EByn/b_2222222222_KDV1_42_01102018-31102018.xml"));
    EXPECT_TRUE(fs::exists(fDir / "EByn/c_3333333333_KDV1_42_01102018-31102018.xml"));
    EXPECT_GT(busyChanges, 0);
    EXPECT_FALSE(sendOfferedWhileBusy);

    model.WriteBack();
    // The caller's list still has three entries while the model has two rows. The model's second
    // row is now c, so its tick must land on the third entry, not on the second.
    EXPECT_FALSE(fFiles[0].Checked);
    EXPECT_FALSE(fFiles[1].Checked); // deleted
    EXPECT_TRUE(fFiles[2].Checked);

    // An empty list offers nothing to send.
    TSelectFiles none;
    TSelectFilesModel empty(folder(), none, sources());
    EXPECT_FALSE(empty.CanSend());
}

TEST_F(SelectFilesTest, ExportsTheListWithoutTheTickColumn) {
    test::DeclarationXml kdv1;
    kdv1.ozel = "<odenmesiGerekenKDV>1000.50</odenmesiGerekenKDV>";
    add("034252_1111111111_KDV1_42_01102018-31102018.xml", kdv1);
    TSelectFilesModel model(folder(), fFiles, sources());
    fs::create_directories(fDir / "tmp");
    const QString temp = QString::fromStdString((fDir / "tmp").string());
    // An older export under the same name must be overwritten, or the checks below would find its
    // text.
    fDir.write("tmp/Beyannameler001.HTML", "old");

    const struct {
        TListFormat format;
        const char* file;
    } cases[] = {{TListFormat::Html, "Beyannameler001.HTML"},
                 {TListFormat::Xml, "Beyannameler001.XML"},
                 {TListFormat::Excel, "Beyannameler001.XLS"},
                 {TListFormat::Text, "Beyannameler001.Txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = model.Export(c.format, temp, QStringLiteral("001"));
        EXPECT_EQ(path, QString::fromStdString((fDir / "tmp" / c.file).string()));
        const std::string bytes = fDir.read(std::string("tmp/") + c.file);
        EXPECT_NE(bytes.find("Kayıtlı Firma"), std::string::npos);
        // The amount as shown: 1000.50 + 45.2 with two decimals and the comma from the settings.
        EXPECT_NE(bytes.find("1045,70"), std::string::npos);
        // The heading of the tick column must not appear in any of the four formats.
        EXPECT_EQ(bytes.find("Seçim"), std::string::npos);
    }
    // Without a target folder nothing is exported, and the empty path tells the caller.
    EXPECT_TRUE(model.Export(TListFormat::Html, QString(), QStringLiteral("001")).isEmpty());
}

} // namespace
} // namespace telvaran
