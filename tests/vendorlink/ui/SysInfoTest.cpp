/*
 * Follows a system report from the configured command through the report file and the zip package
 * to the upload folder of a test FTP server. The fixture replaces RunModal, so the real window
 * runs its own event loop while a zero timer acts as the user inside it. What the window showed is
 * copied into the fixture before the hook returns, and the tests compare it with the files left
 * locally and on the server. The last tests call the collecting functions directly, without a
 * window, to check how commands are split and how the report is written.
 */
#include "vendorlink/SysInfo.h"

#include "UpdateProgramFixture.h"
#include "core/CoreHooks.h"
#include "framework/StringConversions.h"
#include "vendorlink/ui/SysInfoWindow.h"
#include "vendorlink/ui/UpdateRunner.h"
#include "vendorlink/VendorLinkTexts.h"
#include "core/CoreTexts.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <zip.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

// The one entry of an uploaded package.
std::string EntryOf(const std::string& zipFile, const std::string& name) {
    // Each failure returns its own marker text instead of throwing, so a failed comparison shows
    // which step went wrong. An archive with more than one entry gives "<no entry>" even if the
    // name is in it.
    int code = 0;
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        return "<no archive>";
    std::string bytes = "<no entry>";
    zip_stat_t stat;
    if (zip_get_num_entries(archive, 0) == 1 && zip_stat(archive, name.c_str(), 0, &stat) == 0) {
        zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
        // The buffer gets its full size first because zip_fread writes into it. A read that
        // returns fewer bytes than the entry's size counts as unreadable.
        bytes.assign(stat.size, '\0');
        if (!file || zip_fread(file, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            bytes = "<unreadable>";
        if (file)
            zip_fclose(file);
    }
    // Closes the archive without writing anything back, as it was opened only for reading.
    zip_discard(archive);
    return bytes;
}

class SysInfoTest : public test::UpdateProgramFixture {
protected:
    void SetUp() override {
        UpdateProgramFixture::SetUp();
        Hooks().RunModal = [this](QDialog& dialog) {
            auto& window = dynamic_cast<TDialogTelvaranSysInfo&>(dialog);
            ++shown;
            EXPECT_TRUE(SystemInfoWindowOpen());
            // Modal as in the program: the window stays open after the work until it is closed.
            QTimer::singleShot(0, &window, [&] {
                // A test's own callback takes over completely. The default path below waits for
                // the work to finish, checks that only the OK button is left and accepts.
                if (onShown) {
                    onShown(window);
                    return;
                }
                processUntil([&] { return window.Finished(); });
                EXPECT_TRUE(window.isVisible());
                EXPECT_TRUE(window.findChild<QPushButton*>(u"cxButtonOk"_s)->isVisible());
                EXPECT_FALSE(window.findChild<QPushButton*>(u"cxButtonCancel"_s)->isVisible());
                window.accept();
            });
            // Blocks until the window is closed; the timer's callback runs inside this loop. The
            // results are copied right after it, while the dialog still exists.
            window.exec();
            header = window.HeaderText();
            information = window.InformationText();
            finished = window.Finished();
            uploaded = window.Uploaded();
        };
    }
    void TearDown() override {
        // The hook captures this fixture, so it must not outlive it.
        Hooks().RunModal = nullptr;
        UpdateProgramFixture::TearDown();
    }

    int shown = 0;
    QString header;
    QString information;
    bool finished = false;
    bool uploaded = false;
    // When set, it replaces the default ending and must itself see to it that the window closes,
    // otherwise exec() does not return.
    std::function<void(TDialogTelvaranSysInfo&)> onShown;
};

TEST_F(SysInfoTest, CollectsPacksUploadsAndCleansUp) {
    configure("/bin/echo sistem bilgisi");
    // Leftovers on both sides: the old report must not leak into the new one, and the package
    // already on the server must be overwritten.
    fDir.write("app/Telvaran.Nfo", "left from last time");
    fDir.write("ftp/Nfos/Telvaran.ZIP", "another office's upload");
    SendSystemInfo(*fModule);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(SystemInfoWindowOpen());
    EXPECT_TRUE(finished);
    EXPECT_TRUE(uploaded);
    EXPECT_EQ(header, text(vendorlink_texts::SysInfoDone));
    EXPECT_EQ(information, text(core_texts::JobDone));
    // A single command's output is stored without a heading, so the entry is just the echoed text
    // and its line break.
    EXPECT_EQ(EntryOf((fDir / "ftp/Nfos/Telvaran.ZIP").string(), "Telvaran.Nfo"), "sistem bilgisi\n");
    EXPECT_FALSE(fs::exists(fDir / "app/Telvaran.Nfo"));
    EXPECT_FALSE(fs::exists(fDir / "app/Telvaran.ZIP"));
}

TEST_F(SysInfoTest, AFailedUploadKeepsTheLocalFilesAndEndsWithoutSuccess) {
    configure("/bin/echo sistem bilgisi");
    // Without its target folder the upload fails, while collecting and packing still work.
    fs::remove_all(fDir / "ftp/Nfos");
    SendSystemInfo(*fModule);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(uploaded);
    // The heading stays at the waiting text; the work counts as finished, but success is not
    // claimed.
    EXPECT_EQ(header, text(core_texts::PleaseWait));
    EXPECT_EQ(app("Telvaran.Nfo"), "sistem bilgisi\n");
    EXPECT_TRUE(fs::exists(fDir / "app/Telvaran.ZIP"));
}

TEST_F(SysInfoTest, AMissingToolIsReportedAndNothingIsMade) {
    configure("/yok/sysinfo-araci --hepsi");
    SendSystemInfo(*fModule);
    // The tool is looked for before the window opens. The notice names the program alone, without
    // its argument.
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(noticed(u"/yok/sysinfo-araci uygulaması bulunamadı !"_s));
    EXPECT_FALSE(fs::exists(fDir / "app/Telvaran.Nfo"));
    EXPECT_FALSE(fs::exists(fDir / "app/Telvaran.ZIP"));
}

TEST_F(SysInfoTest, TheTrayItemOpensTheWindow) {
    configure("/bin/echo x");
    // Saved because the reset on the next line clears it too. After that, the tray entry can only
    // come from InstallUpdates.
    const auto runModal = Hooks().RunModal;
    Hooks() = CoreHooks();
    Hooks().RunModal = runModal;
    InstallUpdates(*fModule);
    Hooks().OpenWindow(TrayItem::TraySysInfo);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(uploaded);
    Hooks() = CoreHooks();
}

// Uploads crawl at 64 KB/s here, so the cancel surely comes in the middle of one.
class SysInfoCancelTest : public SysInfoTest {
protected:
    int uploadBytesPerSecond() const override { return 64 * 1024; }
};

TEST_F(SysInfoCancelTest, CancelDuringTheTransferAbortsItAndClosesTheWindow) {
    // Random bytes hardly compress, so the package stays near 3,000,000 bytes. At 65,536 bytes per
    // second that takes about 45 seconds, which leaves ample time to cancel.
    configure("/usr/bin/head -c 3000000 /dev/urandom");
    qint64 total = 0;
    onShown = [&](TDialogTelvaranSysInfo& window) {
        QObject::connect(&window, &TDialogTelvaranSysInfo::TransferProgress, &window,
                         [&](qint64 done, qint64 all) {
                             // The signal carries the size of the whole package. It is kept to
                             // compare it with the partial file on the server and the complete one
                             // in the program folder.
                             total = all;
                             // The user presses the cancel button.
                             if (done > 0 && window.isVisible())
                                 window.findChild<QPushButton*>(u"cxButtonCancel"_s)->click();
                         });
        // Returns once the cancel has hidden the window. Progress signals that still arrive are
        // ignored by the visibility check above, so the button is not pressed twice.
        processUntil([&] { return !window.isVisible(); });
    };
    SendSystemInfo(*fModule);
    // Shows that the package really was large; a small one could have been sent before the cancel
    // took effect.
    EXPECT_GT(total, 2900000);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(uploaded);
    // The partial file on the server stays; the local files stay for the next try.
    ASSERT_TRUE(fs::exists(fDir / "ftp/Nfos/Telvaran.ZIP"));
    EXPECT_LT(static_cast<qint64>(fs::file_size(fDir / "ftp/Nfos/Telvaran.ZIP")), total);
    EXPECT_EQ(fs::file_size(fDir / "app/Telvaran.Nfo"), 3000000u);
    EXPECT_EQ(static_cast<qint64>(fs::file_size(fDir / "app/Telvaran.ZIP")), total);
}

TEST(SysInfoCommands, SettingOrTheDebianDefault) {
    using Commands = std::vector<std::vector<std::string>>;
    // Quotes keep the space inside the path, while runs of blanks and tabs separate arguments:
    // three parts come out, with no empty ones between them.
    EXPECT_EQ(SystemInfoCommands("\"/opt/bir araç/tool\"  -a\tb"),
              (Commands{{"/opt/bir araç/tool", "-a", "b"}}));
    // A setting of blanks alone counts as not set and gives the default commands.
    const Commands defaults = SystemInfoCommands("  ");
    ASSERT_FALSE(defaults.empty());
    EXPECT_EQ(defaults.front().front(), "uname");
    for (const auto& command : defaults)
        EXPECT_FALSE(FindProgram(command.front()).empty()) << command.front();
    EXPECT_TRUE(FindProgram("no-such-program-here").empty());
    // An existing path is not enough: a directory is not a program.
    EXPECT_TRUE(FindProgram("/tmp").empty());

    test::TempDir dir;
    const std::string nfo = (dir / "Telvaran.Nfo").string();
    ASSERT_TRUE(CollectSystemInfo(defaults, nfo));
    const std::string text = test::readFileBytes(nfo);
    // With several commands, the output of each one stands below a heading made of its command
    // line.
    EXPECT_NE(text.find("==== uname -a ===="), std::string::npos);
    EXPECT_NE(text.find("Linux"), std::string::npos);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Telvaran.Nfo"}) << "no side file is left";
}

// The program folder is shared: links planted at the output's names, the side file's old fixed
// name included, are never written through.
TEST(SysInfoCollect, PlantedLinksAreNeverWrittenThrough) {
    // A single command yields its plain output, with standard error included: "bilgi" and "hata".
    // Several commands each get a heading and a closing blank line, and a program that cannot be
    // found leaves its heading with nothing below it, without stopping the ones after it.
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> commands;
        std::string expected;
    };
    const Case cases[] = {
        {"one command", {{"sh", "-c", "echo bilgi; echo hata >&2"}}, "bilgi\nhata\n"},
        {"several commands",
         {{"sh", "-c", "echo bir"}, {"no-such-program-here"}, {"sh", "-c", "echo iki"}},
         "==== sh -c echo bir ====\nbir\n\n==== no-such-program-here ====\n\n==== sh -c echo iki ====\niki\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto profile = dir.write("profile", "export PATH\n");
        const auto other = dir.write("other", "kisisel\n");
        // Two links are planted, one at the report's own name and one at the ".part" name. Each
        // points to a file whose content must survive.
        fs::create_symlink(profile, dir / "Telvaran.Nfo.part");
        fs::create_symlink(other, dir / "Telvaran.Nfo");
        const std::string nfo = (dir / "Telvaran.Nfo").string();
        ASSERT_TRUE(CollectSystemInfo(c.commands, nfo));
        EXPECT_EQ(test::readFileBytes(profile), "export PATH\n");
        EXPECT_EQ(test::readFileBytes(other), "kisisel\n");
        // The report has replaced the link by a regular file instead of following it. The ".part"
        // link is not used and stays in the folder, as the listing below expects.
        EXPECT_FALSE(fs::is_symlink(nfo));
        EXPECT_EQ(test::readFileBytes(nfo), c.expected);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            left.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order. After sorting, upper-case names come before
        // lower-case ones.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Telvaran.Nfo", "Telvaran.Nfo.part", "other", "profile"}));
    }
}

} // namespace
} // namespace telvaran
