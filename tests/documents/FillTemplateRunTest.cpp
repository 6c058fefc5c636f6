// Fills run against a real headless office; the saved .xls files are read back with FreeXL
// (values, texts, dates, sheets) and, for formatting and page setup, reloaded in the office.
#include "OfficeTestSupport.h"
#include "documents/FillTemplate.h"
#include "documents/DocumentsTexts.h"
#include "platform/DriveMap.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <freexl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace telvaran {
namespace {

// What FreeXL finds in a workbook: sheet names and, per sheet, cells as "TYPE:value".
struct XlsContent {
    // Stays false when FreeXL cannot open the file, which tells an unreadable workbook from one
    // without cells.
    bool opened = false;
    QStringList sheets;
    std::vector<std::map<std::pair<int, int>, QString>> cells; // (row, column), 0-based

    // Takes one column letter and a 1-based row: "B2" looks up row 1, column 1. A missing sheet or
    // cell gives a null string, so a test can compare with QString() to assert that nothing was
    // written there.
    QString at(int sheet, const char* address) const {
        const int column = address[0] - 'A';
        const int row = std::atoi(address + 1) - 1;
        if (sheet < 0 || sheet >= static_cast<int>(cells.size()))
            return {};
        const auto found = cells[static_cast<std::size_t>(sheet)].find({row, column});
        return found == cells[static_cast<std::size_t>(sheet)].end() ? QString() : found->second;
    }
};

XlsContent readXls(const QString& path) {
    XlsContent content;
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return content;
    content.opened = true;
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short s = 0; s < count; ++s) {
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        content.sheets << QString::fromUtf8(name);
        // The reference stays good for this pass, since the vector grows again only at the next
        // sheet.
        auto& cells = content.cells.emplace_back();
        // FreeXL reads dimensions and cells from the active worksheet, so the selection has to
        // come before both.
        freexl_select_active_worksheet(handle, s);
        unsigned int rows = 0;
        unsigned short columns = 0;
        freexl_worksheet_dimensions(handle, &rows, &columns);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    continue;
                QString text;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    text = QStringLiteral("INT:%1").arg(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    // The default format keeps six significant digits, so 15250.75 comes out as
                    // 15250.8. Expected texts must allow for that.
                    text = QStringLiteral("DOUBLE:%1").arg(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    text = QStringLiteral("TEXT:") + QString::fromUtf8(value.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                    text = QStringLiteral("DATE:") + QString::fromUtf8(value.value.text_value);
                    break;
                default:
                    // Continues the column loop, not the switch, so blank and other cell types get
                    // no entry in the map.
                    continue;
                }
                cells[{static_cast<int>(r), static_cast<int>(c)}] = text;
            }
    }
    freexl_close(handle);
    return content;
}

class FillTemplateRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Drive C: is mapped into the temporary folder, so the Windows paths of the tests touch
        // nothing outside it. The map is process-wide state and has to be active before the first
        // native() call below.
        DriveMap map;
        map.set('C', (folder / "c").string());
        DriveMap::setActive(map);
        QDir().mkpath(native("C:\\ZentTemp"));
        QDir().mkpath(native("C:\\Zent\\HTM"));
        QDir().mkpath(native("C:\\Veri"));
        environment.srcPathZent = QStringLiteral("C:\\Zent");
        environment.templateBase = QStringLiteral("C:\\Zent");
        environment.tempFolder = QStringLiteral("C:\\ZentTemp");
        environment.office = test::TestOfficeOptions();
        // The callbacks write into the fixture's own members, so reports and progress add up over
        // several runs within one test.
        environment.report = [this](const QString& message) { reports << message; };
        environment.setMax = [this](int value) { progressMax = value; };
        environment.setPosition = [this](int value) { positions.push_back(value); };
        keys.Goruntule = QStringLiteral("Off");
    }
    void TearDown() override {
        // The check comes before KillOffice, which would otherwise hide an office that a run had
        // left behind.
        EXPECT_TRUE(OfficeProcessesOfProfile(environment.office.profileFolder).empty())
            << "an office was left running";
        test::KillOffice(environment.office);
        // Puts back an empty map, so that a later test does not resolve C: into a folder that is
        // gone.
        DriveMap::setActive(DriveMap());
    }

    QString native(const char* windowsPath) const {
        return QString::fromStdString(DriveMap::active().toNative(windowsPath));
    }
    // A failed ASSERT returns from this helper alone; the calling test goes on, with the failure
    // recorded.
    void writeData(const char* windowsPath, const std::string& lines) {
        QFile file(native(windowsPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The UTF-8 byte order mark goes first, as the lines hold letters such as Ş outside ASCII.
        file.write("\xEF\xBB\xBF" + QByteArray::fromStdString(lines));
    }
    // A one-sheet template with a text in A10, written by a blank fill.
    void makeTemplate() {
        writeData("C:\\Veri\\sablon.txt", "1;A;10;;;;;;;S;\"Şablon\";\n");
        // A copy of the keys, so the test's own keys keep their empty template and destination.
        // The fill still reports through the shared environment, so positions and progressMax hold
        // its values afterwards.
        TFillTplKeys templateKeys = keys;
        templateKeys.KaynakDosya = QStringLiteral("C:\\Veri\\sablon.txt");
        // The name matches what SablonDosya=Rapor resolves to: the HTM folder, the key's text and
        // the ending .DOS.
        templateKeys.KayitDosya = QStringLiteral("C:\\Zent\\HTM\\Rapor.DOS");
        ASSERT_TRUE(RunFillTemplate(templateKeys, environment));
    }

    test::TempDir folder;
    TFillTplKeys keys;
    TFillTplEnvironment environment;
    QStringList reports;
    // -1 means that setMax was not called.
    int progressMax = -1;
    std::vector<int> positions;
};

TEST_F(FillTemplateRun, BlankWorkbookWithValuesFormatsAndFormulas) {
    writeData("C:\\Veri\\veri.txt",
              "1;A:C;1;Center;#FF0000;#FFFF00;Arial;5;14;S;\"Toplam Tutar\";#000000;Ince;\r\n"
              "1;A;2;Right;;;;;;S;1200.5;\r\n"
              "1;A;3;;;;;;;S;300;\r\n"
              "1;A;4;;;;;2;;S;\"=SUM(A2:A3)\";#0000FF;Kalin;\"#,##0.00\";\r\n"
              "1;B;2;;;;;;;T;05.03.2018;\r\n"
              "1;B;3;;;;;;;S;\"=IF(A4>1000,\"\"büyük\"\",\"\"küçük\"\")\";\r\n"
              "1;B;4;;;;;;;S;\"=ROUND(A2/7,1)\";\r\n");
    keys.KaynakDosya = QStringLiteral("C:\\Veri\\veri.txt");
    keys.KayitDosya = QStringLiteral("C:\\Cikti\\Yeni Klasor\\sonuc.xls"); // folder made on the way
    ASSERT_TRUE(RunFillTemplate(keys, environment));
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    // The maximum is the number of data lines, and each of the seven moves the position by one.
    EXPECT_EQ(progressMax, 7);
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    const QString saved = native("C:\\Cikti\\Yeni Klasor\\sonuc.xls");
    const XlsContent xls = readXls(saved);
    ASSERT_TRUE(xls.opened);
    ASSERT_EQ(xls.sheets.size(), 1);
    EXPECT_EQ(xls.at(0, "A1"), QStringLiteral("TEXT:Toplam Tutar"));
    EXPECT_EQ(xls.at(0, "A2"), QStringLiteral("DOUBLE:1200.5"));
    EXPECT_EQ(xls.at(0, "A3"), QStringLiteral("INT:300"));
    // 5 March: a day and month taken in the wrong order would read 2018-05-03.
    EXPECT_EQ(xls.at(0, "B2"), QStringLiteral("DATE:2018-03-05"));

    // FreeXL gives values but no formats, so the saved file is loaded again in an office. Both
    // locals are destroyed at the end of the test body, workbook first, and so before TearDown
    // looks for leftover processes.
    SpreadsheetApplication office(environment.office);
    ASSERT_TRUE(office.Start());
    auto workbook = office.LoadWorkbook(saved);
    ASSERT_TRUE(workbook);
    // The arguments after the sheet are column before row, 0-based: here A1 to C1. CellProperty
    // follows the same order, so (0, 0, 3) is A4 and (0, 1, 0) is B1.
    EXPECT_TRUE(workbook->IsMerged(0, 0, 0, 2, 0));
    EXPECT_EQ(workbook->CellProperty(0, 0, 0, QStringLiteral("CharColor")).toInt(), 0xFF0000);
    EXPECT_EQ(workbook->CellProperty(0, 0, 0, QStringLiteral("CellBackColor")).toInt(), 0xFFFF00);
    EXPECT_EQ(workbook->CellProperty(0, 0, 0, QStringLiteral("CharFontName")).toString(),
              QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(workbook->CellProperty(0, 0, 0, QStringLiteral("CharWeight")).toDouble(), 150.0); // bold
    EXPECT_EQ(workbook->CellProperty(0, 0, 0, QStringLiteral("CharUnderline")).toInt(), 1);
    EXPECT_EQ(workbook->CellProperty(0, 0, 0, QStringLiteral("CharPosture")).toInt(), 0);
    EXPECT_DOUBLE_EQ(workbook->CellProperty(0, 0, 0, QStringLiteral("CharHeight")).toDouble(), 14.0);
    EXPECT_EQ(workbook->CellProperty(0, 0, 0, QStringLiteral("HoriJustify")).toInt(), 2); // centre
    EXPECT_EQ(workbook->CellProperty(0, 0, 1, QStringLiteral("HoriJustify")).toInt(), 3); // right
    EXPECT_EQ(workbook->CellProperty(0, 0, 3, QStringLiteral("CharPosture")).toInt(), 2); // italic

    // B1 lies inside the merged A1:C1, so its border shows that the whole range was framed and not
    // just the first cell.
    const QVariantMap thin = workbook->CellProperty(0, 1, 0, QStringLiteral("TopBorder2")).toMap();
    const QVariantMap thick = workbook->CellProperty(0, 0, 3, QStringLiteral("BottomBorder2")).toMap();
    EXPECT_EQ(thin.value(QStringLiteral("Color")).toInt(), 0x000000);
    EXPECT_GT(thin.value(QStringLiteral("LineWidth")).toInt(), 0);
    EXPECT_EQ(thick.value(QStringLiteral("Color")).toInt(), 0x0000FF);
    // Compares the two weights with each other, so the test does not depend on the exact width the
    // office stores.
    EXPECT_GT(thick.value(QStringLiteral("LineWidth")).toInt(),
              thin.value(QStringLiteral("LineWidth")).toInt());
    EXPECT_TRUE(workbook->NumberFormat(0, 0, 3).contains(QStringLiteral("#,##0.00")))
        << workbook->NumberFormat(0, 0, 3).toStdString();

    // Formulas written in Excel's syntax compute.
    EXPECT_TRUE(workbook->CellFormula(0, 0, 3).contains(QStringLiteral("SUM")));
    // 1200.5 + 300 = 1500.5. As that is above 1000, the IF in B3 picks its first text, whose
    // doubled quotes in the data file stand for single ones.
    EXPECT_DOUBLE_EQ(workbook->CellValue(0, 0, 3), 1500.5);
    EXPECT_EQ(workbook->CellText(0, 1, 2), QStringLiteral("büyük"));
    // 1200.5 / 7 = 171.5. The comma between the arguments is part of what is tested.
    EXPECT_DOUBLE_EQ(workbook->CellValue(0, 1, 3), 171.5);
}

TEST_F(FillTemplateRun, TotalsOverFormattedNumbersWrittenInBlocks) {
    writeData("C:\\Veri\\veri.txt",
              "1;C;4;Center;;;;;;T;02.01.2024;#808080;Ince;\"dd.mm.yyyy\"\n"
              "1;D;4;Right;;;;;;S;15250.75;#808080;Ince;\"#,##0.00\"\n"
              "1;C;5;Center;;;;;;T;05.01.2024;#808080;Ince;\"dd.mm.yyyy\"\n"
              "1;D;5;Right;;;;;;S;-98455.30;#808080;Ince;\"#,##0.00\"\n"
              "1;A:C;6;Right;;;;1;11;S;\"Toplam\";#000000;Kalin;\n"
              "1;D;6;Right;#C00000;;;1;11;S;\"=SUM(D4:D5)\";#000000;Kalin;\"#,##0.00\"\n");
    keys.KaynakDosya = QStringLiteral("C:\\Veri\\veri.txt");
    keys.KayitDosya = QStringLiteral("C:\\Cikti\\toplam.xls");
    ASSERT_TRUE(RunFillTemplate(keys, environment));
    const XlsContent xls = readXls(native("C:\\Cikti\\toplam.xls"));
    EXPECT_EQ(xls.at(0, "C4"), QStringLiteral("DATE:2024-01-02"));
    // FreeXL reads 15250.75; the text is rounded to six digits by readXls. The exact amounts are
    // checked through the sum below.
    EXPECT_EQ(xls.at(0, "D4"), QStringLiteral("DOUBLE:15250.8"));
    SpreadsheetApplication office(environment.office);
    ASSERT_TRUE(office.Start());
    auto workbook = office.LoadWorkbook(native("C:\\Cikti\\toplam.xls"));
    ASSERT_TRUE(workbook);
    // D6 holds SUM(D4:D5), about -83204.55, which comes out right only if both amounts arrived as
    // numbers and not as formatted text.
    EXPECT_DOUBLE_EQ(workbook->CellValue(0, 3, 5), 15250.75 - 98455.30);
    EXPECT_EQ(workbook->CellText(0, 0, 5), QStringLiteral("Toplam"));
}

TEST_F(FillTemplateRun, PageSetupOfEverySheet) {
    // One line for each of two sheets, so that the page setup has a second sheet to reach.
    writeData("C:\\Veri\\veri.txt", "1;A;1;;;;;;;S;bir;\n2;A;1;;;;;;;S;iki;\n");
    keys.KaynakDosya = QStringLiteral("C:\\Veri\\veri.txt");
    keys.KayitDosya = QStringLiteral("C:\\Cikti\\sayfa.xls");
    keys.Yonlendirme = QStringLiteral("Yatay");
    // The margins are given in points and each has its own value, so a mix-up between two sides
    // would show.
    keys.UstBosluk = QStringLiteral("60");
    keys.AltBosluk = QStringLiteral("50");
    keys.SolBosluk = QStringLiteral("40");
    keys.SagBosluk = QStringLiteral("30");
    keys.BaslikBoslugu = QStringLiteral("20");
    keys.DipNotBoslugu = QStringLiteral("15");
    keys.BaslikTekrar = QStringLiteral("1:2");
    keys.BaslikOrta = QStringLiteral("Mizan");
    keys.DipNotSag = QStringLiteral("Sayfa &P");
    // Formatting, folder and picture codes never reach the printed text. (No colour here: the
    // office's own reading of a saved workbook shows the digits of a colour code.)
    keys.BaslikSol = QStringLiteral("&B&14&\"Arial,Bold\"Rapor&B &U&Z&U&G");
    ASSERT_TRUE(RunFillTemplate(keys, environment));
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();

    // The office reads Excel's top/header model back in its own terms, so the margins are checked
    // in the file's own records: per sheet the four margins and the setup (A4, landscape,
    // header and footer margins).
    const QByteArray bytes = [&] {
        QFile file(native("C:\\Cikti\\sayfa.xls"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Gives the margin as the file holds it: inches in the eight bytes of a double, 60 points
    // being 60/72. The bytes are taken in the host's order, so the comparison needs a
    // little-endian machine.
    const auto inches = [](int points) {
        const double value = points / 72.0;
        return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
    };
    const std::pair<const char*, int> margins[] = {{"\x26\x00\x08\x00", 40},
                                                   {"\x27\x00\x08\x00", 30},
                                                   {"\x28\x00\x08\x00", 60},
                                                   {"\x29\x00\x08\x00", 50}};
    // The length 4 is passed because the prefixes contain zero bytes, at which a plain C string
    // would end. Prefix and value are searched together, and a count of 2 means one match per
    // sheet.
    for (const auto& [record, points] : margins)
        EXPECT_EQ(bytes.count(QByteArray(QByteArray(record, 4) + inches(points))), 2) << points;
    const QByteArray setupRecord("\xA1\x00\x22\x00", 4);
    // Starting at -1 makes the first search begin at offset 0, and at + 1 then moves past the
    // match already handled.
    qsizetype at = -1;
    int setups = 0;
    while ((at = bytes.indexOf(setupRecord, at + 1)) >= 0) {
        // Skips the four-byte header; 0x22 is the body's length, as in the header searched for.
        const QByteArray body = bytes.mid(at + 4, 0x22);
        EXPECT_EQ(body[0], 9);         // A4
        EXPECT_EQ(body[10] & 0x02, 0); // not portrait
        EXPECT_EQ(body.mid(16, 8), inches(20));
        EXPECT_EQ(body.mid(24, 8), inches(15));
        ++setups;
    }
    // Without this count the loop would pass even if no record had been found.
    EXPECT_EQ(setups, 2);

    SpreadsheetApplication office(environment.office);
    ASSERT_TRUE(office.Start());
    auto workbook = office.LoadWorkbook(native("C:\\Cikti\\sayfa.xls"));
    ASSERT_TRUE(workbook);
    ASSERT_EQ(workbook->SheetCount(), 2);
    // The office measures in hundredths of a millimetre: 40 points are 40 * 2540 / 72, about 1411.
    // The tolerance of 5 allows for rounding on the way through the file.
    const auto hundredths = [](int points) { return points * 2540.0 / 72.0; };
    for (int sheet = 0; sheet < 2; ++sheet) {
        SCOPED_TRACE(sheet);
        EXPECT_TRUE(workbook->PageProperty(sheet, QStringLiteral("IsLandscape")).toBool());
        const QSize paper = workbook->PageProperty(sheet, QStringLiteral("Size")).toSize();
        // A4 turned on its side, so the width is the longer edge.
        EXPECT_NEAR(paper.width(), 29700, 2);
        EXPECT_NEAR(paper.height(), 21000, 2);
        EXPECT_NEAR(workbook->PageProperty(sheet, QStringLiteral("LeftMargin")).toDouble(), hundredths(40),
                    5);
        EXPECT_NEAR(workbook->PageProperty(sheet, QStringLiteral("RightMargin")).toDouble(), hundredths(30),
                    5);
        EXPECT_EQ(workbook->TitleRows(sheet), (std::pair{1, 2}));
        // The flag picks header (false) or footer (true), and the list holds left, centre and
        // right at 0, 1 and 2.
        EXPECT_EQ(workbook->HeaderFooterTexts(sheet, false).value(1), QStringLiteral("Mizan"));
        const QString left = workbook->HeaderFooterTexts(sheet, false).value(0);
        // Once the codes are taken out, the word and the blank between "&B" and "&U" remain.
        EXPECT_TRUE(left.startsWith(QStringLiteral("Rapor ")) && !left.contains(u'&')) << left.toStdString();
        // &P becomes a page number whose text is left open here, so just the fixed part before it
        // is compared.
        EXPECT_TRUE(workbook->HeaderFooterTexts(sheet, true).value(2).startsWith(QStringLiteral("Sayfa ")));
    }
}

TEST_F(FillTemplateRun, AMarginThatIsNoNumberStopsThePageSetupButTheWorkbookIsSaved) {
    writeData("C:\\Veri\\veri.txt", "1;A;1;;;;;;;S;bir;\n");
    keys.KaynakDosya = QStringLiteral("C:\\Veri\\veri.txt");
    keys.KayitDosya = QStringLiteral("C:\\Cikti\\hatali.xls");
    keys.SolBosluk = QStringLiteral("iki");
    // The run still counts as a success: the bad margin yields one report for sheet 1, and the
    // cell value is saved all the same.
    ASSERT_TRUE(RunFillTemplate(keys, environment));
    EXPECT_EQ(reports, QStringList{QStringLiteral("Sayfa ayarları yapılamadı (sayfa: 1) !")});
    EXPECT_EQ(readXls(native("C:\\Cikti\\hatali.xls")).at(0, "A1"), QStringLiteral("TEXT:bir"));
}

TEST_F(FillTemplateRun, CopiesOfTheFirstSheetForNumberedAndNamedSheetsThenTheFirstIsDeleted) {
    // The template has to exist before the run, since a missing one ends the fill with a report.
    makeTemplate();
    writeData("C:\\Veri\\veri.txt",
              "1;A;1;;;;;;;S;bir;\n"
              "1;A;2;;;;;;;S;iki;\n"
              "3;A;1;;;;;;;S;atlanir;\n" // two sheets: one copy, no sheet 4, skipped
              "Ozet;A;1;;;;;;;S;\"özet\";\n");
    keys.SablonDosya = QStringLiteral("Rapor");
    keys.KaynakDosya = QStringLiteral("C:\\Veri\\veri.txt");
    keys.KayitDosya = QStringLiteral("C:\\Cikti\\kopya.xls");
    keys.IlkSayfaKopyala = QStringLiteral("On");
    keys.IlkSayfaSil = QStringLiteral("On");
    ASSERT_TRUE(RunFillTemplate(keys, environment));
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();

    const XlsContent xls = readXls(native("C:\\Cikti\\kopya.xls"));
    ASSERT_EQ(xls.sheets.size(), 3) << xls.sheets.join(u',').toStdString();
    EXPECT_EQ(xls.sheets[2], QStringLiteral("Ozet"));
    EXPECT_EQ(xls.at(0, "A1"), QStringLiteral("TEXT:bir"));
    EXPECT_EQ(xls.at(0, "A2"), QStringLiteral("TEXT:iki"));
    // The copy made for the skipped line remains, without that line's value.
    EXPECT_EQ(xls.at(1, "A1"), QString());
    EXPECT_EQ(xls.at(2, "A1"), QStringLiteral("TEXT:özet"));
    // The template's text in A10 shows that the sheets are copies and not blank ones.
    for (int sheet = 0; sheet < 3; ++sheet)
        EXPECT_EQ(xls.at(sheet, "A10"), QStringLiteral("TEXT:Şablon")) << sheet;
}

TEST_F(FillTemplateRun, NewBlankSheetsForNumberedAndNamedSheetsWithoutCopying) {
    writeData("C:\\Veri\\veri.txt",
              "3;A;1;;;;;;;S;uc;\nListe;B;2;;;;;;;S;liste;\n1;A;1;;;;;;;S;bir;\n2;A;1;;;;;;;S;iki;\n");
    keys.KaynakDosya = QStringLiteral("C:\\Veri\\veri.txt");
    keys.KayitDosya = QStringLiteral("C:\\Cikti\\yeni.xls");
    ASSERT_TRUE(RunFillTemplate(keys, environment));
    const XlsContent xls = readXls(native("C:\\Cikti\\yeni.xls"));
    ASSERT_EQ(xls.sheets.size(), 4) << xls.sheets.join(u',').toStdString();
    EXPECT_EQ(xls.sheets[3], QStringLiteral("Liste"));
    EXPECT_EQ(xls.at(0, "A1"), QStringLiteral("TEXT:bir"));
    EXPECT_EQ(xls.at(1, "A1"), QStringLiteral("TEXT:iki"));
    EXPECT_EQ(xls.at(2, "A1"), QStringLiteral("TEXT:uc"));
    EXPECT_EQ(xls.at(3, "B2"), QStringLiteral("TEXT:liste"));
}

TEST_F(FillTemplateRun, WithoutADestinationTheTemporaryFolderIsUsed) {
    makeTemplate();
    writeData("C:\\Veri\\liste.txt", "1;A;1;;;;;;;S;x;\n");
    keys.KaynakDosya = QStringLiteral("\\Veri\\liste.txt"); // the suite's drive
    ASSERT_TRUE(RunFillTemplate(keys, environment));
    // With neither template nor destination the data file's name is used; once a template is set
    // below, its name takes over.
    EXPECT_EQ(readXls(native("C:\\ZentTemp\\liste.XLS")).at(0, "A1"), QStringLiteral("TEXT:x"));
    keys.SablonDosya = QStringLiteral("Rapor");
    ASSERT_TRUE(RunFillTemplate(keys, environment));
    const XlsContent xls = readXls(native("C:\\ZentTemp\\Rapor.XLS"));
    EXPECT_EQ(xls.at(0, "A1"), QStringLiteral("TEXT:x"));
    EXPECT_EQ(xls.at(0, "A10"), QStringLiteral("TEXT:Şablon"));
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

// Workbooks in the temporary folder are readable by the user alone, and a link or another user's
// file put at the name is reported rather than saved through or over.
TEST_F(FillTemplateRun, TemporaryWorkbooksArePrivateAndNeverSavedThroughSomethingPlanted) {
    writeData("C:\\Veri\\liste.txt", "1;A;1;;;;;;;S;x;\n");
    keys.KaynakDosya = QStringLiteral("C:\\Veri\\liste.txt");
    const QString saved = native("C:\\ZentTemp\\liste.XLS");
    // A fixed umask of 022 would leave an ordinary new file readable by others, so mode 0600 below
    // must come from the program itself. The old mask is put back before the first ASSERT, which
    // might leave the test.
    const mode_t umask = ::umask(022);
    const bool filled = RunFillTemplate(keys, environment);
    ::umask(umask);
    ASSERT_TRUE(filled);
    struct stat info {};
    // lstat looks at the name itself and would not follow a link.
    ASSERT_EQ(::lstat(QFile::encodeName(saved).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(readXls(saved).at(0, "A1"), QStringLiteral("TEXT:x"));
    const QString report = QStringLiteral("Dosya oluşturulamadı (C:\\ZentTemp\\liste.XLS) !");

    QFile::remove(saved);
    folder.write("victim", "keep");
    ASSERT_TRUE(QFile::link(QString::fromStdString((folder / "victim").string()), saved));
    EXPECT_FALSE(RunFillTemplate(keys, environment));
    EXPECT_EQ(reports, QStringList{report});
    // The link is still in place and its target unchanged, so the run neither replaced it nor
    // wrote through it.
    EXPECT_TRUE(QFileInfo(saved).isSymLink());
    EXPECT_EQ(folder.read("victim"), "keep");

    // The last part needs a second user to hand the file to; without one the test ends here with
    // the link case checked.
    if (!test::otherUser())
        return;
    // Removes the link, not the file it points to.
    QFile::remove(saved);
    folder.write("c/ZentTemp/liste.XLS", "theirs");
    ASSERT_TRUE(test::giveToOtherUser(folder / "c/ZentTemp/liste.XLS"));
    EXPECT_FALSE(RunFillTemplate(keys, environment));
    // The list still holds the report of the link case, hence the same text twice.
    EXPECT_EQ(reports, (QStringList{report, report}));
    EXPECT_EQ(folder.read("c/ZentTemp/liste.XLS"), "theirs");
}

TEST_F(FillTemplateRun, ShortLinesAreReportedAndSkipped) {
    writeData("C:\\Veri\\veri.txt", "1;A;1;;;;;;;S;ilk;\n\n1;A;2;;;;;;;\n1;A;3;;;;;;;S;son;\n");
    keys.KaynakDosya = QStringLiteral("C:\\Veri\\veri.txt");
    keys.KayitDosya = QStringLiteral("C:\\Cikti\\kisa.xls");
    ASSERT_TRUE(RunFillTemplate(keys, environment));
    // Line numbers in the reports are 1-based and count the empty line too. Neither line stops the
    // run, so A3 is still filled.
    EXPECT_EQ(reports, (QStringList{QStringLiteral("Hücre tanımı eksik (satır: 2) !"),
                                    QStringLiteral("Hücre tanımı eksik (satır: 3) !")}));
    const XlsContent xls = readXls(native("C:\\Cikti\\kisa.xls"));
    EXPECT_EQ(xls.at(0, "A1"), QStringLiteral("TEXT:ilk"));
    EXPECT_EQ(xls.at(0, "A3"), QStringLiteral("TEXT:son"));
}

struct ErrorCase {
    const char* name;
    const char* sablon;
    const char* kaynak;
    bool officeFails;
    QString report;
};

// The parameter comes in through WithParamInterface, because TestWithParam would add a second
// ::testing::Test base beside the fixture's. TearDown's check for leftover offices thus covers the
// failures as well.
class FillTemplateErrors : public FillTemplateRun, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(FillTemplateErrors, AreReportedAndNothingIsWritten) {
    // The data file is written for each case, so that a case fails for its own reason alone.
    writeData("C:\\Veri\\veri.txt", "1;A;1;;;;;;;S;x;\n");
    keys.SablonDosya = QString::fromUtf8(GetParam().sablon);
    keys.KaynakDosya = QString::fromUtf8(GetParam().kaynak);
    keys.KayitDosya = QStringLiteral("C:\\Cikti\\hata.xls");
    if (GetParam().officeFails)
        environment.office.program = QStringLiteral("/bin/false");
    EXPECT_FALSE(RunFillTemplate(keys, environment));
    // Exactly one report per failure: the run stops at the first problem and adds no follow-up
    // message.
    EXPECT_EQ(reports, QStringList{GetParam().report});
    EXPECT_FALSE(QFileInfo::exists(native("C:\\Cikti\\hata.xls")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillTemplateErrors,
    ::testing::Values(ErrorCase{"NoDataFileKey", "", "", false,
                                QStringLiteral("KaynakDosya değer(ler)i tanımsız ya da boş !")},
                      ErrorCase{"MissingTemplate", "Yok", "C:\\Veri\\veri.txt", false,
                                QStringLiteral("Dosya bulunamadı (C:\\Zent\\HTM\\Yok.DOS) !")},
                      ErrorCase{"MissingDataFile", "", "C:\\Veri\\yok.txt", false,
                                QStringLiteral("Dosya bulunamadı (C:\\Veri\\yok.txt) !")},
                      ErrorCase{"OfficeCannotStart", "", "C:\\Veri\\veri.txt", true,
                                QStringLiteral("MicroSoft Office Excel açılamadı !")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FillTemplateRun, ACancelledRunEndsItsOfficeAndSavesNothing) {
    std::string lines;
    // Twenty lines leave plenty of work undone when the run is cancelled after the fifth.
    for (int row = 1; row <= 20; ++row)
        lines += "1;A;" + std::to_string(row) + ";;;;;;;S;x;\n";
    writeData("C:\\Veri\\veri.txt", lines);
    keys.KaynakDosya = QStringLiteral("C:\\Veri\\veri.txt");
    keys.KayitDosya = QStringLiteral("C:\\Cikti\\iptal.xls");
    int checks = 0;
    // Turns true at the sixth check. The lambda refers to a local, which is fine as long as
    // nothing calls it after the test body ends.
    environment.cancelled = [&checks] { return ++checks > 5; };
    EXPECT_FALSE(RunFillTemplate(keys, environment));
    // Five positions for five negative checks: the question is asked once per line, before the
    // position moves on.
    EXPECT_EQ(positions.size(), 5u);
    EXPECT_FALSE(QFileInfo::exists(native("C:\\Cikti\\iptal.xls")));
    // TearDown checks that no office of the profile is left.
}

} // namespace
} // namespace telvaran
