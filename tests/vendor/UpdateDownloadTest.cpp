/*
 * Tests the update download from end to end: packages and a checksum list are placed in the
 * server's folder, an older list is recorded locally, then the check selects rows and the download
 * installs them. The tests compare the result flags with what is really on disk afterwards, above
 * all the recorded list, since it decides what a later check compares against. Tests that change
 * the server between check and download call the two steps themselves.
 */
#include "vendor/UpdateDownload.h"

#include "UpdateFixture.h"
#include "ZipMaker.h"

#include <map>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;
using test::MakeZip;

class UpdateDownloadTest : public test::UpdateFixture {
protected:
    // The code becomes part of the file name: "Hbr" is stored as UpDates/ZentHbr.ZIP. A failing
    // ASSERT_TRUE leaves only this helper; the calling test goes on.
    void package(const std::string& code, const std::vector<test::ZipItem>& items) const {
        ASSERT_TRUE(MakeZip((server.path() / "UpDates" / ("Zent" + code + ".ZIP")).string(), items));
    }
    // Runs the check and the download of what it selected, as the window does.
    DownloadResult checkAndDownload(std::vector<UpdateRow>* rowsOut = nullptr) {
        // One client serves both steps, so the download continues with the FtpClient that the
        // check used.
        FtpClient ftp(settings());
        std::vector<TUpDateItem> items;
        auto checked = CheckForUpdates(ftp, setup, items, false);
        DownloadEvents events;
        // Percentages are collected per row in order of arrival, so back() is the last one
        // reported.
        events.Progress = [&](int row, int64_t percent) { progress[row].push_back(percent); };
        auto result = DownloadUpdates(ftp, setup, checked.Rows, events);
        if (rowsOut)
            *rowsOut = checked.Rows;
        return result;
    }
    std::map<int, std::vector<int64_t>> progress;
};

// The server lists four modules but three rows come back: Yeni, which has no local record, gets
// none. The recorded list must still equal the server's byte for byte, Yeni included.
TEST_F(UpdateDownloadTest, SelectedPackagesAreInstalledAndTheServerListIsTakenOver) {
    const std::string list = "[CRC]\r\nHbr=2\r\nBil=2\r\nBriSQL=2\r\nYeni=1\r\n";
    publish(list);
    record("[CRC]\r\nHbr=1\r\nBil=1\r\nBriSQL=1\r\n");
    package("Hbr", {{"Telvaran", "new tray"}, {"Sablonlar/Mesaj.Tpl", "template"}});
    package("Bil", {{"Bil.Exe", "not selected"}});
    package("BriSQL", {{"Brimsel.Exe", std::string(300000, 'b')}});
    local.write("app/Telvaran", "old tray");

    std::vector<UpdateRow> rows;
    const auto result = checkAndDownload(&rows);
    EXPECT_TRUE(result.Connected);
    EXPECT_TRUE(result.Installed);
    EXPECT_TRUE(result.Failed.empty());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(app("Telvaran"), "new tray");
    EXPECT_EQ(app("Sablonlar/Mesaj.Tpl"), "template");
    EXPECT_EQ(test::readFileBytes(local.path() / "brisql" / "Brimsel.Exe"), std::string(300000, 'b'));
    EXPECT_FALSE(fs::exists(local.path() / "zent" / "Bil.Exe")); // Bil is not installed, so not selected
    // Every module of the server's list is recorded, the unselected one and the new one too.
    EXPECT_EQ(app("Telvaran.CRC"), list);
    EXPECT_FALSE(fs::exists(setup.crcNewFile()));
    EXPECT_TRUE(fs::is_empty(setup.WorkFolder)); // downloaded packages are deleted
    // Stops the test before back() is called on an empty vector.
    ASSERT_FALSE(progress[2].empty());
    EXPECT_EQ(progress[2].back(), 100);
}

