/*
 * Runs the whole job from a saved template and a workbook to the output file, and compares the
 * messages it sends with an expected list. The callbacks made by recording append to one shared
 * list, events, so the order between progress, writing and error messages is checked as well as
 * their text. A test saves its template first, then calls run, which reads it from the test's own
 * temporary folder.
 */
#include "documents/TransferXmlJob.h"

#include "WorkbookMaker.h"
#include "documents/TransferTemplate.h"
#include "support/TempDir.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

TemplateRow section(int order, const char* name, int parent) {
    return {order, QString::fromUtf8(name), {}, {}, true, parent, 0};
}
TemplateRow field(int order, const char* name, const char* mapping, int parent) {
    return {order, {}, QString::fromUtf8(name), QString::fromUtf8(mapping), false, parent, 0};
}

const std::vector<TemplateRow> kPeople{section(1, "Kisi", -1), field(2, "Id", "Ana$.Id", 1),
                                       field(3, "Ad", "Ana$.Ad", 1)};

// The job without any window: what it reports, in order, through each callback.
class TransferXmlJobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        workbook.Make({{QStringLiteral("Ana"), {{"Id", "Ad"}, {1, "Ayşe"}, {2, "Can"}, {3, "Ece"}}}});
    }
    static void TearDownTestSuite() { workbook.Release(); }
    void SetUp() override { REQUIRE_SUITE_WORKBOOK(workbook); }

    QString path(const std::string& name) const { return QString::fromStdString((fDir / name).string()); }

    // A failed ASSERT leaves this helper but not the test that called it.
    void saveTemplate(const std::vector<TemplateRow>& rows) {
        ASSERT_TRUE(SaveTemplate(path("Sablon.Tpl"), rows, CodePage::Cp1254));
    }

    // The callbacks hold this, so the environment must not be used after the test object is gone.
    // Without an argument the job isn't cancelled.
    TransferXmlEnvironment recording(std::function<bool()> cancelled = [] { return false; }) {
        TransferXmlEnvironment environment;
        environment.report = [this](const QString& message) { events << u"report "_s + message; };
        environment.progress = [this](int position, int maximum) {
            events << QStringLiteral("row %1 of %2").arg(position).arg(maximum);
        };
        environment.cancelled = std::move(cancelled);
        environment.writing = [this](bool on) { events << (on ? u"writing"_s : u"written"_s); };
        return environment;
    }

    TransferXmlJob::Result run(const TransferXmlEnvironment& environment, const QString& output) {
        return TransferXmlJob(path("Sablon.Tpl"), workbook.pathText(), output).Run(environment);
    }

    static test::SuiteWorkbook workbook;
    test::TempDir fDir;
    QStringList events;
};

test::SuiteWorkbook TransferXmlJobTest::workbook;

