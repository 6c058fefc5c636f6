/*
 * Times one large transfer in three stages: opening the workbook, building the tree row by row and
 * turning the tree into XML bytes. The workbook and the translation file are made before the timer
 * starts, so their cost stays out of the printed times. The builder is driven in the order it
 * needs: Start, BuildRow for each main row, Finish, then Tree.
 */
#include "WorkbookMaker.h"
#include "documents/ExcelConnection.h"
#include "documents/TransferBuilder.h"
#include "support/TempDir.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace telvaran {
namespace {

// Measurement, not a check: run with --gtest_also_run_disabled_tests. 10,000 main rows with three
// child rows each; prints the time of reading the workbook, walking every row and making the XML,
// and the process's peak resident size.
TEST(TransferBuilderBenchmark, DISABLED_TenThousandMainRowsWithThreeChildRowsEach) {
    if (!test::CanMakeWorkbooks())
        GTEST_SKIP() << "soffice (LibreOffice Calc) is not installed";
    test::TempDir dir;
    test::Sheet main{QStringLiteral("Ana"), {{"Id", "Ad", "Soyad", "Tarih"}}};
    test::Sheet child{QStringLiteral("Alt"), {{"Id", "Ad", "Tutar"}}};
    for (int i = 1; i <= 10000; ++i) {
        main.rows.push_back(
            {i, QStringLiteral("Ad %1").arg(i), QStringLiteral("Soyad %1").arg(i), "01.07.2018"});
        // The child rows carry the main row's Id, which ties them to it; row 7 gets the amounts
        // 70, 71 and 72.
        for (int k = 0; k < 3; ++k)
            child.rows.push_back({i, QStringLiteral("Çocuk %1-%2").arg(i).arg(k), i * 10 + k});
    }
    const auto workbook = test::MakeWorkbook(dir.path(), QStringLiteral("Buyuk"), {main, child});
    ASSERT_TRUE(workbook.has_value());

    // ParentId, the sixth value, names the parent's Order, so Ad and Tutar with 7 sit under Cocuk,
    // itself inside the repeated section Cocuklar@.
    const std::vector<TemplateRow> rows{
        {1, QStringLiteral("Kisi"), {}, {}, true, -1, 1},
        {2, {}, QStringLiteral("Id"), QStringLiteral("Ana$.Id"), false, 1, 2},
        {3, {}, QStringLiteral("Ad"), QStringLiteral("Ana$.Ad"), false, 1, 3},
        {4, {}, QStringLiteral("Soyad"), QStringLiteral("Ana$.Soyad"), false, 1, 4},
        {5, {}, QStringLiteral("Tarih"), QStringLiteral("Ana$.Tarih"), false, 1, 5},
        {6, QStringLiteral("Cocuklar@"), {}, {}, true, 1, 6},
        {7, QStringLiteral("Cocuk"), {}, {}, true, 6, 7},
        {8, {}, QStringLiteral("Ad"), QStringLiteral("Alt$.Ad"), false, 7, 8},
        {9, {}, QStringLiteral("Tutar"), QStringLiteral("Alt$.Tutar"), false, 7, 9}};
    const QString valuesFile = QString::fromStdString((dir / "Sablon.Val").string());
    ASSERT_TRUE(
        SaveValues(valuesFile, {{3, QStringLiteral("Ad 5"), QStringLiteral("Beş")}}, CodePage::Cp1254));

    QElapsedTimer timer;
    timer.start();
    ExcelConnection connection;
    connection.SetConnectionStringExcel(QString::fromStdString(workbook->string()));
    TransferBuilder builder(connection, valuesFile, CodePage::Cp1254);
    ASSERT_EQ(builder.Start(rows), TransferBuilder::Status::Ok);
    // Readings count from the start of the timer, so each later stage is printed as a difference
    // of two.
    const qint64 opened = timer.elapsed();
    for (int i = 0; i < builder.MainRowCount(); ++i)
        builder.BuildRow(i);
    builder.Finish();
    const qint64 walked = timer.elapsed();
    const TransferXml xml = TransferXmlBytes(builder.Tree());
    const qint64 written = timer.elapsed();
    ASSERT_TRUE(xml.bytes.has_value());
    // One tree child per main row; the child rows are nested inside and don't count here.
    EXPECT_EQ(builder.Tree().children.size(), 10000u);

    // Linux gives ru_maxrss in KiB, hence the division by 1024. The peak also covers the sheets
    // put together above, but not child processes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "read workbook %lld ms, walk %lld ms, XML %lld ms (%zu bytes), total %lld ms, peak RSS %ld MiB\n",
        static_cast<long long>(opened), static_cast<long long>(walked - opened),
        static_cast<long long>(written - walked), xml.bytes->size(), static_cast<long long>(written),
        usage.ru_maxrss / 1024);
}

} // namespace
} // namespace telvaran