// One package fails while the other installs, so Installed is true although Failed is not empty.
// The record is merged per module: Hbr stays at 1 and BriSQL moves to 2.
TEST_F(UpdateDownloadTest, AFailedPackageKeepsItsRecordedChecksum) {
    publish("[CRC]\r\nHbr=2\r\nBriSQL=2\r\n");
    record("[CRC]\r\nHbr=1\r\nBriSQL=1\r\n");
    server.write("UpDates/ZentHbr.ZIP", "this is no zip archive");
    package("BriSQL", {{"Brimsel.Exe", "new"}});
    const auto result = checkAndDownload();
    EXPECT_TRUE(result.Installed);
    EXPECT_EQ(result.Failed, std::vector<QString>{u"Hbr"_s});
    const auto recorded = ReadChecksums(setup.crcFile());
    // The size is asserted first because operator[] on the map would quietly add a missing module
    // with the value 0.
    ASSERT_EQ(recorded.size(), 2u);
    std::map<QString, int64_t> values(recorded.begin(), recorded.end());
    EXPECT_EQ(values[u"Hbr"_s], 1);
    EXPECT_EQ(values[u"BriSQL"_s], 2);
}

// The harmless first entry must not be installed either: one bad path rejects the whole package.
// The module is listed in both Unsafe and Failed, and the record stays as it was.
TEST_F(UpdateDownloadTest, HostilePackageIsRejectedAndWritesNothingOutsideItsTarget) {
    publish("[CRC]\r\nHbr=2\r\n");
    record("[CRC]\r\nHbr=1\r\n");
    const std::string outside = (local.path() / "outside.txt").string();
    package("Hbr", {{"Telvaran", "new"}, {"../zent/evil.txt", "x"}, {outside, "x"}});
    local.write("app/Telvaran", "old");
    const auto result = checkAndDownload();
    EXPECT_FALSE(result.Installed);
    EXPECT_EQ(result.Unsafe, std::vector<QString>{u"Hbr"_s});
    EXPECT_EQ(result.Failed, std::vector<QString>{u"Hbr"_s});
    EXPECT_EQ(app("Telvaran"), "old");
    EXPECT_FALSE(fs::exists(local.path() / "zent" / "evil.txt"));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\n");
}

// The package vanishes after the check has selected it, which is why the steps run separately
// here. It counts neither as installed nor as failed, and the other package still goes in.
TEST_F(UpdateDownloadTest, APackageThatDisappearedIsSkipped) {
    publish("[CRC]\r\nHbr=2\r\nBriSQL=2\r\n");
    record("[CRC]\r\nHbr=1\r\nBriSQL=1\r\n");
    package("Hbr", {{"Telvaran", "new"}});
    package("BriSQL", {{"Brimsel.Exe", "new"}});
    FtpClient ftp(settings());
    std::vector<TUpDateItem> items;
    auto checked = CheckForUpdates(ftp, setup, items, false);
    ASSERT_EQ(checked.Rows.size(), 2u);
    fs::remove(server.path() / "UpDates" / "ZentHbr.ZIP");
    const auto result = DownloadUpdates(ftp, setup, checked.Rows);
    EXPECT_TRUE(result.Installed);
    EXPECT_TRUE(result.Failed.empty());
    EXPECT_FALSE(fs::exists(local.path() / "app" / "Telvaran"));
    EXPECT_EQ(test::readFileBytes(local.path() / "brisql" / "Brimsel.Exe"), "new");
}

// Losing the whole folder, unlike losing one package, is reported as Connected false, and the old
// record must survive unchanged.
TEST_F(UpdateDownloadTest, WithoutTheUpdatesFolderNothingChanges) {
    publish("[CRC]\r\nHbr=2\r\n");
    record("[CRC]\r\nHbr=1\r\n");
    package("Hbr", {{"Telvaran", "new"}});
    FtpClient ftp(settings());
    std::vector<TUpDateItem> items;
    auto checked = CheckForUpdates(ftp, setup, items, false);
    ASSERT_EQ(checked.Rows.size(), 1u);
    fs::remove_all(server.path() / "UpDates");
    const auto result = DownloadUpdates(ftp, setup, checked.Rows);
    EXPECT_FALSE(result.Connected);
    EXPECT_FALSE(result.Installed);
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\n");
}

} // namespace
} // namespace telvaran
