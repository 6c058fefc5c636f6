/*
 * Checks that an Excel workbook can be opened and queried like a database, with one table per
 * sheet and the first row as column names. Most tests share one workbook, made once, and each
 * opens its own connection to it; the remaining ones use damaged files or no file at all. Between
 * them they fix the table and column names, the text form of cells, the error texts, the quoting
 * of names and what happens when a connection is pointed at another file.
 */
#include "documents/ExcelConnection.h"

#include "WorkbookMaker.h"
#include "framework/FormatSettings.h"
#include "support/TempDir.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

using test::Sheet;
using test::SheetCell;

// One workbook for the whole suite: starting the office suite takes seconds.
class ExcelConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The first sheet holds the awkward cases together: a title left empty, a title used
        // twice, an empty row between records and an empty cell. The last sheet has the same day
        // once at midnight and once with a time, and a title with dots.
        const std::vector<Sheet> sheets{
            {QStringLiteral("Personel"),
             {{"Id", "Ad Soyad", "Ücret", "", "Id"},
              {1, "Ayşe Çelik", 1234.5, "x", "a"},
              {},
              {2, "Ali \"Veli\"", 12345678901.0, SheetCell(), "b"}}},
            {QStringLiteral("Çocuk Listesi"), {{"Id", "Ad"}, {1, "Can"}, {1, "Ece"}, {2, "Efe"}}},
            {QStringLiteral("Tek"), {{"Başlık"}}},
            {QStringLiteral("Bicim"),
             {{"T.C. No", "Tarih", "Ücret"},
              {12345678901.0, QDateTime(QDate(2024, 3, 7), QTime(0, 0)), 1234.5},
              {1, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)), 0.25}}}};
        workbook.Make(sheets);
    }
    static void TearDownTestSuite() {
        workbook.Release();
    }
    void SetUp() override {
        REQUIRE_SUITE_WORKBOOK(workbook);
    }

    // Usable only once SetUpTestSuite has made the workbook.
    static QString path() { return workbook.pathText(); }

    // Shared by all tests of the suite, so none of them may change the file; the one that needs a
    // second workbook makes a copy.
    static test::SuiteWorkbook workbook;
};

test::SuiteWorkbook ExcelConnectionTest::workbook;

TEST_F(ExcelConnectionTest, OneTablePerSheetWithFirstRowAsColumns) {
    ExcelConnection connection;
    connection.SetConnectionStringExcel(path());
    ASSERT_TRUE(connection.Open()) << connection.errorText().toStdString();
    // Tables come in sheet order, and each name is the sheet name followed by "$".
    EXPECT_EQ(connection.Tables(), (QStringList{QStringLiteral("Personel$"), QStringLiteral("Çocuk Listesi$"),
                                                QStringLiteral("Tek$"), QStringLiteral("Bicim$")}));

    QSqlQuery query(connection.database());
    ASSERT_TRUE(query.exec(QStringLiteral("Select * From [Personel$]")));
    const QSqlRecord record = query.record();
    // Fatal, because the lines below read fields by position.
    ASSERT_EQ(record.count(), 5);
    // An empty or repeated title is named by its column number.
    EXPECT_EQ(record.fieldName(1), QStringLiteral("Ad Soyad"));
    EXPECT_EQ(record.fieldName(2), QStringLiteral("Ücret"));
    EXPECT_EQ(record.fieldName(3), QStringLiteral("F4"));
    EXPECT_EQ(record.fieldName(4), QStringLiteral("F5"));

    QStringList rows;
    while (query.next()) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << query.value(c).toString();
        rows << cells.join(u'|');
    }
    // The empty row between the records is not a record.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1|Ayşe Çelik|1234.5|x|a"),
                                 QStringLiteral("2|Ali \"Veli\"|12345678901||b")}));
}

