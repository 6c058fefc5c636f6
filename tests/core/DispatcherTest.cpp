/*
 * Feeds command files to the dispatcher and watches which handlers run, in which order, and what
 * is reported. record() installs a handler that adds its name and the matched section to fCalls
 * and then calls an optional lambda; run() works through the sections of the current file, and
 * balloons() returns the messages raised. State shared between runs is checked as well: the busy
 * flag, and the RunningCommands marks that refuse a command still under way. An unknown or refused
 * section is skipped, whereas an error escaping a handler ends the whole run.
 */
#include "support/qt/DispatcherFixture.h"
#include "framework/LocalLog.h"

#include <QEventLoop>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

using namespace telvaran;
using telvaran::test::DispatcherFixture;

namespace {

using DispatcherTest = DispatcherFixture;

const QString Unknown = QStringLiteral("Bilinmeyen komut !");

// The string literal is broken after \xDE because the hex escape would otherwise take in the "a"
// of "ahin" as another digit.
TEST_F(DispatcherTest, SectionsRunInFileOrderEachReadingItsOwnSection) {
    for (const char* name : {"CmdFillTpl", "CmdSendEMail", "CmdSendEMail2"})
        record(QString::fromLatin1(name), [this](CommandContext& context) {
            // The entry for this call is already in fCalls when the lambda runs, so the value read
            // can be appended to the last one.
            fCalls.last() += u'=' + context.ReadKey(QStringLiteral("Dosya"), QStringLiteral("(yok)"));
        });
    // "\xDE" is "Ş" in the ANSI page the sibling programs write.
    commandFile("[SablonDoldurX]\r\nDosya= b.xls \r\n"
                "[EPostaGonderX]\r\nDosya=x\r\n"
                "[SablonDoldur]\r\nDosya=a.xls\r\n"
                "[EPostaGonder2Ek]\r\n"
                "[EPostaGonder2]\r\nDosya=iki\r\n"
                "[EPostaGonder]\r\nDosya=\xDE"
                "ahin\r\n");
    run();
    // [EPostaGonderX] has Dosya=x of its own, yet the handler gets "Şahin" from [EPostaGonder],
    // and [EPostaGonder2Ek] without any key gets "iki" from [EPostaGonder2]. CmdFillTpl differs:
    // it reads the section that matched, hence "b.xls" and "a.xls".
    EXPECT_EQ(fCalls, (QStringList{QStringLiteral("CmdFillTpl SablonDoldurX=b.xls"),
                                   QStringLiteral("CmdSendEMail EPostaGonderX=Şahin"),
                                   QStringLiteral("CmdFillTpl SablonDoldur=a.xls"),
                                   QStringLiteral("CmdSendEMail2 EPostaGonder2Ek=iki"),
                                   QStringLiteral("CmdSendEMail2 EPostaGonder2=iki"),
                                   QStringLiteral("CmdSendEMail EPostaGonder=Şahin")}));
    EXPECT_TRUE(balloons().isEmpty());
    // The last section name stays readable after the run, while the busy flag is cleared.
    EXPECT_EQ(fDispatcher->CurrSec(), QStringLiteral("EPostaGonder"));
    EXPECT_FALSE(DispatcherBusy());
}

TEST_F(DispatcherTest, UnknownSectionsAreReportedAndTheRestRuns) {
    record(QStringLiteral("CmdSGKVizite"));
    commandFile("[kur]\r\n[Bilinmeyen]\r\nA=1\r\n[SGKVizite]\r\n");
    run();
    EXPECT_EQ(fCalls, QStringList{QStringLiteral("CmdSGKVizite SGKVizite")});
    // One message for each of the two unmatched sections; neither keeps [SGKVizite] from running.
    EXPECT_EQ(balloons(), (QStringList{error(Unknown), error(Unknown)}));
    // The lower-case word never reached the handler that creates the start-at-logon entry.
    EXPECT_FALSE(std::filesystem::exists(fDir / "config/autostart/telvaran.desktop"));
}

TEST_F(DispatcherTest, NothingHappensWithoutCommands) {
    record(QStringLiteral("CmdRegister"));
    // The last input has "Kur" as a key outside any section. Only section names are commands, so
    // it must not register anything.
    for (const char* bytes : {"", "\r\n\r\n", "; yorum\r\nKur=1\r\n"}) {
        SCOPED_TRACE(bytes);
        commandFile(bytes);
        run();
    }
    // A missing file is treated like an empty one: no call and no message.
    std::filesystem::remove(fDir / "C/Zent/Ravelkin.001");
    run();
    EXPECT_TRUE(fCalls.isEmpty());
    EXPECT_TRUE(balloons().isEmpty());
}

TEST_F(DispatcherTest, TheCommandFileFollowsTheHandedOverTerminalAndFolder) {
    record(QStringLiteral("CmdSSKSitesi"));
    // Both files lead to the same handler, so the section name in fCalls is what tells them apart.
    // Terminal 007 and C:\Apps\Zent must select this one and leave the default Ravelkin.001
    // unread.
    fDir.write("C/Apps/Zent/Ravelkin.007", "[SSKSitesi2]\r\n");
    commandFile("[SSKSitesi1]\r\n");
    Overrides::setTerminalNo(QStringLiteral("007"));
    Overrides::setSiblingFolder(QStringLiteral("C:\\Apps\\Zent"));
    run();
    EXPECT_EQ(fCalls, QStringList{QStringLiteral("CmdSSKSitesi SSKSitesi2")});
}

TEST_F(DispatcherTest, CommandRunningFromAnEarlierHandOverIsRefusedInANestedRun) {
    bool busyInNestedRun = false, busyAfterNestedRun = false, markedWhileRunning = false;
    record(QStringLiteral("CmdGIBEBeyanname"), [&](CommandContext&) {
        // A long command lets events through; a second hand-over arrives meanwhile.
        markedWhileRunning = RunningCommands::contains(QStringLiteral("CmdGIBEBeyanname"));
        if (fCalls.size() > 1)
            return; // reached again: the refusal failed, and the calls show it
        QEventLoop loop;
        // A zero timer fires once the loop below is running, so the second hand-over starts while
        // this handler is still on the stack.
        QTimer::singleShot(0, &loop, [&] {
            Hooks().ExecuteCommands();
            // The end of the inner run must not clear the busy state, because the outer run is
            // still inside this handler.
            busyAfterNestedRun = Hooks().DispatcherBusy();
            loop.quit();
        });
        loop.exec();
    });
    record(QStringLiteral("CmdSSKSitesi"), [&](CommandContext&) { busyInNestedRun |= DispatcherBusy(); });
    commandFile("[GIBEBeyanname]\r\nKullaniciKodu=1\r\n[SSKSitesi]\r\n");

    Hooks().ExecuteCommands();

    // The inner run refuses [GIBEBeyanname] with a balloon and goes on to [SSKSitesi]; then the
    // loop quits and the outer run reaches [SSKSitesi] itself. That makes one call of the first
    // handler and two of the second.
    EXPECT_EQ(fCalls, (QStringList{QStringLiteral("CmdGIBEBeyanname GIBEBeyanname"),
                                   QStringLiteral("CmdSSKSitesi SSKSitesi"),
                                   QStringLiteral("CmdSSKSitesi SSKSitesi")}));
    EXPECT_EQ(balloons(), QStringList{error(QStringLiteral("[GIBEBeyanname] komutu şu anda çalışıyor !"))});
    EXPECT_TRUE(markedWhileRunning);
    EXPECT_TRUE(busyInNestedRun);
    EXPECT_TRUE(busyAfterNestedRun);
    EXPECT_FALSE(Hooks().DispatcherBusy());
    EXPECT_TRUE(RunningCommands::isEmpty());
}

TEST_F(DispatcherTest, AnErrorEscapingAHandlerEndsTheRunWithoutABalloonButInTheLocalLog) {
    // The thrown int is no std::exception and carries no text, so the log row falls back to
    // "Bilinmeyen hata". Both rows are prefixed with the section that failed.
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* logged;
    } failures[] = {
        {"exception with a message", [] { throw std::runtime_error("bozuk şablon"); }, "[XMLDoldur] bozuk şablon"},
        {"anything else", [] { throw 42; }, "[XMLDoldur] Bilinmeyen hata"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        fCalls.clear();
        TLocalLog log(QString::fromStdString((fDir / "Telvaran.Log").string()));
        log.Open();
        TLocalLog::SetProgram(&log);
        record(QStringLiteral("CmdFillXML"), [&failure](CommandContext&) { failure.fail(); });
        record(QStringLiteral("CmdSSKSitesi"));
        commandFile("[SSKSitesi1]\r\n[XMLDoldur]\r\n[SSKSitesi2]\r\n[Bilinmeyen]\r\n");
        EXPECT_NO_THROW(run());
        // The program log points at a local of this loop body, so it has to be reset before the
        // iteration ends.
        TLocalLog::SetProgram(nullptr);
        EXPECT_EQ(fCalls, (QStringList{QStringLiteral("CmdSSKSitesi SSKSitesi1"),
                                       QStringLiteral("CmdFillXML XMLDoldur")}));
        // Also shows that [Bilinmeyen] was never reached, since it would have raised a balloon.
        EXPECT_TRUE(balloons().isEmpty());
        ASSERT_EQ(log.Rows().size(), 1u);
        EXPECT_EQ(log.Rows()[0].Description, QString::fromUtf8(failure.logged));
        // The mark and the busy flag have to be released on the error path too, or later runs
        // would find the command still marked.
        EXPECT_TRUE(RunningCommands::isEmpty());
        EXPECT_FALSE(DispatcherBusy());
    }
}

// Two commands need their preconditions met to get as far as the missing hook: remote assistance
// does nothing without a main window, and an update request does nothing with an empty Uygulama.
// Either would otherwise end silently and raise no message.
TEST_F(DispatcherTest, CommandsWithoutAHandlerInThisBuildAreReportedNotUnknown) {
    // Core commands whose window or backup is not in this build say so as well.
    fPresenter.MainWindow = true;
    record(QStringLiteral("CmdIVDSitesi"));
    commandFile("[TNBDefterTasdik]\r\n[Haberler]\r\n[Guncelle]\r\nUygulama=ZentBordro\r\n[UzaktanYardim]\r\n"
                "[ArsivleZentBri]\r\n[IVDSitesi]\r\n");
    run();
    EXPECT_EQ(fCalls, QStringList{QStringLiteral("CmdIVDSitesi IVDSitesi")});
    const QString notAvailable = QStringLiteral("] komutu bu sürümde kullanılamıyor !");
    EXPECT_EQ(balloons(),
              (QStringList{error(u"[TNBDefterTasdik" + notAvailable), error(u"[Haberler" + notAvailable),
                           error(u"[Guncelle" + notAvailable), error(u"[UzaktanYardim" + notAvailable),
                           error(u"[ArsivleZentBri" + notAvailable)}));
}

TEST_F(DispatcherTest, AWorkerReadsTheFileAsTheRunFoundIt) {
    std::optional<CommandContext> kept;
    // The context is copied out so that it outlives the handler. Both sections run this lambda, so
    // the copy of the second, [GIBEBeyanname2], is the one that remains.
    record(QStringLiteral("CmdGIBEBeyanname"), [&](CommandContext& context) { kept = context; });
    commandFile("[GIBEBeyanname]\r\nKullaniciKodu=eski\r\n[GIBEBeyanname2]\r\nKullaniciKodu=ikinci\r\n");
    run();
    // Replaces the file on disk after the run; the kept context still has to answer "eski", not
    // "yeni".
    commandFile("[GIBEBeyanname]\r\nKullaniciKodu=yeni\r\n");
    ASSERT_TRUE(kept);
    // The handler's own reads come from the word's section, the worker's from the matched one.
    EXPECT_EQ(kept->CurrSec(), QStringLiteral("GIBEBeyanname2"));
    EXPECT_EQ(kept->ReadKey(QStringLiteral("KullaniciKodu")), QStringLiteral("eski"));
    EXPECT_EQ(kept->ReadString(kept->CurrSec(), QStringLiteral("KullaniciKodu")), QStringLiteral("ikinci"));
    EXPECT_EQ(kept->commandFile(), QString::fromStdString((fDir / "C/Zent/Ravelkin.001").string()));
}

TEST_F(DispatcherTest, ReadCommandKeyJoinsKeyValueAndSemicolon) {
    CommandKeyValues values;
    QString single;
    record(QStringLiteral("CmdSendEMail2"), [&](CommandContext& context) {
        single = context.ReadCommandKey(context.keySection(), QStringLiteral("KullaniciKodu"));
        values = context.ReadCommandKeys(context.keySection(),
                                         {QStringLiteral("KullaniciKodu"), QStringLiteral("KaynakDosya")});
    });
    commandFile("[EPostaGonder2]\r\nKullaniciKodu = 12;34 \r\nKaynakDosya=C:\\Zent\\a;b.pdf\r\n");
    run();
    // The joined form keeps the whole trimmed value, semicolon included. Only the lookup in
    // CommandKeyValues cuts it, so "12;34" becomes "12" and the path ends before ";b.pdf".
    EXPECT_EQ(single, QStringLiteral("KullaniciKodu=12;34;"));
    EXPECT_EQ(values.value(QStringLiteral("KullaniciKodu")), QStringLiteral("12"));
    EXPECT_EQ(values.value(QStringLiteral("KaynakDosya")), QStringLiteral("C:\\Zent\\a"));
}

TEST_F(DispatcherTest, WaitFlagOfTheHandOverReachesTheHandler) {
    QList<bool> seen;
    record(QStringLiteral("CmdPUBAktarim"),
           [&](CommandContext& context) { seen << context.WaitForProcess(); });
    commandFile("[PUBAktarim]\r\n");
    run();
    // Changed between two runs of the same dispatcher, so the flag has to be taken from the module
    // on each run and not remembered from the first.
    fModule->WaitForProcess = true;
    run();
    EXPECT_EQ(seen, (QList<bool>{false, true}));
}

} // namespace

