// "TNBDefterTasdik" through the dispatcher: keys, balloons, dialogs and the stand-in services.
#include "NotaryPeer.h"
#include "notary/NotaryCommand.h"
#include "support/qt/DispatcherFixture.h"

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

// Kept to ASCII because it is also read through QLatin1String, which would turn other UTF-8 bytes
// into different characters.
const char* const kPassword = "Gizli-Parola-77";

// A test calls start() before command() and run(), since start() points the configuration at the
// peer's address, which is known only once the peer is running.
class NotaryCommand : public test::DispatcherFixture {
protected:
    void SetUp() override {
        DispatcherFixture::SetUp();
        InstallNotary(*fModule);
        fRegistered << QStringLiteral("CmdTNBDefterTasdik");
        // The pause outlives the fixture, so TearDown puts 2000 ms back for whatever runs next in
        // the process.
        SetLedgerReadingPause(0ms);
    }
    void TearDown() override {
        SetLedgerReadingPause(2000ms);
        DispatcherFixture::TearDown();
    }

    // Adds the password the peer is to accept, so a scenario need not give it. Calling it again
    // replaces the peer and so begins with an empty request log. The ASSERT leaves only this
    // function: if the peer fails to start, the calling test still goes on.
    void start(QJsonObject scenario = {}) {
        scenario.insert(QStringLiteral("password"), QLatin1String(kPassword));
        fPeer = std::make_unique<test::NotaryPeer>(scenario);
        ASSERT_TRUE(fPeer->running());
        // Works on a copy of the current configuration and changes only the host, leaving the
        // other settings as they were.
        InstallConfig config = CurrentInstallConfig();
        config.Notary.Host = fPeer->host().toStdString();
        UseInstallConfig(config);
    }

    void command(const std::string& keys) { commandFile("[TNBDefterTasdik]\r\n" + keys); }

    // One list per dialog, beginning with its kind, heading and text.
    QList<QStringList> dialogs() const { return test::NotifyLogEntries(fDir / "notify.log", QLatin1String("dialog")); }

    // Nothing the user sees or the log keeps holds the password.
    void expectPasswordNowhere(const std::string& password) const {
        EXPECT_EQ(test::readFileBytes(fDir / "notify.log").find(password), std::string::npos);
    }

    static QStringList authenticationWarning() {
        return {u"warning"_s, u"Kullanıcı kimlik doğrulaması yapılamadı !"_s,
                u"Lütfen \"Vergi\" ya da \"T.C. Kimlik\" numaranızı ve şifrenizi doğru girdiğinizden emin olunuz."_s,
                u"Ok"_s};
    }

    std::unique_ptr<test::NotaryPeer> fPeer;
};

TEST_F(NotaryCommand, SendsTheFileAndListsTheTaxpayersNotSent) {
    start({{u"unknown"_s, QJsonArray{u"2222222222"_s}}});
    // The lines are rewritten in sorted order without the blank one, which brings the two lines of
    // 2222222222 together as one set. That is why the unknown taxpayer gives a single balloon and
    // appears once in the dialog, while both of its lines end in status 0 and the sent line in
    // status 2.
    fDir.write("C/Zent/defter.txt", "2222222222;2;1;2026;10\r\n1234567890;2;1;2026;10\r\n\r\n"
                                    "2222222222;3;1;2026;10\r\n");
    command(std::string("KullaniciKodu=1111111111\r\nParola=") + kPassword + "\r\nKaynakDosya=C:\\Zent\\defter.txt\r\n");
    run();
    EXPECT_TRUE(fPeer->invalid().isEmpty()) << fPeer->invalid().join(u'\n').toStdString();
    EXPECT_EQ(balloons(), QStringList{error(QStringLiteral("Mükellef sorgulanamadı (2222222222) !"))});
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialogs()[0].mid(0, 3),
              (QStringList{u"information"_s, u"Defterleri gönderilemeyen mükellefler: "_s, u"2222222222"_s}));
    EXPECT_EQ(fDir.read("C/Zent/defter.txt"),
              "1234567890;2;1;2026;10;7000;2\r\n2222222222;2;1;2026;10;7000;0\r\n2222222222;3;1;2026;10;7000;0\r\n");
    expectPasswordNowhere(kPassword);
}

