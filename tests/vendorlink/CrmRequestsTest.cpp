/*
 * Files remote access requests in a fresh SQLite database and checks their place in the waiting
 * queue. File sends a request through PR_UzakErisimTalep and returns its GUID and position;
 * FNC_UZAKTALEPSIRA_GUID then works the position out again from the GUID. Where that is not
 * enough, a test reads or changes the table UzakErisimTalep directly.
 */
#include "vendorlink/CrmRequests.h"

#include "support/TempDir.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <gtest/gtest.h>

using namespace telvaran;
using namespace Qt::StringLiterals;

namespace {

// The requests on the embedded default: a SQLite file of the test's own.
class CrmRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fDb = QSqlDatabase::addDatabase(u"QSQLITE"_s, fName);
        fDb.setDatabaseName(QString::fromStdString((fDir / "ZentCRM.db").string()));
        ASSERT_TRUE(fDb.open());
    }
    // The order matters: Qt wants no QSqlDatabase handle left on a connection when removeDatabase
    // is called, so the member is emptied first.
    void TearDown() override {
        fDb.close();
        fDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(fName);
    }

    // A failed filing is recorded and gives a default FiledRequest, so the test can go on.
    FiledRequest File(const QString& description, int licence = 1234) {
        RemoteRequest request;
        request.LisansNo = licence;
        request.TeamViewerID = u"123456789"_s;
        request.TeamViewerPW = u"gizli-Parola-7"_s;
        request.Aciklama = description;
        const std::optional<FiledRequest> filed = PR_UzakErisimTalep(fDb, request);
        EXPECT_TRUE(filed.has_value());
        return filed.value_or(FiledRequest{});
    }

    test::TempDir fDir;
    const QString fName = u"crm-test"_s;
    QSqlDatabase fDb;
};

} // namespace

TEST_F(CrmRequestsTest, TheWaitingPositionCountsTheOpenRequestsFiledBefore) {
    const FiledRequest first = File(u"Yazıcı çalışmıyor"_s);
    const FiledRequest second = File(u"Beyanname gönderilemiyor"_s);
    const FiledRequest third = File(u"Yedek alınamıyor"_s);
    EXPECT_EQ(first.SiraNo, 1);
    EXPECT_EQ(second.SiraNo, 2);
    EXPECT_EQ(third.SiraNo, 3);
    EXPECT_FALSE(first.GuID.isNull());
    EXPECT_NE(first.GuID, second.GuID);
    EXPECT_EQ(FNC_UZAKTALEPSIRA_GUID(fDb, third.GuID), 3);

    // The first one is taken up: it leaves the queue and the others move up.
    QSqlQuery done(fDb);
    // Relies on ids starting at 1 in the new file. With the first request done its position is 0,
    // the others fall from 2 and 3 to 1 and 2, and a fourth gets 3.
    ASSERT_TRUE(done.exec(u"UPDATE UzakErisimTalep SET Talep_Durum = 1 WHERE Talep_Id = 1"_s));
    EXPECT_EQ(FNC_UZAKTALEPSIRA_GUID(fDb, first.GuID), 0);
    EXPECT_EQ(FNC_UZAKTALEPSIRA_GUID(fDb, second.GuID), 1);
    EXPECT_EQ(FNC_UZAKTALEPSIRA_GUID(fDb, third.GuID), 2);
    EXPECT_EQ(File(u"Dördüncü"_s).SiraNo, 3);
}

// nullopt means that there is no answer, unlike the 0 of a known request that no longer waits.
TEST_F(CrmRequestsTest, AnUnknownRequestOrAClosedDatabaseHasNoPosition) {
    EXPECT_EQ(FNC_UZAKTALEPSIRA_GUID(fDb, QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(FNC_UZAKTALEPSIRA_GUID(fDb, QUuid()), std::nullopt);
    const FiledRequest filed = File(u"Açıklama"_s);
    fDb.close();
    EXPECT_EQ(FNC_UZAKTALEPSIRA_GUID(fDb, filed.GuID), std::nullopt);
    EXPECT_EQ(PR_UzakErisimTalep(fDb, RemoteRequest{}), std::nullopt);
}

// The description is a value, never part of the statement; the CRM's lengths are kept; the
// support-module password is not kept at all.
TEST_F(CrmRequestsTest, ValuesAreStoredAsGivenWithinTheirLengthsAndThePasswordIsNotKept) {
    const QString hostile = u"x'); DROP TABLE UzakErisimTalep; --"_s;
    File(hostile);
    // 150 letters of two UTF-8 bytes each; 100 letters come back, so the limit counts characters,
    // not bytes.
    const QString longText = QString(150, u'ş');
    File(longText, -1);
    QSqlQuery rows(fDb);
    ASSERT_TRUE(rows.exec(u"SELECT * FROM UzakErisimTalep ORDER BY Talep_Id"_s));
    QStringList descriptions;
    while (rows.next()) {
        descriptions << rows.value(u"Talep_Aciklama"_s).toString();
        // Searches all columns, so the password from File would show up wherever it was stored.
        for (int i = 0; i < rows.record().count(); ++i)
            EXPECT_FALSE(rows.value(i).toString().contains(u"gizli"_s));
    }
    EXPECT_EQ(descriptions, (QStringList{hostile, QString(100, u'ş')}));
}