TEST_F(TransferXmlJobTest, BuildsEveryRowThenWritesAPrivateFile) {
    saveTemplate(kPeople);
    // With 022 a new file would usually get 0644, so the 0600 below shows that the job narrows the
    // rights itself. The mask belongs to the whole process and is put back before the checks.
    const mode_t umask = ::umask(022);
    const auto result = run(recording(), path("Stajer.001"));
    ::umask(umask);
    EXPECT_EQ(result, TransferXmlJob::Result::Written);
    // The maximum is the last index and not the count: three rows give 0 to 2 of 2.
    EXPECT_EQ(events, (QStringList{u"row 0 of 2"_s, u"row 1 of 2"_s, u"row 2 of 2"_s, u"writing"_s,
                                   u"written"_s}));
    EXPECT_EQ(fDir.read("Stajer.001"), "<?xml version=\"1.0\" encoding=\"Windows-1254\"?>\n"
                                       "<Personeller>\n"
                                       "  <Kisi>\n"
                                       "    <Id Id=\"1\"/>\n"
                                       "    <Ad Ad=\"Ay\xFE"
                                       "e\"/>\n"
                                       "  </Kisi>\n"
                                       "  <Kisi>\n"
                                       "    <Id Id=\"2\"/>\n"
                                       "    <Ad Ad=\"Can\"/>\n"
                                       "  </Kisi>\n"
                                       "  <Kisi>\n"
                                       "    <Id Id=\"3\"/>\n"
                                       "    <Ad Ad=\"Ece\"/>\n"
                                       "  </Kisi>\n"
                                       "</Personeller>\n");
    struct stat info {};
    // lstat looks at the entry itself and doesn't follow a link. The mask 07777 drops the file
    // type and leaves the permission bits.
    ASSERT_EQ(::lstat((fDir / "Stajer.001").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Cancelling is asked after each row; the rows built so far are thrown away.
TEST_F(TransferXmlJobTest, CancelledAfterARowWritesNothing) {
    saveTemplate(kPeople);
    int asked = 0;
    // The first question, after row 0, gets no and the second, after row 1, yes; so row 2 isn't
    // reported and writing doesn't begin.
    const auto result = run(recording([&] { return ++asked == 2; }), path("Stajer.001"));
    EXPECT_EQ(result, TransferXmlJob::Result::Cancelled);
    EXPECT_EQ(events, (QStringList{u"row 0 of 2"_s, u"row 1 of 2"_s}));
    EXPECT_FALSE(std::filesystem::exists(fDir / "Stajer.001"));
}

TEST_F(TransferXmlJobTest, WithoutCallbacksItStillBuilds) {
    saveTemplate(kPeople);
    // Calling an empty std::function throws, so the job has to test each callback before using it.
    EXPECT_EQ(run(TransferXmlEnvironment{}, path("Stajer.001")), TransferXmlJob::Result::Written);
    EXPECT_TRUE(std::filesystem::exists(fDir / "Stajer.001"));
}

// Each failure is reported once, with the path as it was given, and leaves no output; a failure
// found while writing is reported after the writing has ended, so the window is usable again.
TEST_F(TransferXmlJobTest, FailuresAreReportedOnceAndWriteNothing) {
    struct Case {
        const char* name;
        std::vector<TemplateRow> rows; // empty: no template file
        std::string output;
        QStringList events;
    };
    // The first three fail before a row is built, so the report stands alone. The last two fail
    // after the rows, one on the space in the element name and one on the missing folder, hence
    // the writing and written events before the report.
    const std::vector<Case> cases{
        {"no template", {}, "Stajer.001", {u"report Dosya okunamadı ("_s + path("Sablon.Tpl") + u") !"_s}},
        {"main id unmapped",
         {section(1, "Kisi", -1), field(2, "Id", "", 1)},
         "Stajer.001",
         {u"report İl Id sahası boş tanımlanamaz !"_s}},
        {"sheet missing",
         {section(1, "Kisi", -1), field(2, "Id", "Yok$.Id", 1)},
         "Stajer.001",
         {u"report Kayıtlara erişim sırasında hata oluştu !"_s}},
        {"bad element name",
         {section(1, "Kisi Bilgi", -1), field(2, "Id", "Ana$.Id", 1)},
         "Stajer.001",
         {u"row 0 of 2"_s, u"row 1 of 2"_s, u"row 2 of 2"_s, u"writing"_s, u"written"_s,
          u"report Geçersiz alan adı (Kisi Bilgi) !"_s}},
        {"output folder missing",
         kPeople,
         "Yok/Stajer.001",
         {u"row 0 of 2"_s, u"row 1 of 2"_s, u"row 2 of 2"_s, u"writing"_s, u"written"_s,
          u"report Dosya oluşturulamadı ("_s + path("Yok/Stajer.001") + u") !"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the template of the case before must go; otherwise a case
        // without rows would find it. Removing a file that isn't there is no error.
        std::filesystem::remove(fDir / "Sablon.Tpl");
        if (!c.rows.empty())
            saveTemplate(c.rows);
        events.clear();
        EXPECT_EQ(run(recording(), path(c.output)), TransferXmlJob::Result::Failed);
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(std::filesystem::exists(fDir / c.output));
    }
}

} // namespace
} // namespace telvaran
