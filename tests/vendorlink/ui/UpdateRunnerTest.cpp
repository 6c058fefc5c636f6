/*
 * Runs the update round as the program does, from a list of module checksums on a test FTP server
 * to the installed files and the recorded list. The fixture publishes one changed module and one
 * unchanged one, and replaces RunModal, so the real window runs modally while a timer calls the
 * test's onShown inside it. Tests choose how the round is started, from start-up, the menu or a
 * command, and then check the notices, the files and the checksum file. The running flag and the
 * lock file bracket a round, and run() checks that both are gone afterwards.
 */
#include "vendorlink/ui/UpdateRunner.h"

#include "LockHolder.h"
#include "SigningKey.h"
#include "UpdateProgramFixture.h"
#include "ZipMaker.h"
#include "core/CoreCommands.h"
#include "core/CoreHooks.h"
#include "core/RunningCommands.h"
#include "framework/LocalLog.h"
#include "framework/StringConversions.h"
#include "platform/CodePage.h"
#include "vendorlink/ui/UpdateDownloadsWindow.h"
#include "vendorlink/UpdateRowsModel.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <map>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

class UpdateRunnerTest : public test::UpdateProgramFixture {
protected:
    void SetUp() override {
        UpdateProgramFixture::SetUp();
        Hooks().RunModal = [this](QDialog& dialog) {
            auto& window = dynamic_cast<TDialogTelvaranDownLoads&>(dialog);
            ++shown;
            // The running flag and the lock file must already be in place when the window appears,
            // as they keep a second round from starting meanwhile.
            EXPECT_TRUE(UpdateRunning::get());
            EXPECT_TRUE(fs::exists(fDir / "app" / "Telvaran.Lck"));
            // Modal as in the program: the window must stay open until it is closed.
            bool acted = false;
            // A zero timer fires once exec() below has started its loop. The visibility is checked
            // before and after onShown, so neither the work nor the callback may close the window.
            QTimer::singleShot(0, &window, [&] {
                EXPECT_TRUE(window.isVisible());
                if (onShown)
                    onShown(window);
                EXPECT_TRUE(window.isVisible());
                acted = true;
                window.accept();
            });
            window.exec();
            // Catches a window that closed by itself before the timer ran; exec() would then
            // return without the test's checks having been made.
            EXPECT_TRUE(acted);
        };
        // The server says Hbr=2 and the program has recorded Hbr=1, so Hbr is offered. Bil is 7 on
        // both sides and is left out, unless a test changes the list or asks for it by command.
        fDir.write("ftp/UpDates/CRC.Ini", "[CRC]\r\nHbr=2\r\nBil=7\r\n");
        fDir.write("app/Telvaran.CRC", "[CRC]\r\nHbr=1\r\nBil=7\r\n");
        ASSERT_TRUE(test::MakeZip((fDir / "ftp/UpDates/ZentHbr.ZIP").string(), {{"Telvaran", "new tray"}}));
        ASSERT_TRUE(test::MakeZip((fDir / "ftp/UpDates/ZentBil.ZIP").string(), {{"Bil.Exe", "new Bil"}}));
        // The notes are stored in the Turkish code page, not in UTF-8, so the letters in the grid
        // also check the decoding. Two lines become two rows.
        fDir.write("ftp/UpDates/00000002.Txt",
                   encode("Haber penceresi yenilendi\r\nHata düzeltmeleri\r\n", CodePage::Cp1254));
    }
    void TearDown() override {
        Hooks().RunModal = nullptr;
        UpdateProgramFixture::TearDown();
    }
    // Whatever the mode and the outcome, a round must leave neither the flag nor the lock file
    // behind. A test in which another computer holds the lock calls RunUpdates directly, because
    // the file then has to stay.
    void run(TCallMode mode, const QString& code = {}, bool force = false) {
        RunUpdates(*fModule, mode, code, force);
        EXPECT_FALSE(UpdateRunning::get());
        EXPECT_FALSE(fs::exists(fDir / "app" / "Telvaran.Lck"));
    }
    // Called from within onShown, so events are processed in a nested loop while the window's own
    // exec() is still active.
    static void waitForCheck(TDialogTelvaranDownLoads& window) {
        processUntil([&] { return window.Checked() && !window.IsRunning(); });
    }