TEST_F(NotaryCommand, EverySentSetShowsNoDialog) {
    start();
    fDir.write("C/Zent/defter.txt", "1234567890;2;1;2026;10\r\n");
    command(std::string("KullaniciKodu=1111111111\r\nParola=") + kPassword + "\r\nKaynakDosya=C:\\Zent\\defter.txt\r\n");
    run();
    EXPECT_TRUE(balloons().isEmpty()) << balloons().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(fDir.read("C/Zent/defter.txt"), "1234567890;2;1;2026;10;7000;2\r\n");
}

TEST_F(NotaryCommand, APasswordEndsAtItsFirstSeparator) {
    start();
    fDir.write("C/Zent/defter.txt", "1234567890;2;1;2026;10\r\n");
    // The value holds a separator, and only the part before it may reach the service, so ";Kalan"
    // must be missing from the login request checked below.
    command(std::string("KullaniciKodu=1111111111\r\nParola=") + kPassword + ";Kalan\r\n"
            "KaynakDosya=C:\\Zent\\defter.txt\r\n");
    run();
    const QList<test::PeerRequest> logins = fPeer->requests(QStringLiteral("DisKullaniciKimlikDogrula"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].field(QStringLiteral("disKullaniciKimlik/Sifre")), QLatin1String(kPassword));
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(fDir.read("C/Zent/defter.txt"), "1234567890;2;1;2026;10;7000;2\r\n");
}

TEST_F(NotaryCommand, AFailedAuthenticationWarnsAndLeavesTheFile) {
    const struct {
        const char* what;
        bool authFault;
        const char* userCode;
        const char* password;
        // False for the 12-character user code, which is turned down before any request, whereas
        // codes of 10 and 11 characters go to the service.
        bool reachesTheService;
    } cases[] = {
        {"fault header", true, "1111111111", kPassword, true},
        {"wrong password", false, "11111111111", "Yanlis-Sifre-99", true},
        {"12-character user code", false, "111111111111", kPassword, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log would otherwise still hold the previous case's dialog, and the comparison with
        // exactly one warning would fail.
        std::filesystem::remove(fDir / "notify.log");
        start({{u"authFault"_s, c.authFault}});
        // The blank last line makes a rewrite visible: preparing the lines would drop it even if
        // nothing else changed.
        const std::string original = "1234567890;2;1;2026;10\r\n\r\n";
        fDir.write("C/Zent/defter.txt", original);
        command(std::string("KullaniciKodu=") + c.userCode + "\r\nParola=" + c.password +
                "\r\nKaynakDosya=C:\\Zent\\defter.txt\r\n");
        run();
        EXPECT_TRUE(balloons().isEmpty()) << balloons().join(u'\n').toStdString();
        EXPECT_EQ(dialogs(), QList<QStringList>{authenticationWarning()});
        EXPECT_EQ(fDir.read("C/Zent/defter.txt"), original);
        EXPECT_EQ(fPeer->requests(QStringLiteral("DisKullaniciKimlikDogrula")).size(), c.reachesTheService ? 1 : 0);
        EXPECT_TRUE(fPeer->requests(QStringLiteral("DefterListeOlustur")).isEmpty());
        // Looks for the password typed in this case, which differs from the one the peer accepts
        // in the "wrong password" case.
        expectPasswordNowhere(c.password);
    }
}

TEST_F(NotaryCommand, MissingKeysAndFilesAreReportedBeforeAnyCall) {
    const struct {
        std::string keys;
        QString balloon;
    } cases[] = {
        {"KullaniciKodu=1111111111\r\nParola= \r\n", u"Parola, KaynakDosya değer(ler)i tanımsız ya da boş !"_s},
        {"Parola=;x\r\nKaynakDosya=C:\\Zent\\defter.txt\r\n",
         u"KullaniciKodu, Parola değer(ler)i tanımsız ya da boş !"_s},
        {std::string("KullaniciKodu=1111111111\r\nParola=") + kPassword + "\r\nKaynakDosya=C:\\Zent\\yok.txt\r\n",
         u"Dosya bulunamadı (C:\\Zent\\yok.txt) !"_s},
    };
    // One peer serves all three cases, so the check after the loop covers the requests of every
    // case together.
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::filesystem::remove(fDir / "notify.log");
        command(c.keys);
        run();
        EXPECT_EQ(balloons(), QStringList{error(c.balloon)});
        // Each of these early failures shows the authentication warning in addition to its own
        // balloon.
        EXPECT_EQ(dialogs(), QList<QStringList>{authenticationWarning()});
        expectPasswordNowhere(kPassword);
    }
    EXPECT_TRUE(fPeer->requests().isEmpty());
}

} // namespace
} // namespace telvaran