// Both limits are inclusive, and a file beyond either is rejected whole: no section runs, not even
// those within the bound, and one message names the file.
TEST_F(DispatcherTest, ACommandFilePastItsBoundsRunsNothingAndSaysSo) {
    record(QStringLiteral("CmdSGKVizite"));
    const auto sections = [](std::size_t count) {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes += "[SGKVizite" + std::to_string(i) + "]\r\n";
        return bytes;
    };
    // Stretches the value of A with filler, so the file grows to an exact byte count while it
    // still holds a single section.
    const auto padded = [](std::string bytes, std::size_t size) {
        bytes.resize(size, 'x');
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
        int runs;
    } cases[] = {
        {"as many sections as allowed", sections(kCommandFileMaxSections), int(kCommandFileMaxSections)},
        {"one section too many", sections(kCommandFileMaxSections + 1), 0},
        {"as many bytes as allowed", padded("[SGKVizite]\r\nA=", kCommandFileMaxBytes), 1},
        {"one byte too many", padded("[SGKVizite]\r\nA=", kCommandFileMaxBytes + 1), 0},
    };
    const QString path = QString::fromStdString((fDir / "C/Zent/Ravelkin.001").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fCalls.clear();
        // The cases share one fixture, so the balloon record is deleted here and the shown hint is
        // expired at the end; otherwise a message from one case would count in the next.
        std::filesystem::remove(fDir / "notify.log");
        commandFile(c.bytes);
        run();
        EXPECT_EQ(fCalls.size(), c.runs);
        const QStringList expected =
            c.runs ? QStringList()
                   : QStringList{error(QStringLiteral("Komut dosyası çok büyük, hiçbir komut çalıştırılmadı (%1) !")
                                           .arg(path))};
        EXPECT_EQ(balloons(), expected);
        TDataModuleCommon::instance().ExpireBalloonHint();
    }
}

TEST_F(DispatcherTest, SomethingOtherThanAFileAtTheCommandFilesNameIsNotWaitedOn) {
    record(QStringLiteral("CmdSGKVizite"));
    const std::filesystem::path file = fDir / "C/Zent/Ravelkin.001";
    // mkfifo fails if the name is taken, so this test must not call commandFile() first.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    run(); // a blocking open of the FIFO would never return
    // The FIFO is treated like a missing file, without a message.
    EXPECT_TRUE(fCalls.isEmpty());
    EXPECT_TRUE(balloons().isEmpty());
}
