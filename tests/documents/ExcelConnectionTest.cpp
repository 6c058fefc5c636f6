#include "documents/ExcelConnection.h"

#include "WorkbookMaker.h"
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
        const std::vector<Sheet> sheets{
            {QStringLiteral("Personel"),
             {{"Id", "Ad Soyad", "Ücret", "", "Id"},
              {1, "Ayşe Çelik", 1234.5, "x", "a"},
              {},
              {2, "Ali \"Veli\"", 12345678901.0, SheetCell(), "b"}}},
            {QStringLiteral("Çocuk Listesi"), {{"Id", "Ad"}, {1, "Can"}, {1, "Ece"}, {2, "Efe"}}},
            {QStringLiteral("Tek"), {{"Başlık"}}}};
        workbook.Make(sheets);
    }
    static void TearDownTestSuite() {
        workbook.Release();
    }
    void SetUp() override {
        REQUIRE_SUITE_WORKBOOK(workbook);
    }

    static QString path() { return workbook.pathText(); }

    static test::SuiteWorkbook workbook;
};

test::SuiteWorkbook ExcelConnectionTest::workbook;

TEST_F(ExcelConnectionTest, OneTablePerSheetWithFirstRowAsColumns) {
    ExcelConnection connection;
    connection.SetConnectionStringExcel(path());
    ASSERT_TRUE(connection.Open()) << connection.errorText().toStdString();
    EXPECT_EQ(connection.Tables(), (QStringList{QStringLiteral("Personel$"), QStringLiteral("Çocuk Listesi$"),
                                                QStringLiteral("Tek$")}));

    QSqlQuery query(connection.database());
    ASSERT_TRUE(query.exec(QStringLiteral("Select * From [Personel$]")));
    const QSqlRecord record = query.record();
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
    ASSERT_TRUE(query.prepare(QStringLiteral("Select * From %1 Where %2 = :Param_Id")
                                  .arg(ExcelConnection::QuoteIdentifier(QStringLiteral("Çocuk Listesi$")),
                                       ExcelConnection::QuoteIdentifier(QStringLiteral("Id")))));
    query.bindValue(QStringLiteral(":Param_Id"), QStringLiteral("1"));
    ASSERT_TRUE(query.exec());
    QStringList names;
    while (query.next())
        names << query.value(QStringLiteral("Ad")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Can"), QStringLiteral("Ece")}));
}

TEST_F(ExcelConnectionTest, RepointingAnOpenConnectionReopensIt) {
    ExcelConnection connection;
    connection.SetConnectionStringExcel(QStringLiteral("/none/such.xls"));
    EXPECT_FALSE(connection.Open());
    EXPECT_EQ(connection.errorText(), QStringLiteral("Excel dosyası okunamadı (/none/such.xls) !"));

    connection.SetConnectionStringExcel(path());
    ASSERT_TRUE(connection.Open());
    connection.SetConnectionStringExcel(QString());
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(connection.fileName(), path());

    const QString copy = QString::fromStdString((workbook.folder() / "copy.xls").string());
    std::filesystem::copy_file(workbook.path(), copy.toStdString(),
                               std::filesystem::copy_options::overwrite_existing);
    connection.SetConnectionStringExcel(copy);
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(connection.Tables().size(), 3);
}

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

TEST(ExcelConnection, IdentifiersCannotEscapeTheirQuotes) {
    EXPECT_EQ(ExcelConnection::QuoteIdentifier(QStringLiteral("Sayfa1$")), QStringLiteral("\"Sayfa1$\""));
    EXPECT_EQ(ExcelConnection::QuoteIdentifier(QStringLiteral("a\"] ; DROP")),
              QStringLiteral("\"a\"\"] ; DROP\""));
}

} // namespace
} // namespace telvaran
