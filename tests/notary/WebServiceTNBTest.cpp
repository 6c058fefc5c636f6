// The submission against the stand-in services: what is sent for a file and what the file says
// afterwards.
#include "NotaryPeer.h"
#include "notary/NotaryTexts.h"
#include "notary/WebServiceTNB.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

using test::NotaryPeer;
using test::PeerRequest;

// The zero padding makes text order equal to number order: 20 gives "1000000020", which sorts
// before 21. The list test relies on it when it finds taxpayer n at line n - 1.
QString tenDigits(int n) {
    return QStringLiteral("1%1").arg(n, 9, 10, QLatin1Char('0'));
}

// A test calls start() first, because client() takes its address from the peer. The submission
// then rewrites the ledger in place, so the outcome is read from three sides: the requests the
// peer recorded, the messages gathered here and the file itself.
class WebServiceTNBTest : public ::testing::Test {
protected:
    // The scenario keys make the peer misbehave, for instance by refusing a taxpayer or dropping a
    // call. With none set, the lists opened are numbered from 7000 and the sets are accepted.
    void start(QJsonObject scenario = {}) {
        fPeer = std::make_unique<NotaryPeer>(scenario);
        ASSERT_TRUE(fPeer->running());
    }

    // The report callbacks write into this fixture, so the returned client must not outlive it.
    std::unique_ptr<TWebServiceTNB> client(const QString& userCode = QStringLiteral("1111111111"),
                                           const QString& password = QStringLiteral("secret")) {
        TNotaryReports reports;
        reports.error = [this](const QString& message) { fErrors << message; };
        reports.information = [this](const QString& message) { fInformation << message; };
        auto service = std::make_unique<TWebServiceTNB>(fPeer->host(), SoapTransportSettings{}, reports);
        service->SetUserCode(userCode);
        service->SetPassWord(password);
        return service;
    }

