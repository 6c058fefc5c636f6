/*
 * Checks the download run that follows an update check: ticked packages are fetched from the test
 * FTP server, verified when a key is set, unpacked into the target folder of their row, and then
 * the recorded checksums are brought up to date. Most tests publish a list, build packages and
 * call checkAndDownload(); those that change something between the two steps make both calls
 * themselves. A refused or broken package keeps its old checksum, so the next check offers it
 * again, and the work folder is left empty.
 */
#include "vendorlink/UpdateDownload.h"

#include "SigningKey.h"
#include "UpdateFixture.h"
#include "ZipMaker.h"

#include <map>
#include <random>
#include <unistd.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;
using test::MakeZip;

class UpdateDownloadTest : public test::UpdateFixture {
protected:
    // Writes the archive under the name the check looks for; a second call for the same code
    // replaces the first archive. A failed assertion here leaves only this helper, not the test
    // that called it.
    void package(const std::string& code, const std::vector<test::ZipItem>& items) const {
        ASSERT_TRUE(MakeZip((server.path() / "UpDates" / ("Zent" + code + ".ZIP")).string(), items));
    }
    // Signatures are made over the finished archive's bytes, so package() has to come first.
    std::string packageBytes(const std::string& code) const {
        return server.read("UpDates/Zent" + code + ".ZIP");
    }
    // The signature lies beside its package as raw bytes, under the package's name with .sig
    // added.
    void signature(const std::string& code, const std::string& bytes) const {
        server.write("UpDates/Zent" + code + ".ZIP.sig", bytes);
    }
    // Reduces each problem to its reason and file name, so that a test can compare the whole list,
    // order included, in one step.
    static std::vector<std::pair<UpdateRefusal, QString>> reasons(const DownloadResult& result) {
        std::vector<std::pair<UpdateRefusal, QString>> list;
        for (const auto& problem : result.Problems)
            list.emplace_back(problem.Reason, problem.Name);
        return list;
    }
    // Runs the check and the download of what it selected, as the window does.
    DownloadResult checkAndDownload(std::vector<UpdateRow>* rowsOut = nullptr) {
        FtpClient ftp(settings());
        std::vector<TUpDateItem> items;
        auto checked = CheckForUpdates(ftp, setup, items, false);
        DownloadEvents events;
        // Keeps every reported percentage under the index of its row, in the order the reports
        // arrive.
        events.Progress = [&](int row, int64_t percent) { progress[row].push_back(percent); };
        auto result = DownloadUpdates(ftp, setup, checked.Rows, events);
        if (rowsOut)
            *rowsOut = checked.Rows;
        return result;
    }
    std::map<int, std::vector<int64_t>> progress;
};