    int shown = 0;
    // Stays set from one run to the next within a test, so a test with several runs replaces or
    // clears it where needed.
    std::function<void(TDialogTelvaranDownLoads&)> onShown;
};

TEST_F(UpdateRunnerTest, StartUpShowsTheWindowOnlyWhenSomethingIsOffered) {
    // Now both lists agree, so a start-up check finds nothing and must stay silent.
    fDir.write("ftp/UpDates/CRC.Ini", "[CRC]\r\nHbr=1\r\nBil=7\r\n");
    run(TCallMode::cmFromInternal);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(fs::exists(fDir / "app" / "Telvaran.CRC.New"));

    fDir.write("ftp/UpDates/CRC.Ini", "[CRC]\r\nHbr=2\r\nBil=7\r\n");
    onShown = [](TDialogTelvaranDownLoads& window) {
        // The check ran before the window was shown.
        EXPECT_TRUE(window.Checked());
        // A fatal check inside a lambda leaves only the lambda. The fixture still goes on to
        // accept the window, so the test cannot hang here.
        ASSERT_EQ(window.UpDates()->rowCount(), 1);
        EXPECT_EQ(window.UpDates()->index(0, 1).data().toString(), u"Zent - Haberler"_s);
        EXPECT_FALSE(window.EmptyUpDatesText()->isVisibleTo(&window));
        ASSERT_EQ(window.GridDescriptions()->rowCount(), 2);
        EXPECT_EQ(window.GridDescriptions()->item(1, 0)->text(), u"Hata düzeltmeleri"_s);
        EXPECT_EQ(window.GridDescriptions()->currentRow(), 0);
        EXPECT_TRUE(window.ButtonUpDate()->isEnabled());
    };
    run(TCallMode::cmFromInternal);
    EXPECT_EQ(shown, 1);
    // Closed without downloading: nothing recorded, offered again next time.
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\nBil=7\r\n");
    EXPECT_FALSE(fs::exists(fDir / "app" / "Telvaran.CRC.New"));
}

TEST_F(UpdateRunnerTest, FromTheMenuTheDownloadInstallsAndTakesTheListOver) {
    onShown = [](TDialogTelvaranDownLoads& window) {
        waitForCheck(window);
        ASSERT_EQ(window.UpDates()->rowCount(), 1);
        window.ButtonUpDate()->click();
        // Can be checked right after the click because the click returns only when the download is
        // over.
        EXPECT_TRUE(window.DownloadDone());
        EXPECT_FALSE(window.ButtonUpDate()->isEnabled());
        // The progress column is visible once a download has run, and 100 marks the finished row.
        EXPECT_FALSE(window.GridUpDates()->isColumnHidden(3));
        EXPECT_EQ(window.UpDates()->index(0, 3).data().toString(), u"100"_s);
    };
    run(TCallMode::cmFromMenu);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(app("Telvaran"), "new tray");
    // The server's list has become the recorded one, so the next check would find no difference.
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=2\r\nBil=7\r\n");
    EXPECT_TRUE(noticed(text(vendorlink_texts::UpdatesDoneTitle)));
}