TEST_F(ExcelConnectionTest, ChildRowsByBoundKeyAndQuotedNames) {
    ExcelConnection connection;
    connection.SetConnectionStringExcel(path());
    ASSERT_TRUE(connection.Open());
    QSqlQuery query(connection.database());
    // The table name contains a blank and so works only when quoted. Both names go into one arg()
    // call, which replaces the markers in a single pass and does not look for markers inside the
    // inserted text.
    ASSERT_TRUE(query.prepare(QStringLiteral("Select * From %1 Where %2 = :Param_Id")
                                  .arg(ExcelConnection::QuoteIdentifier(QStringLiteral("Çocuk Listesi$")),
                                       ExcelConnection::QuoteIdentifier(QStringLiteral("Id")))));
    // The key is bound as text and still has to find the rows whose cell was written as the number
    // 1.
    query.bindValue(QStringLiteral(":Param_Id"), QStringLiteral("1"));
    ASSERT_TRUE(query.exec());
    QStringList names;
    while (query.next())
        names << query.value(QStringLiteral("Ad")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Can"), QStringLiteral("Ece")}));
}

TEST_F(ExcelConnectionTest, RepointingAnOpenConnectionReopensIt) {
    ExcelConnection connection;
    // The connection is not open yet, so setting a path only stores it; the failure appears at
    // Open() and names the path.
    connection.SetConnectionStringExcel(QStringLiteral("/none/such.xls"));
    EXPECT_FALSE(connection.Open());
    EXPECT_EQ(connection.errorText(), QStringLiteral("Excel dosyası okunamadı (/none/such.xls) !"));

    connection.SetConnectionStringExcel(path());
    ASSERT_TRUE(connection.Open());
    // An empty path is ignored: the connection stays open on the workbook it had.
    connection.SetConnectionStringExcel(QString());
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(connection.fileName(), path());

    const QString copy = QString::fromStdString((workbook.folder() / "copy.xls").string());
    // Overwrites a copy left by an earlier run, which would otherwise make copy_file throw.
    std::filesystem::copy_file(workbook.path(), copy.toStdString(),
                               std::filesystem::copy_options::overwrite_existing);
    // No call to Open() follows: setting a new path on an open connection reopens it by itself.
    connection.SetConnectionStringExcel(copy);
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(connection.Tables().size(), 4);
}

// Existing translation files are keyed on the texts the office programs' workbook driver gave, so
// numbers and dates read as it spelled them with Turkish regional settings, and "." in a title
// becomes "#".
TEST_F(ExcelConnectionTest, CellsAsTheRegionalTextsOfTheDriver) {
    // These settings are global to the process, so they are saved here and put back for the tests
    // that run later.
    const QChar date = FormatSettings::dateSeparator(), time = FormatSettings::timeSeparator();
    const QChar decimal = FormatSettings::decimalSeparator();
    const DateOrder order = FormatSettings::dateOrder();
    FormatSettings::initFromLocale(QLocale(QStringLiteral("tr_TR")));
    ExcelConnection connection;
    connection.SetConnectionStringExcel(path());
    // The result is kept and asserted only after the settings are restored, since a failed ASSERT
    // returns at once and would leave the Turkish settings in place.
    const bool opened = connection.Open();
    // The query below runs with the old settings and still gives Turkish texts, so cells must be
    // turned into text while the workbook is being opened, not when they are read.
    FormatSettings::setSeparators(date, time);
    FormatSettings::setDecimalSeparator(decimal);
    FormatSettings::setDateOrder(order);
    ASSERT_TRUE(opened) << connection.errorText().toStdString();

    QSqlQuery query(connection.database());
    ASSERT_TRUE(query.exec(QStringLiteral("Select * From [Bicim$]")));
    QStringList titles;
    for (int c = 0; c < query.record().count(); ++c)
        titles << query.record().fieldName(c);
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("T#C# No"), QStringLiteral("Tarih"), QStringLiteral("Ücret")}));
    QStringList rows;
    while (query.next())
        rows << query.value(0).toString() + u'|' + query.value(1).toString() + u'|' +
                    query.value(2).toString();
    // A time of midnight is left out, so the first date reads 07.03.2024, while the second keeps
    // its time as 09:05:02. The decimal comma turns 0.25 into 0,25.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("12345678901|07.03.2024|1234,5"),
                                 QStringLiteral("1|07.03.2024 09:05:02|0,25")}));
}

// A file that exists but is no workbook gives the same error text as a missing one, and leaves the
// connection closed and without tables.
TEST(ExcelConnection, UnreadableWorkbookGivesTurkishError) {
    test::TempDir dir;
    const auto file = dir.write("bozuk.xls", "this is not a workbook");
    ExcelConnection connection;
    connection.SetConnectionStringExcel(QString::fromStdString(file.string()));
    EXPECT_FALSE(connection.Open());
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_TRUE(connection.Tables().isEmpty());
    EXPECT_EQ(connection.errorText(), QStringLiteral("Excel dosyası okunamadı (") +
                                          QString::fromStdString(file.string()) + QStringLiteral(") !"));
}

// Workbooks that made the workbook library fault, found by fuzzing: a directory that claims a name
// of 65 281 bytes (read from a buffer of 4 096 on its stack), and a sheet sized twice (its cells
// freed by the second, larger size). Such files never reach the library.
TEST(ExcelConnection, DamagedWorkbooksAreRefusedBeforeTheLibraryReadsThem) {
    for (const char* name :
         {"freexl-open-reads-past-stack-buffer.xls", "freexl-frees-cells-of-a-sheet-sized-twice.xls"}) {
        const std::filesystem::path file =
            std::filesystem::path(TELVARAN_SOURCE_DIR) / "fuzz" / "crashes" / "workbook" / name;
        // A missing file gives the very same error text, so without this check the test would pass
        // even if the samples were gone.
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << name;
        ExcelConnection connection;
        connection.SetConnectionStringExcel(QString::fromStdString(file.string()));
        EXPECT_FALSE(connection.Open()) << name;
        EXPECT_TRUE(connection.Tables().isEmpty()) << name;
        EXPECT_EQ(connection.errorText(), QStringLiteral("Excel dosyası okunamadı (") +
                                              QString::fromStdString(file.string()) + QStringLiteral(") !"));
    }
}

// The name is wrapped in double quotes and each quote inside it is doubled: a"] becomes "a""]".
// The bracket stays as it is, since it has no special meaning between double quotes.
TEST(ExcelConnection, IdentifiersCannotEscapeTheirQuotes) {
    EXPECT_EQ(ExcelConnection::QuoteIdentifier(QStringLiteral("Sayfa1$")), QStringLiteral("\"Sayfa1$\""));
    EXPECT_EQ(ExcelConnection::QuoteIdentifier(QStringLiteral("a\"] ; DROP")),
              QStringLiteral("\"a\"\"] ; DROP\""));
}

} // namespace
} // namespace telvaran