TEST_F(UpdateDownloadTest, SelectedPackagesAreInstalledAndTheServerListIsTakenOver) {
    // Yeni is new on the server and Bil is changed but not ticked; both must still appear in the
    // record at the end.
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
    EXPECT_TRUE(result.Problems.empty());
    // No key is set: the packages went in unchecked, and the window logs that.
    EXPECT_EQ(result.Unsigned, (std::vector<QString>{u"Hbr"_s, u"BriSQL"_s}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(app("Telvaran"), "new tray");
    EXPECT_EQ(app("Sablonlar/Mesaj.Tpl"), "template");
    EXPECT_EQ(test::readFileBytes(local.path() / "brisql" / "Brimsel.Exe"), std::string(300000, 'b'));
    EXPECT_FALSE(fs::exists(local.path() / "zent" / "Bil.Exe")); // Bil is not installed, so not selected
    // Every module of the server's list is recorded, the unselected one and the new one too.
    EXPECT_EQ(app("Telvaran.CRC"), list);
    EXPECT_FALSE(fs::exists(setup.crcNewFile()));
    EXPECT_TRUE(fs::is_empty(setup.WorkFolder)); // downloaded packages are deleted
    // Row 2 is BriSQL, as the unticked Bil keeps index 1. Indexing the map creates a missing
    // entry, so this line has to stop the test before back() is called on an empty vector.
    ASSERT_FALSE(progress[2].empty());
    EXPECT_EQ(progress[2].back(), 100);
}

TEST_F(UpdateDownloadTest, AFailedPackageKeepsItsRecordedChecksum) {
    publish("[CRC]\r\nHbr=2\r\nBriSQL=2\r\n");
    record("[CRC]\r\nHbr=1\r\nBriSQL=1\r\n");
    // The checksum differs and the file exists, so Hbr is offered and fetched; the failure shows
    // only when it is unpacked.
    server.write("UpDates/ZentHbr.ZIP", "this is no zip archive");
    package("BriSQL", {{"Brimsel.Exe", "new"}});
    const auto result = checkAndDownload();
    // One installed package is enough for Installed to be true, even when another one failed.
    EXPECT_TRUE(result.Installed);
    EXPECT_EQ(result.Failed, std::vector<QString>{u"Hbr"_s});
    const auto recorded = ReadChecksums(setup.crcFile());
    ASSERT_EQ(recorded.size(), 2u);
    // The record is now a mix: Hbr stays at 1 and so will be offered again, while BriSQL moves to
    // the published 2. The map makes the comparison independent of the file's order.
    std::map<QString, int64_t> values(recorded.begin(), recorded.end());
    EXPECT_EQ(values[u"Hbr"_s], 1);
    EXPECT_EQ(values[u"BriSQL"_s], 2);
}

TEST_F(UpdateDownloadTest, HostilePackageIsRejectedAndWritesNothingOutsideItsTarget) {
    publish("[CRC]\r\nHbr=2\r\n");
    record("[CRC]\r\nHbr=1\r\n");
    // An absolute path, used below as an entry name. It lies inside the test's own temporary
    // folder, so a file written there would be noticed and removed with it.
    const std::string outside = (local.path() / "outside.txt").string();
    package("Hbr", {{"Telvaran", "new"}, {"../zent/evil.txt", "x"}, {outside, "x"}});
    local.write("app/Telvaran", "old");
    const auto result = checkAndDownload();
    EXPECT_FALSE(result.Installed);
    // An unsafe package is listed here and among the failed ones too.
    EXPECT_EQ(result.Unsafe, std::vector<QString>{u"Hbr"_s});
    EXPECT_EQ(result.Failed, std::vector<QString>{u"Hbr"_s});
    // The harmless Telvaran entry comes first in the archive and still was not written: one bad
    // name rejects the package before anything is unpacked.
    EXPECT_EQ(app("Telvaran"), "old");
    EXPECT_FALSE(fs::exists(local.path() / "zent" / "evil.txt"));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\n");
}

TEST_F(UpdateDownloadTest, WithAKeyOnlyPackagesWithTheirValidSignatureAreInstalled) {
    test::SigningKey key;
    test::SigningKey other;
    setup.UpdateKey = key.publicKeyBase64();
    publish("[CRC]\r\nHbr=2\r\nBriSQL=2\r\nBil=2\r\nSab=2\r\nIsl=2\r\n");
    record("[CRC]\r\nHbr=1\r\nBriSQL=1\r\nBil=1\r\nSab=1\r\nIsl=1\r\n");
    // Ticks Bil, Sab and Isl, so that they reach the signature check. Hbr and BriSQL are ticked
    // without a line here.
    programDat("Bilanço BIL\r\nSabit SAB\r\nİşletme ISM\r\n");
    package("Hbr", {{"Telvaran", "signed tray"}});
    signature("Hbr", key.sign(packageBytes("Hbr")));
    package("BriSQL", {{"Brimsel.Exe", "another key"}});
    signature("BriSQL", other.sign(packageBytes("BriSQL")));
    package("Bil", {{"Bil.Exe", "no signature"}});
    package("Sab", {{"Sab.Exe", "signature too long"}});
    // A valid signature with one byte added: the extra byte must make it invalid and not be cut
    // off or ignored.
    signature("Sab", key.sign(packageBytes("Sab")) + "x");
    package("Isl", {{"Isl.Exe", "signed, then replaced"}});
    // Signed before the next line builds the archive anew, so the signature belongs to bytes that
    // are no longer on the server.
    signature("Isl", key.sign(packageBytes("Isl")));
    package("Isl", {{"Isl.Exe", "replaced"}});
    local.write("app/Telvaran", "old tray");

    const auto result = checkAndDownload();
    EXPECT_TRUE(result.Installed);
    // Unsigned names packages installed without a check, which happens only while no key is set;
    // refused ones go to Problems and Failed.
    EXPECT_TRUE(result.Unsigned.empty());
    EXPECT_EQ(app("Telvaran"), "signed tray");
    // Both lists follow the order of the rows, but Problems names the package file and Failed the
    // module.
    ASSERT_EQ(reasons(result), (std::vector<std::pair<UpdateRefusal, QString>>{
                                   {UpdateRefusal::SignatureInvalid, u"ZentBriSQL.ZIP"_s},
                                   {UpdateRefusal::SignatureMissing, u"ZentBil.ZIP"_s},
                                   {UpdateRefusal::SignatureInvalid, u"ZentSab.ZIP"_s},
                                   {UpdateRefusal::SignatureInvalid, u"ZentIsl.ZIP"_s}}));
    EXPECT_EQ(result.Failed, (std::vector<QString>{u"BriSQL"_s, u"Bil"_s, u"Sab"_s, u"Isl"_s}));
    EXPECT_TRUE(fs::is_empty(local.path() / "brisql"));
    EXPECT_EQ(std::distance(fs::directory_iterator(local.path() / "zent"), fs::directory_iterator()), 1)
        << "only Program.Dat";
    EXPECT_TRUE(fs::is_empty(setup.WorkFolder));
    // Refused packages are offered again.
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=2\r\nBriSQL=1\r\nBil=1\r\nSab=1\r\nIsl=1\r\n");
    EXPECT_EQ(UpdateProblemText(result.Problems[1]),
              u"Güncelleme paketinin imzası bulunamadı, kurulmadı: ZentBil.ZIP"_s);
}

// A setting that cannot be read as a key must not count as no key, since packages would then be
// installed unchecked.
TEST_F(UpdateDownloadTest, AKeySettingThatIsNoKeyRefusesEveryPackage) {
    test::SigningKey key;
    publish("[CRC]\r\nHbr=2\r\n");
    record("[CRC]\r\nHbr=1\r\n");
    package("Hbr", {{"Telvaran", "new"}});
    // The signature is a proper one, so nothing but the key setting can cause the refusal.
    signature("Hbr", key.sign(packageBytes("Hbr")));
    // One text that is no key at all and one real key cut to 40 characters. The second round finds
    // Hbr on offer again because the first left its recorded checksum at 1.
    for (const std::string& setting : {std::string("anahtar"), key.publicKeyBase64().substr(0, 40)}) {
        setup.UpdateKey = setting;
        const auto result = checkAndDownload();
        EXPECT_FALSE(result.Installed) << setting;
        EXPECT_EQ(reasons(result), (std::vector<std::pair<UpdateRefusal, QString>>{
                                       {UpdateRefusal::KeyInvalid, u"ZentHbr.ZIP"_s}}))
            << setting;
        EXPECT_FALSE(fs::exists(local.path() / "app" / "Telvaran")) << setting;
        EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\n") << setting;
    }
}

// Runs a test body in a folder of its own as the current folder, and goes back afterwards.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : fOld(fs::current_path()) { fs::current_path(folder); }
    // The destructor also runs when a failed assertion leaves the test early, so later tests do
    // not start in a deleted folder.
    ~CurrentFolder() { fs::current_path(fOld); }

private:
    fs::path fOld;
};

TEST_F(UpdateDownloadTest, AModuleWithoutATargetIsNeverUnpackedIntoTheCurrentFolder) {
    const std::string list = "[CRC]\r\nHbr=1\r\nBilSQL=2\r\nXyz=2\r\n";
    publish(list);
    record("[CRC]\r\nHbr=1\r\nBilSQL=1\r\nXyz=1\r\n");
    package("BilSQL", {{"BilSQL.Exe", "x"}});
    package("Xyz", {{".config/autostart/zent.desktop", "[Desktop Entry]\nExec=evil\n"}});
    // An empty target path would resolve to the current folder, so the test makes that an empty
    // one of its own, where any stray file shows up.
    test::TempDir home;
    // Declared after home, so it is destroyed first: the old current folder is restored before the
    // temporary one is deleted.
    CurrentFolder current(home.path());

    FtpClient ftp(settings());
    std::vector<TUpDateItem> items;
    auto checked = CheckForUpdates(ftp, setup, items, false);
    // Hbr has the same checksum on both sides, which leaves just the two modules without a target.
    ASSERT_EQ(checked.Rows.size(), 2u);
    for (auto& row : checked.Rows)
        row.Selected = true; // as the user ticks them
    const auto result = DownloadUpdates(ftp, setup, checked.Rows);
    EXPECT_FALSE(result.Installed);
    EXPECT_EQ(reasons(result), (std::vector<std::pair<UpdateRefusal, QString>>{
                                   {UpdateRefusal::UnknownModule, u"ZentBilSQL.ZIP"_s},
                                   {UpdateRefusal::UnknownModule, u"ZentXyz.ZIP"_s}}));
    EXPECT_TRUE(fs::is_empty(home.path()));
    EXPECT_TRUE(fs::is_empty(setup.WorkFolder)); // not even fetched
    // Nothing can ever install them, so they are recorded like unselected modules.
    EXPECT_EQ(app("Telvaran.CRC"), list);
}

TEST_F(UpdateDownloadTest, PackagesPastTheirBoundsAreRefusedWithNothingWritten) {
    publish("[CRC]\r\nHbr=2\r\nBriSQL=2\r\nBri=2\r\nBil=2\r\n");
    record("[CRC]\r\nHbr=1\r\nBriSQL=1\r\nBri=1\r\nBil=1\r\n");
    programDat("Brimsel BRI\r\nBilanço BIL\r\n");
    setup.Limits.PackageBytes = 50000;
    setup.Limits.UnpackedBytes = 100000;
    setup.Limits.Entries = 3;
    // Random bytes hardly compress, so the archive stays near 60000 bytes and over the 50000
    // allowed. The fixed seed gives the same bytes in every run.
    std::mt19937 random(23);
    std::string noise(60000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    package("Hbr", {{"Telvaran", noise}});                            // too long to download
    package("BriSQL", {{"Brimsel.Exe", std::string(100001, 'b')}});   // small, unpacks too large
    package("Bri", {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}}); // too many entries
    package("Bil", {{"Bil.Exe", std::string(99990, 'l')}, {"a", "a"}, {"b/", ""}}); // at the bounds
    // Makes sure Hbr really fails on its download size; an archive that compressed well would test
    // something else.
    ASSERT_GT(fs::file_size(server.path() / "UpDates" / "ZentHbr.ZIP"), 50000u);

    const auto result = checkAndDownload();
    // BriSQL is one byte over the 100000 allowed and Bri has four entries where three are allowed;
    // both limits report the same reason. Bil is missing here because 99991 bytes in exactly three
    // entries, the folder b/ included, are accepted.
    EXPECT_EQ(reasons(result), (std::vector<std::pair<UpdateRefusal, QString>>{
                                   {UpdateRefusal::FileTooLarge, u"ZentHbr.ZIP"_s},
                                   {UpdateRefusal::UnpackedTooLarge, u"ZentBriSQL.ZIP"_s},
                                   {UpdateRefusal::UnpackedTooLarge, u"ZentBri.ZIP"_s}}));
    EXPECT_EQ(result.Failed, (std::vector<QString>{u"Hbr"_s, u"BriSQL"_s, u"Bri"_s}));
    EXPECT_FALSE(fs::exists(local.path() / "app" / "Telvaran"));
    EXPECT_TRUE(fs::is_empty(local.path() / "brisql"));
    EXPECT_TRUE(fs::is_empty(local.path() / "bri"));
    EXPECT_EQ(test::readFileBytes(local.path() / "zent" / "Bil.Exe"), std::string(99990, 'l'));
    EXPECT_TRUE(fs::is_empty(setup.WorkFolder));
}

TEST_F(UpdateDownloadTest, APackageThatDisappearedIsSkipped) {
    publish("[CRC]\r\nHbr=2\r\nBriSQL=2\r\n");
    record("[CRC]\r\nHbr=1\r\nBriSQL=1\r\n");
    package("Hbr", {{"Telvaran", "new"}});
    package("BriSQL", {{"Brimsel.Exe", "new"}});
    FtpClient ftp(settings());
    std::vector<TUpDateItem> items;
    auto checked = CheckForUpdates(ftp, setup, items, false);
    ASSERT_EQ(checked.Rows.size(), 2u);
    // The package goes away after it was offered, so the run meets a row whose file no longer
    // exists.
    fs::remove(server.path() / "UpDates" / "ZentHbr.ZIP");
    const auto result = DownloadUpdates(ftp, setup, checked.Rows);
    EXPECT_TRUE(result.Installed);
    // A vanished package is no failure, unlike one that was fetched and could not be unpacked, and
    // the rows after it are still handled.
    EXPECT_TRUE(result.Failed.empty());
    EXPECT_FALSE(fs::exists(local.path() / "app" / "Telvaran"));
    EXPECT_EQ(test::readFileBytes(local.path() / "brisql" / "Brimsel.Exe"), "new");
}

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
    // The FTP server itself is still running: Connected also needs the updates folder to be
    // reachable. Without it the run ends before it touches the record.
    EXPECT_FALSE(result.Connected);
    EXPECT_FALSE(result.Installed);
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\n");
}

} // namespace
} // namespace telvaran
