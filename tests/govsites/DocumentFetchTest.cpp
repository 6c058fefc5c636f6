// Document fetches over HTTPS: one connection for many documents, the request's headers, the
// peer's certificate checked, size cap, cancel and the PDF check.
#include "govsites/DocumentFetch.h"

#include "support/ReadyServerProcess.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Each test gets its own server process, folder and log, so entry counts and connection numbers
// start afresh.
class DocumentPeer : public ::testing::Test {
protected:
    void SetUp() override {
        // The certificates have to exist before the server starts, because it is given the path of
        // its PEM file. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(test::TestCertificates::Shared().made());
        ASSERT_TRUE(fPeer.start({test::kDebianPython, std::string(TELVARAN_SOURCE_DIR) + "/tests/peers/document_peer.py",
                                 test::TestCertificates::Shared().serverPem(), (fDir / "log.jsonl").string()}));
    }
    QString url(const char* path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(fPeer.port()).arg(QLatin1String(path));
    }
    static TDocumentFetchSettings trusting() {
        TDocumentFetchSettings settings;
        settings.CaBundle = test::TestCertificates::Shared().caFile();
        return settings;
    }
    // The log holds one JSON object per line. Splitting at the line ends leaves an empty piece
    // after the last one, which has to be skipped or it would count as a request.
    QList<QJsonObject> log() const {
        QList<QJsonObject> entries;
        for (const QByteArray& line : QByteArray::fromStdString(test::readFileBytes(fDir / "log.jsonl")).split('\n'))
            if (!line.isEmpty())
                entries << QJsonDocument::fromJson(line).object();
        return entries;
    }

    test::TempDir fDir;
    test::ReadyServerProcess fPeer;
};

TEST_F(DocumentPeer, ManyDocumentsOverOneConnection) {
    TDocumentFetch fetch(trusting());
    for (int i = 0; i < 5; ++i) {
        const TDocumentFetchResult result = fetch.Get(url("/pdf/") + QString::number(i));
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        EXPECT_EQ(result.Body, QByteArray("%PDF-1.4\n") + QByteArray::number(i));
        EXPECT_TRUE(LooksLikePdf(result.Body));
    }
    // A refused answer keeps the connection too.
    EXPECT_FALSE(fetch.Get(url("/missing")).Ok);
    EXPECT_TRUE(fetch.Get(url("/pdf/son")).Ok);

    const auto entries = log();
    // Five documents, the refused one and the one after it make seven.
    ASSERT_EQ(entries.size(), 7);
    for (const QJsonObject& entry : entries) {
        EXPECT_EQ(entry[QStringLiteral("connection")].toInt(), 1);
        EXPECT_EQ(entry[QStringLiteral("accept")].toString(), u"text/html, */*");
        EXPECT_EQ(entry[QStringLiteral("agent")].toString(),
                  u"Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; Trident/4.0)");
        // isNull() is true for a JSON null but not for an absent key, so the peer has to log the
        // field even when no cookie was sent.
        EXPECT_TRUE(entry[QStringLiteral("cookie")].isNull());
    }
}

TEST_F(DocumentPeer, AnHtmlPageIsFetchedButIsNoPdf) {
    TDocumentFetch fetch(trusting());
    const TDocumentFetchResult result = fetch.Get(url("/html"));
    // Ok speaks only for the transfer. Whether the body is a document is a separate question that
    // the caller puts to LooksLikePdf.
    ASSERT_TRUE(result.Ok);
    EXPECT_FALSE(LooksLikePdf(result.Body));
    // Three bytes are too short for the signature and must give false; the four bytes of "%PDF"
    // alone are enough.
    EXPECT_FALSE(LooksLikePdf(QByteArray("%PD")));
    EXPECT_TRUE(LooksLikePdf(QByteArray("%PDF")));
}

TEST_F(DocumentPeer, FailuresCarryNoBody) {
    TDocumentFetch fetch(trusting());
    TDocumentFetchResult result = fetch.Get(url("/missing"));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Status, 404);
    EXPECT_TRUE(result.Body.isEmpty());

    TDocumentFetchSettings small = trusting();
    // The cap is one mebibyte. Going over it sets TooLarge and drops what had already arrived, so
    // a caller cannot mistake a cut document for a whole one.
    small.MaxBytes = 1024 * 1024;
    TDocumentFetch capped(small);
    result = capped.Get(url("/big"));
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.TooLarge);
    EXPECT_TRUE(result.Body.isEmpty());
    // The same handle fetches again after a refused transfer.
    EXPECT_TRUE(capped.Get(url("/pdf/x")).Ok);

    // Only HTTPS.
    EXPECT_FALSE(fetch.Get(QStringLiteral("http://127.0.0.1:%1/pdf/x").arg(fPeer.port())).Ok);
    EXPECT_FALSE(fetch.Get(QStringLiteral("file:///etc/passwd")).Ok);
}

TEST_F(DocumentPeer, APeerSignedByAnotherAuthorityIsRefused) {
    TDocumentFetchSettings settings;
    settings.CaBundle = test::TestCertificates::Shared().otherCaFile();
    TDocumentFetch fetch(settings);
    const TDocumentFetchResult result = fetch.Get(url("/pdf/x"));
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Body.isEmpty());
    // The handshake fails before any HTTP is spoken, so there is no status, and the peer's log
    // stays empty because no request reached it.
    EXPECT_EQ(result.Status, 0);
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(DocumentPeer, ACancelEndsAFetchThatHangs) {
    TDocumentFetch fetch(trusting());
    std::atomic<bool> cancel{false};
    std::thread later([&] {
        // The pause gives the fetch time to get under way, so that the cancel meets a running
        // transfer and not one that has yet to start.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    // Get blocks this thread, so the flag has to be set from another one and is atomic for that
    // reason.
    const TDocumentFetchResult result = fetch.Get(url("/slow"), [&] { return cancel.load(); });
    // The thread refers to the local flag and has to end before the flag goes. Destroying a thread
    // that is still joinable would end the program.
    later.join();
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.Body.isEmpty());
    // The handle is usable afterwards.
    EXPECT_TRUE(fetch.Get(url("/pdf/x")).Ok);
}

} // namespace
} // namespace telvaran