    QString ledger(const std::string& bytes) const { return QString::fromStdString(fDir.write("ledger.txt", bytes)); }
    // Empty parts are skipped, so a blank line left in the file would not show here. Tests that
    // care about the exact bytes read the file directly.
    QStringList written() const {
        return QString::fromStdString(fDir.read("ledger.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    test::TempDir fDir;
    std::unique_ptr<NotaryPeer> fPeer;
    QStringList fErrors;
    QStringList fInformation;
};

// Ten characters make a tax number and eleven a citizenship number. With another length the code
// is not kept at all, so UserCode() comes back empty.
TEST(TWebServiceTNBUserCode, LengthDecidesTheType) {
    const struct {
        const char* code;
        TUserCodeType type;
        const char* kept;
    } cases[] = {
        {"1234567890", TUserCodeType::uctTaxIdNo, "1234567890"},
        {"12345678901", TUserCodeType::uctCitizenshipNo, "12345678901"},
        {"123456789012", TUserCodeType::uctUnKnown, ""},
        {"123456789", TUserCodeType::uctUnKnown, ""},
        {"", TUserCodeType::uctUnKnown, ""},
    };
    for (const auto& c : cases) {
        TWebServiceTNB service(QStringLiteral("http://127.0.0.1:9"), {});
        service.SetUserCode(QStringLiteral("00000000000")); // a former value must not survive
        service.SetUserCode(QString::fromLatin1(c.code));
        EXPECT_EQ(service.UserCodeType(), c.type) << c.code;
        EXPECT_EQ(service.UserCode(), QString::fromLatin1(c.kept)) << c.code;
    }
}

// The length check comes before any traffic: not even the connection test reaches the peer, and
// the file keeps its bytes.
TEST_F(WebServiceTNBTest, ATwelveCharacterUserCodeSendsNothing) {
    start();
    const std::string original = "1234567890;2;1;2026;100\r\n";
    const QString file = ledger(original);
    EXPECT_FALSE(client(QStringLiteral("123456789012"))->DefterTakimiGonder(file));
    EXPECT_TRUE(fPeer->requests().isEmpty());
    EXPECT_EQ(fDir.read("ledger.txt"), original);
}

TEST_F(WebServiceTNBTest, AuthenticationSendsTheIdentityAndKeepsTheTicket) {
    // The ticket does not fit in 32 bits, so a narrower type anywhere on its way would change the
    // number.
    start({{u"ticket"_s, 987654321012LL}});
    auto service = client(QStringLiteral("12345678901"), QStringLiteral("secret"));
    ASSERT_TRUE(service->KDS_DisKullaniciKimlikDogrula());
    EXPECT_EQ(service->TicketNo(), 987654321012LL);
    EXPECT_EQ(service->SrvDateTime(), "2026-12-17T10:00:00");
    const QList<PeerRequest> requests = fPeer->requests();
    // The connection test goes first and the authentication second. The eleven-digit user code is
    // what makes the identity type TCKN.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Op, QStringLiteral("BaglantiTesti"));
    EXPECT_EQ(requests[1].field(QStringLiteral("disKullaniciKimlik/KimlikNOTipi")), QStringLiteral("TCKN"));
    EXPECT_EQ(requests[1].field(QStringLiteral("disKullaniciKimlik/Sifre")), QStringLiteral("secret"));
}

TEST_F(WebServiceTNBTest, AFaultHeaderOnAuthenticationLeavesTheFileUntouched) {
    start({{u"authFault"_s, true}});
    // The blank line and the unsorted order are deliberate: a run that gets past authentication
    // drops blank lines and sorts the rest, so equal bytes prove that the file was not rewritten.
    const std::string original = "1234567890;2;1;2026;100\r\n\r\n0987654321;2;1;2026;50\r\n";
    const QString file = ledger(original);
    auto service = client();
    EXPECT_FALSE(service->DefterTakimiGonder(file));
    EXPECT_EQ(service->ErrCode(), QStringLiteral("1001"));
    EXPECT_EQ(service->ErrDescription(), QStringLiteral("Kullanıcı adı veya şifre hatalı"));
    EXPECT_EQ(service->TicketNo(), 0);
    EXPECT_EQ(fDir.read("ledger.txt"), original);
    // A refused identity is sent once and not retried.
    EXPECT_EQ(fPeer->requests(QStringLiteral("DisKullaniciKimlikDogrula")).size(), 1);
    EXPECT_TRUE(fPeer->requests(QStringLiteral("DefterListeOlustur")).isEmpty());
}

TEST_F(WebServiceTNBTest, ThreeBooksOfOneTaxpayerGoInOneSet) {
    start();
    // Sorted, the books are 13, 2, 3; the last line gives the set its taxpayer fields.
    const QString file = ledger("1234567890;2;1;2026;100;;;1;;1.000.000,50;250000\r\n"
                                "1234567890;3;1;2026;50;;;2;T-77;2000000;500000,25\r\n"
                                "1234567890;13;2;2026;200;;;1;;\r\n");
    ASSERT_TRUE(client()->DefterTakimiGonder(file));
    EXPECT_TRUE(fPeer->invalid().isEmpty()) << fPeer->invalid().join(u'\n').toStdString();
    const QList<PeerRequest> sets = fPeer->requests(QStringLiteral("DefterTakimBildir"));
    ASSERT_EQ(sets.size(), 1);
    const PeerRequest& set = sets[0];
    const QString book = QStringLiteral("defterTakimBilgi/Takim/DefterBilgi/");
    // The second field of a line picks the kind of book: 13 is DefteriKebir, 2 YevmiyeDefteri and
    // 3 EnvanterDefteri. The three lists below follow the sorted lines, not the order in which the
    // file was written.
    EXPECT_EQ(set.all(book + QStringLiteral("NeviTipi")),
              (QStringList{u"DefteriKebir"_s, u"YevmiyeDefteri"_s, u"EnvanterDefteri"_s}));
    EXPECT_EQ(set.all(book + QStringLiteral("DefterMesruatAdi")),
              (QStringList{QString::fromUtf8("Defter-i Kebir"), u"Yevmiye"_s, u"Envanter"_s}));
    // The third field picks the approval: 1 gives Acilis and 2 gives Ara.
    EXPECT_EQ(set.all(book + QStringLiteral("OnayTipi")), (QStringList{u"Ara"_s, u"Acilis"_s, u"Acilis"_s}));
    EXPECT_EQ(set.all(book + QStringLiteral("OnaySayfaSayisi")), (QStringList{u"200"_s, u"100"_s, u"50"_s}));
    EXPECT_EQ(set.all(book + QStringLiteral("Donem")), (QStringList{u"2026"_s, u"2026"_s, u"2026"_s}));
    EXPECT_EQ(set.all(book + QStringLiteral("TekCift")), (QStringList{u"1"_s, u"1"_s, u"2"_s}));
    EXPECT_EQ(set.field(QStringLiteral("defterTakimBilgi/DefterListeNO")), QStringLiteral("7000"));
    // These values come from the line of book 3, which sorts last. The amounts 1.000.000,50 and
    // 250000 on the line of book 2 are not sent.
    const QString taxpayer = QStringLiteral("defterTakimBilgi/Mukellef/");
    EXPECT_EQ(set.field(taxpayer + QStringLiteral("KimlikNO")), QStringLiteral("1234567890"));
    EXPECT_EQ(set.field(taxpayer + QStringLiteral("TCSN")), QStringLiteral("T-77"));
    EXPECT_EQ(set.field(taxpayer + QStringLiteral("TaahhutSermaye")), QStringLiteral("2000000"));
    EXPECT_EQ(set.field(taxpayer + QStringLiteral("OdenenSermaye")), QStringLiteral("500000.25"));
    EXPECT_EQ(set.field(taxpayer + QStringLiteral("KimlikNOTipi")), QStringLiteral("VKN"));
    EXPECT_EQ(set.field(taxpayer + QStringLiteral("Unvan")), QStringLiteral("Firma 1234567890"));
    EXPECT_EQ(set.field(taxpayer + QStringLiteral("SirketTipi")), QStringLiteral("LTDSirket"));
    // Each line gets the list number and a status appended, here 7000 and 2 for sent. The amounts
    // stay as they were typed: the file keeps 500000,25 although 500000.25 was sent.
    EXPECT_EQ(written(), (QStringList{u"1234567890;13;2;2026;200;;;1;;7000;2"_s,
                                      u"1234567890;2;1;2026;100;;;1;;1.000.000,50;250000;7000;2"_s,
                                      u"1234567890;3;1;2026;50;;;2;T-77;2000000;500000,25;7000;2"_s}));
    // The title is reported once for the set, not once for each of its books.
    EXPECT_EQ(fInformation, QStringList{u"Firma 1234567890"_s});
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
}

TEST_F(WebServiceTNBTest, EveryFiftySentSetsOpenANewList) {
    // 52 taxpayers; the refused one in the middle counts toward nothing, so the 52nd opens list two.
    const QString refused = tenDigits(20);
    start({{u"refuse"_s, QJsonArray{refused}}});
    std::string bytes;
    for (int n = 1; n <= 52; ++n)
        bytes += tenDigits(n).toStdString() + ";2;1;2026;10\r\n";
    ASSERT_TRUE(client()->DefterTakimiGonder(ledger(bytes)));
    EXPECT_TRUE(fPeer->invalid().isEmpty()) << fPeer->invalid().join(u'\n').toStdString();
    // After 51 taxpayers 50 sets have been accepted, so the 52nd needs a new list. Had the refused
    // one counted, the 51st would already have gone to 7001.
    EXPECT_EQ(fPeer->requests(QStringLiteral("DefterListeOlustur")).size(), 2);
    const QStringList lines = written();
    ASSERT_EQ(lines.size(), 52);
    for (int n = 1; n <= 52; ++n) {
        // The refused taxpayer 20 still carries the list it was tried on:
        // "1000000020;2;1;2026;10;7000;1".
        const QString expected = tenDigits(n) + QStringLiteral(";2;1;2026;10;") +
                                 (n == 52 ? QStringLiteral("7001;2") : n == 20 ? QStringLiteral("7000;1")
                                                                                : QStringLiteral("7000;2"));
        EXPECT_EQ(lines[n - 1], expected);
    }
    const QList<PeerRequest> sets = fPeer->requests(QStringLiteral("DefterTakimBildir"));
    // The refused set was sent too, so there are as many requests as taxpayers.
    ASSERT_EQ(sets.size(), 52);
    EXPECT_EQ(sets.last().field(QStringLiteral("defterTakimBilgi/DefterListeNO")), QStringLiteral("7001"));
}

// Status 0 means that the taxpayer could not be looked up, 1 that the set was not accepted and 2
// that it was sent. A failure does not hold up the taxpayers after it: 4444444444 comes last and
// is still sent.
TEST_F(WebServiceTNBTest, FailedTaxpayersCarryTheirStatus) {
    start({{u"unknown"_s, QJsonArray{u"2222222222"_s}}, {u"refuse"_s, QJsonArray{u"33333333333"_s}}});
    const QString file = ledger("123456789;2;1;2026;10\r\n"
                                "2222222222;2;1;2026;10\r\n"
                                "33333333333;4;1;2026;10\r\n"
                                "4444444444;2;1;2026;10\r\n");
    auto service = client();
    // The result is true although three taxpayers failed. It says that the run was carried
    // through; who was left out is told by the statuses and UnsentTaxpayers().
    ASSERT_TRUE(service->DefterTakimiGonder(file));
    EXPECT_TRUE(fPeer->invalid().isEmpty()) << fPeer->invalid().join(u'\n').toStdString();
    EXPECT_EQ(written(), (QStringList{u"123456789;2;1;2026;10;7000;0"_s, u"2222222222;2;1;2026;10;7000;0"_s,
                                      u"33333333333;4;1;2026;10;7000;1"_s, u"4444444444;2;1;2026;10;7000;2"_s}));
    EXPECT_EQ(service->UnsentTaxpayers(), (QStringList{u"123456789"_s, u"2222222222"_s, u"33333333333"_s}));
    EXPECT_EQ(fErrors, (QStringList{QStringLiteral("Mükellef sorgulanamadı (123456789) !"),
                                    QStringLiteral("Mükellef sorgulanamadı (2222222222) !"),
                                    QStringLiteral("Defter takımı gönderilemedi (Ad33333333333 Soyad) !")}));
    // The 9-digit number is never asked about.
    for (const PeerRequest& query : fPeer->requests(QStringLiteral("TuzelSahisMukellefMerkezBilgiSorgu")))
        EXPECT_NE(query.field(QStringLiteral("vkn")), QStringLiteral("123456789"));
    // Eleven digits go to the query for natural persons, so just one of the four numbers arrives
    // there.
    const QList<PeerRequest> people = fPeer->requests(QStringLiteral("GercekSahisMukellefMerkezBilgiSorgu"));
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people[0].field(QStringLiteral("tckn")), QStringLiteral("33333333333"));
}

TEST_F(WebServiceTNBTest, BlankLinesGoAndATrailingSeparatorAddsNoField) {
    start();
    // Letter case does not order the lines: "a..." comes before "B...".
    const QString file = ledger("\r\n   \r\nB234567890;2;1;2026;10;;;1;;100;50;\r\n\r\n"
                                "a234567890;2;1;2026;10;;;1;;100;50\r\n\t\r\n");
    ASSERT_TRUE(client()->DefterTakimiGonder(file));
    // The trailing separator of the B line is dropped before the list number is added; otherwise
    // an empty field would stand between 50 and 7000.
    EXPECT_EQ(written(), (QStringList{u"a234567890;2;1;2026;10;;;1;;100;50;7000;2"_s,
                                      u"B234567890;2;1;2026;10;;;1;;100;50;7000;2"_s}));
    const QList<PeerRequest> sets = fPeer->requests(QStringLiteral("DefterTakimBildir"));
    ASSERT_EQ(sets.size(), 2);
    // The number and the title, which contains the number, are the only fields that may differ
    // between the two sets. The leading slash in "/KimlikNO" and the match at the end keep
    // KimlikNOTipi in the comparison.
    auto withoutNumber = [](QList<QPair<QString, QString>> fields) {
        fields.removeIf([](const auto& field) { return field.first.endsWith(QLatin1String("/KimlikNO")) ||
                                                       field.first.endsWith(QLatin1String("/Unvan")); });
        return fields;
    };
    EXPECT_EQ(withoutNumber(sets[0].Fields), withoutNumber(sets[1].Fields));
    // The second set comes from the line with the trailing separator, and its last amount is still
    // read as the paid capital.
    EXPECT_EQ(sets[1].field(QStringLiteral("defterTakimBilgi/Mukellef/OdenenSermaye")), QStringLiteral("50"));
}

TEST_F(WebServiceTNBTest, AListThatCannotBeOpenedStopsTheWalk) {
    start({{u"listFault"_s, true}});
    // Page counts ending in "2": without a status they must still count as not sent.
    const QString file = ledger("2234567890;2;1;2026;12\r\n\r\n1234567890;2;1;2026;32\r\n");
    auto service = client();
    // The run still returns true and writes the file back, sorted and without the blank line. No
    // list number or status is added, since no list was opened.
    ASSERT_TRUE(service->DefterTakimiGonder(file));
    EXPECT_TRUE(fPeer->requests(QStringLiteral("DefterTakimBildir")).isEmpty());
    EXPECT_EQ(written(), (QStringList{u"1234567890;2;1;2026;32"_s, u"2234567890;2;1;2026;12"_s}));
    EXPECT_EQ(service->UnsentTaxpayers(), (QStringList{u"1234567890"_s, u"2234567890"_s}));
}

TEST_F(WebServiceTNBTest, CancellingKeepsWhatWasSentAndWritesTheFile) {
    start();
    TNotaryReports reports;
    // Cancelling becomes true as soon as the peer has received one set. The set under way is
    // finished and gets its status, and the next taxpayer is not started.
    reports.cancelled = [this] { return !fPeer->requests(u"DefterTakimBildir"_s).isEmpty(); };
    TWebServiceTNB cancelling(fPeer->host(), {}, reports);
    cancelling.SetUserCode(u"1111111111"_s);
    cancelling.SetPassWord(u"secret"_s);
    ASSERT_TRUE(cancelling.DefterTakimiGonder(ledger("2234567890;2;1;2026;10\r\n1234567890;2;1;2026;10\r\n")));
    // Sorting puts 1234567890 first, so it is the one sent although it stands second in the file.
    EXPECT_EQ(written(), (QStringList{u"1234567890;2;1;2026;10;7000;2"_s, u"2234567890;2;1;2026;10"_s}));
    EXPECT_EQ(cancelling.UnsentTaxpayers(), QStringList{u"2234567890"_s});
}

// A file of blank lines is a successful run with nothing to send. No list is opened for it, and
// the file is written back empty.
TEST_F(WebServiceTNBTest, AnEmptyFileSendsNoSet) {
    start();
    ASSERT_TRUE(client()->DefterTakimiGonder(ledger("\r\n\r\n")));
    EXPECT_TRUE(fPeer->requests(QStringLiteral("DefterListeOlustur")).isEmpty());
    EXPECT_EQ(fDir.read("ledger.txt"), "");
}

TEST_F(WebServiceTNBTest, AConnectionClosedWithoutAnAnswerFailsThatCall) {
    start({{u"drop"_s, u"DefterTakimBildir"_s}});
    ASSERT_TRUE(client()->DefterTakimiGonder(ledger("1234567890;2;1;2026;10\r\n")));
    // A lost answer is recorded like a refusal, with status 1.
    EXPECT_EQ(written(), QStringList{u"1234567890;2;1;2026;10;7000;1"_s});
    EXPECT_EQ(fErrors, QStringList{QStringLiteral("Defter takımı gönderilemedi (Firma 1234567890) !")});
}

TEST_F(WebServiceTNBTest, NoServerMeansNoAuthentication) {
    start();
    // The address is copied while the peer still exists, because the next line destroys it.
    const QString host = fPeer->host();
    fPeer.reset(); // the port is closed now
    TWebServiceTNB service(host, {});
    service.SetUserCode(QStringLiteral("1111111111"));
    service.SetPassWord(QStringLiteral("secret"));
    const std::string original = "1234567890;2;1;2026;10\r\n";
    EXPECT_FALSE(service.DefterTakimiGonder(ledger(original)));
    // There is no fault answer to quote here, yet the caller must still get a text to show.
    EXPECT_FALSE(service.ErrDescription().isEmpty());
    EXPECT_EQ(fDir.read("ledger.txt"), original);
}

TEST(TWebServiceTNBHttps, TrustsOnlyTheConfiguredAuthority) {
    test::TestCertificates certificates;
    ASSERT_TRUE(certificates.made());
    NotaryPeer peer({}, certificates.serverPem());
    ASSERT_TRUE(peer.running());
    // The same server certificate is met with both bundles, so the authority is the only
    // difference between the rounds.
    for (const auto& [bundle, trusted] : {std::pair{certificates.caFile(), true},
                                          std::pair{certificates.otherCaFile(), false}}) {
        SoapTransportSettings transport;
        transport.CaBundle = bundle;
        TWebServiceTNB service(peer.host("https"), transport);
        service.SetUserCode(QStringLiteral("1111111111"));
        service.SetPassWord(QStringLiteral("secret"));
        EXPECT_EQ(service.KDS_DisKullaniciKimlikDogrula(), trusted) << bundle;
        EXPECT_EQ(service.TicketNo(), trusted ? 4242 : 0);
    }
    // The single request belongs to the trusted round. In the other one the credentials never
    // reached the peer.
    EXPECT_EQ(peer.requests(QStringLiteral("DisKullaniciKimlikDogrula")).size(), 1);
}

} // namespace
} // namespace telvaran