TEST_F(UpdateRunnerTest, FromTheMenuWithNothingNewTheGridsSayNothing) {
    fDir.write("ftp/UpDates/CRC.Ini", "[CRC]\r\nHbr=1\r\nBil=7\r\n");
    onShown = [](TDialogTelvaranDownLoads& window) {
        waitForCheck(window);
        EXPECT_EQ(window.UpDates()->rowCount(), 0);
        // With nothing to list, placeholder texts take the place of both grids and the download
        // button is disabled.
        EXPECT_TRUE(window.EmptyUpDatesText()->isVisibleTo(&window));
        EXPECT_EQ(window.EmptyUpDatesText()->text(), u"<Yeni Güncelleme Yok>"_s);
        EXPECT_TRUE(window.EmptyDescriptionsText()->isVisibleTo(&window));
        EXPECT_EQ(window.EmptyDescriptionsText()->text(), u"<Açıklama Yok>"_s);
        EXPECT_FALSE(window.ButtonUpDate()->isEnabled());
    };
    run(TCallMode::cmFromMenu);
    EXPECT_EQ(shown, 1);
}

TEST_F(UpdateRunnerTest, NotesFollowTheFocusedModuleAndNoSelectionIsRefused) {
    // Now both modules differ from the recorded list, Hbr with 2 against 1 and Bil with 8 against
    // 7, which gives two rows in the order of the list.
    fDir.write("ftp/UpDates/CRC.Ini", "[CRC]\r\nHbr=2\r\nBil=8\r\n");
    onShown = [](TDialogTelvaranDownLoads& window) {
        waitForCheck(window);
        UpdateRowsModel* rows = window.UpDates();
        ASSERT_EQ(rows->rowCount(), 2);
        EXPECT_EQ(window.GridDescriptions()->rowCount(), 2);
        // Row 1 is Bil, for which the server has no notes, so the description grid empties and its
        // placeholder appears.
        window.GridUpDates()->setCurrentIndex(rows->index(1, 1));
        EXPECT_EQ(window.GridDescriptions()->rowCount(), 0);
        EXPECT_TRUE(window.EmptyDescriptionsText()->isVisibleTo(&window));
        // Offered rows start out ticked, as the other tests download without ticking anything.
        // Here each tick is removed through the model, so that the button finds nothing to do.
        for (int row = 0; row < rows->rowCount(); ++row)
            rows->setData(rows->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
        window.ButtonUpDate()->click();
        EXPECT_FALSE(window.DownloadDone());
    };
    run(TCallMode::cmFromMenu);
    EXPECT_TRUE(noticed(text(vendorlink_texts::UpdatesSelectOne)));
    EXPECT_FALSE(fs::exists(fDir / "app" / "Telvaran"));
}

TEST_F(UpdateRunnerTest, TheCommandUpdatesOneModuleAtOnceEvenWhenUnchanged) {
    onShown = [](TDialogTelvaranDownLoads& window) {
        // No button is pressed: started by a command, the window checks and downloads on its own.
        processUntil([&] { return window.DownloadDone() && !window.IsRunning(); });
        ASSERT_EQ(window.UpDates()->rowCount(), 1);
        EXPECT_EQ(window.UpDates()->index(0, 0).data(Qt::UserRole).toString(), u"Bil"_s);
    };
    // The blanks around the code must be trimmed. Force installs Bil although its checksum is 7 on
    // both sides.
    run(TCallMode::cmFromDOS, u" Bil "_s, true);
    EXPECT_EQ(shown, 1);
    // Bil goes to the folder on the mapped drive, unlike the tray program, which is installed in
    // the program folder.
    EXPECT_EQ(test::readFileBytes(fDir / "c" / "Zent" / "Bil.Exe"), "new Bil");
    EXPECT_FALSE(fs::exists(fDir / "app" / "Telvaran")); // Hbr was not looked at
    // The server's list is taken over as a whole, so Hbr is recorded as 2 although only Bil was
    // installed.
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=2\r\nBil=7\r\n");
}

TEST_F(UpdateRunnerTest, ACommandForAModuleWithoutAPackageWarnsThatNoneIsSelected) {
    // The module is still in the list but its package is gone, so even a forced command has no row
    // to offer. The warning appears and the recorded list keeps its old values.
    fs::remove(fDir / "ftp/UpDates/ZentBil.ZIP");
    onShown = [](TDialogTelvaranDownLoads& window) {
        processUntil([&] { return window.Checked() && !window.IsRunning(); });
        EXPECT_EQ(window.UpDates()->rowCount(), 0);
        EXPECT_FALSE(window.DownloadDone());
    };
    run(TCallMode::cmFromDOS, u"Bil"_s, true);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(noticed(text(vendorlink_texts::UpdatesSelectOne)));
    EXPECT_FALSE(fs::exists(fDir / "c" / "Zent" / "Bil.Exe"));
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\nBil=7\r\n");
}

// The program's local log, for as long as a test runs.
class ProgramLog {
public:
    // The log is opened before it is registered, and the program then writes through a plain
    // pointer to this object's member. An instance therefore has to exist before the run whose
    // entries it should catch.
    explicit ProgramLog(const fs::path& file) : fLog(QString::fromStdString(file.string())) {
        fLog.Open();
        TLocalLog::SetProgram(&fLog);
    }
    // The body runs before fLog is destroyed, so the program never holds a pointer to a dead log.
    ~ProgramLog() { TLocalLog::SetProgram(nullptr); }
    // Compares the whole description, not a part of it, so the expected text must include the
    // package name.
    bool has(const QString& text) const {
        for (const auto& row : fLog.Rows())
            if (row.Description == text)
                return true;
        return false;
    }

private:
    TLocalLog fLog;
};

TEST_F(UpdateRunnerTest, WithTheInstallationsKeyOnlyASignedPackageInstalls) {
    test::SigningKey key;
    // With a public key in the settings, a package needs a matching ".sig" file beside it on the
    // server.
    configure("", key.publicKeyBase64());
    // Used twice with the same steps, so the signature file is the only thing that differs between
    // the refused and the accepted round.
    const auto download = [&] {
        onShown = [](TDialogTelvaranDownLoads& window) {
            waitForCheck(window);
            window.ButtonUpDate()->click();
            EXPECT_TRUE(window.DownloadDone());
        };
        run(TCallMode::cmFromMenu);
    };
    const QString refused = u"Güncelleme paketinin imzası geçersiz, kurulmadı: ZentHbr.ZIP"_s;
    // A genuine signature by the right key, but over other content. It must be refused because it
    // does not belong to this package.
    fDir.write("ftp/UpDates/ZentHbr.ZIP.sig", key.sign("other bytes"));
    download();
    EXPECT_TRUE(noticed(refused));
    EXPECT_FALSE(noticed(text(vendorlink_texts::UpdatesDoneTitle)));
    EXPECT_FALSE(fs::exists(fDir / "app" / "Telvaran"));
    using Checksums = std::map<QString, int64_t>;
    // Compared as parsed values, not as text, so the layout of the file does not matter here. Hbr
    // stays at 1, which means the module will be offered again.
    const auto recorded = ReadChecksums((fDir / "app" / "Telvaran.CRC").string());
    EXPECT_EQ(Checksums(recorded.begin(), recorded.end()), (Checksums{{u"Hbr"_s, 1}, {u"Bil"_s, 7}}));

    fDir.write("ftp/UpDates/ZentHbr.ZIP.sig", key.sign(ftp("UpDates/ZentHbr.ZIP")));
    download();
    EXPECT_EQ(app("Telvaran"), "new tray");
    EXPECT_TRUE(noticed(text(vendorlink_texts::UpdatesDoneTitle)));
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=2\r\nBil=7\r\n");
    EXPECT_FALSE(noticed(u"İmzasız"_s));
}

TEST_F(UpdateRunnerTest, WithoutAKeyPackagesInstallAndTheLogSaysTheyWereUnsigned) {
    // Has to exist before run(), as the message about an unsigned package goes to the log.
    ProgramLog log(fDir / "app" / "Telvaran.Log");
    onShown = [](TDialogTelvaranDownLoads& window) {
        waitForCheck(window);
        window.ButtonUpDate()->click();
    };
    run(TCallMode::cmFromMenu);
    EXPECT_EQ(app("Telvaran"), "new tray");
    EXPECT_TRUE(
        log.has(u"İmzasız güncelleme paketi kuruldu (Telvaran.Conf'ta UpdateKey yok): ZentHbr.ZIP"_s));
}

TEST_F(UpdateRunnerTest, AListPastItsBoundIsLoggedAtStartUpAndShownFromTheMenu) {
    ProgramLog log(fDir / "app" / "Telvaran.Log");
    // The filler is a comment line of 1,048,576 characters, which pushes the file past the size
    // limit. Its entries are otherwise valid and would offer Hbr, so it is the size alone that
    // stops the round.
    fDir.write("ftp/UpDates/CRC.Ini", "[CRC]\r\nHbr=2\r\n;" + std::string(1 << 20, 'x') + "\r\n");
    const QString text = u"Güncelleme sunucusundaki dosya izin verilen boyutu aşıyor, alınmadı: CRC.Ini"_s;
    run(TCallMode::cmFromInternal);
    // At start-up the user has asked for nothing, so the problem goes to the log without a window
    // or a notice. The menu call further down must show it.
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(log.has(text));
    EXPECT_FALSE(noticed(text));
    onShown = [](TDialogTelvaranDownLoads& window) { waitForCheck(window); };
    run(TCallMode::cmFromMenu);
    EXPECT_TRUE(noticed(text));
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\nBil=7\r\n");
}

TEST_F(UpdateRunnerTest, AnotherComputerHoldingTheLockIsReportedExceptAtStartUp) {
    // The lock is held from outside for the whole test, so both rounds below must give up before
    // they open a window.
    test::OtherComputer other((fDir / "app" / "Telvaran.Lck").string());
    ASSERT_TRUE(other.got());
    RunUpdates(*fModule, TCallMode::cmFromInternal, {}, false);
    EXPECT_FALSE(noticed(text(vendorlink_texts::UpdatesBusyElsewhere)));
    RunUpdates(*fModule, TCallMode::cmFromMenu, {}, false);
    EXPECT_TRUE(noticed(text(vendorlink_texts::UpdatesBusyElsewhere)));
    EXPECT_EQ(shown, 0);
    // The flag must be cleared on this early way out too, or later rounds in the same program
    // would be taken for a second one.
    EXPECT_FALSE(UpdateRunning::get());
    // The other computer's state files are left alone.
    EXPECT_TRUE(fs::exists(fDir / "app" / "Telvaran.Lck"));
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\nBil=7\r\n");
}

TEST_F(UpdateRunnerTest, TheTrayAndTheCommandReachTheWindow) {
    InstallUpdates(*fModule);
    // Fatal checks, because calling an unset hook further down would throw instead of failing with
    // a clear message.
    ASSERT_TRUE(Hooks().Windows.count(TrayItem::TrayDownLoads));
    ASSERT_TRUE(Hooks().RunUpdates);
    ASSERT_TRUE(Hooks().SilentUpdateCheck);
    onShown = [](TDialogTelvaranDownLoads&) { EXPECT_TRUE(Hooks().IsWindowOpen(TrayItem::TrayDownLoads)); };
    Hooks().OpenWindow(TrayItem::TrayDownLoads);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(Hooks().IsWindowOpen(TrayItem::TrayDownLoads));
    onShown = nullptr;
    Hooks().SilentUpdateCheck();
    // The window appears again because the first one was closed without a download: Hbr is still
    // recorded as 1 against 2 on the server.
    EXPECT_EQ(shown, 2);
    // Removes the hooks InstallUpdates set up for this test's module, so that no later test can
    // call them.
    Hooks() = CoreHooks();
}

} // namespace
} // namespace telvaran
