/*
 * Checks how a module checksum list published on a test FTP server is compared with the one
 * recorded locally. A test publishes a list and packages, mostly records an older list, runs
 * check() and then looks at the offered rows, the reported problems and the files left behind.
 * Where something is offered, the fetched list waits in a separate new file and the record stays
 * untouched; only a first check takes the list over at once. The last test needs no server and
 * covers the name and number helpers.
 */
#include "UpdateFixture.h"
#include "vendorlink/VendorLinkTexts.h"

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using test::UpdateFixture;
using namespace Qt::StringLiterals;

class UpdateCheckTest : public UpdateFixture {
protected:
    // The list goes in and comes out: an empty one is filled by the check, while a filled one
    // limits the check to the modules it names. Every call opens its own FTP client, so a test may
    // change the server or the settings between two calls.
    UpdateCheckResult check(std::vector<TUpDateItem>& items, bool force = false) {
        FtpClient ftp(settings());
        return CheckForUpdates(ftp, setup, items, force);
    }
    // Clears the member first, since modules left by an earlier call in the same test would narrow
    // this one. Afterwards items holds what the check filled in.
    UpdateCheckResult check(bool force = false) {
        items.clear();
        return check(items, force);
    }
    std::vector<TUpDateItem> items;
};

// With no recorded list there is nothing to compare with, so Hbr is not offered although its
// package is there. The published list becomes the record byte for byte, negative value included.
TEST_F(UpdateCheckTest, FirstCheckRecordsTheServersListAndOffersNothing) {
    const std::string list = "[CRC]\r\nHbr=100\r\nBil=-5\r\n";
    publish(list);
    server.write("UpDates/ZentHbr.ZIP", "zip");
    const auto result = check();
    EXPECT_TRUE(result.Fetched);
    EXPECT_TRUE(result.FirstCheck);
    EXPECT_TRUE(result.Rows.empty());
    EXPECT_EQ(app("Telvaran.CRC"), list);
    EXPECT_FALSE(fs::exists(setup.crcNewFile()));
}

TEST_F(UpdateCheckTest, UnchangedChecksumsOfferNothingAndDropTheNewList) {
    publish("[CRC]\r\nHbr=100\r\nBil=-5\r\n");
    // Same values in another order: modules are matched by name, not by position or by comparing
    // the two files as text.
    record("[CRC]\r\nBil=-5\r\nHbr=100\r\n");
    server.write("UpDates/ZentHbr.ZIP", "zip");
    server.write("UpDates/ZentBil.ZIP", "zip");
    const auto result = check();
    EXPECT_TRUE(result.Fetched);
    EXPECT_FALSE(result.FirstCheck);
    EXPECT_TRUE(result.Rows.empty());
    EXPECT_FALSE(fs::exists(setup.crcNewFile()));
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nBil=-5\r\nHbr=100\r\n");
    ASSERT_EQ(items.size(), 2u);
    // Bil comes first because it does in the recorded list; the published order has Hbr first.
    EXPECT_EQ(items[0].App, u"Bil"_s);
    EXPECT_FALSE(items[0].Selected);
    EXPECT_TRUE(items[1].Selected);
}

TEST_F(UpdateCheckTest, ChangedModulesAreOfferedWithSizeTargetAndNotes) {
    // Any difference counts as a change, not just a higher number: Hbr goes from 100 to 101, but
    // Bil falls from 5 to -2 and is offered as well.
    publish("[CRC]\r\nHbr=101\r\nBil=-2\r\nIsl=7\r\n");
    record("[CRC]\r\nHbr=100\r\nBil=5\r\nIsl=6\r\n");
    server.write("UpDates/ZentHbr.ZIP", std::string(1234, 'h'));
    server.write("UpDates/ZentBil.ZIP", std::string(99, 'b'));
    server.write("UpDates/ZentIsl.ZIP", "i");
    // Notes of Bil's new checksum -2; Hbr has none; Isl's is under a lower-case name.
    server.write("UpDates/FFFFFFFE.Txt", encode("Yeni bordro\r\nİkinci satır\r\n", CodePage::Cp1254));
    // Checksum 7 asks for 00000007.Txt, and names are compared with their case, so this file must
    // add no description.
    server.write("UpDates/00000007.txt", "wrong case");
    const auto result = check();
    ASSERT_EQ(result.Rows.size(), 3u);

    const UpdateRow& hbr = result.Rows[0];
    EXPECT_EQ(hbr.AppName, u"Hbr"_s);
    EXPECT_EQ(hbr.AppDescription, QString::fromUtf16(vendorlink_texts::ModuleHbr));
    EXPECT_EQ(hbr.AppTarget, setup.OwnFolder);
    EXPECT_EQ(hbr.CRC, 101);
    EXPECT_EQ(hbr.AppSize, 1234);
    EXPECT_TRUE(hbr.Selected);
    EXPECT_EQ(hbr.Progress, 0);

    const UpdateRow& bil = result.Rows[1];
    EXPECT_EQ(bil.CRC, -2);
    EXPECT_EQ(bil.AppSize, 99);
    EXPECT_EQ(bil.AppTarget, setup.ZentFolder);
    EXPECT_FALSE(bil.Selected);

    // Each line of a notes file becomes an entry of its own that carries the module's checksum.
    // Bil's file has two lines, and the line end after the second adds no empty third entry.
    ASSERT_EQ(result.Descriptions.size(), 2u);
    EXPECT_EQ(result.Descriptions[0].CRC, -2);
    EXPECT_EQ(result.Descriptions[0].Description, u"Yeni bordro"_s);
    EXPECT_EQ(result.Descriptions[1].Description, QString::fromUtf8("İkinci satır"));
    EXPECT_TRUE(fs::is_empty(setup.WorkFolder)); // the local copy of the notes is gone

    // Nothing is recorded until a download run.
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=100\r\nBil=5\r\nIsl=6\r\n");
    // The new list has to outlive the check, because the download run builds the next record from
    // it.
    EXPECT_TRUE(fs::exists(setup.crcNewFile()));
}

// Hbr changed but has no package, and Per has a package but no recorded checksum, so Bil alone
// passes both conditions. Per does not enter items either, which is why two are left.
TEST_F(UpdateCheckTest, MissingPackagesAndModulesOnlyOnTheServerAreNotOffered) {
    publish("[CRC]\r\nHbr=101\r\nBil=9\r\nPer=3\r\n");
    record("[CRC]\r\nHbr=100\r\nBil=5\r\n");
    server.write("UpDates/ZentBil.ZIP", "b");
    server.write("UpDates/ZentPer.ZIP", "p");
    const auto result = check();
    ASSERT_EQ(result.Rows.size(), 1u);
    EXPECT_EQ(result.Rows[0].AppName, u"Bil"_s);
    ASSERT_EQ(items.size(), 2u);
}

// A name absent from the published list counts as checksum 0. Sab's recorded 8 differs from that,
// so it is offered, while Hbr with 100 on both sides is not.
TEST_F(UpdateCheckTest, AModuleMissingFromTheServersListIsOfferedAsZero) {
    publish("[CRC]\r\nHbr=100\r\n");
    record("[CRC]\r\nHbr=100\r\nSab=8\r\n");
    server.write("UpDates/ZentSab.ZIP", "s");
    const auto result = check();
    ASSERT_EQ(result.Rows.size(), 1u);
    EXPECT_EQ(result.Rows[0].AppName, u"Sab"_s);
    EXPECT_EQ(result.Rows[0].CRC, 0);
}

TEST_F(UpdateCheckTest, ForcedSingleModuleIsOfferedEvenWhenUnchanged) {
    publish("[CRC]\r\nHbr=100\r\nBil=5\r\n");
    record("[CRC]\r\nHbr=100\r\nBil=5\r\n");
    server.write("UpDates/ZentHbr.ZIP", "h");
    server.write("UpDates/ZentBil.ZIP", "bb");
    // Hbr is just as unchanged and has a package too, but stays out because the list handed in
    // names Bil alone. The row's checksum 5 comes from the published list, not from the zeros
    // given here.
    items = {{u"Bil"_s, 0, 0, true}};
    const auto result = check(items, true);
    ASSERT_EQ(result.Rows.size(), 1u);
    EXPECT_EQ(result.Rows[0].AppName, u"Bil"_s);
    EXPECT_EQ(result.Rows[0].CRC, 5);
    EXPECT_EQ(result.Rows[0].AppSize, 2);
    EXPECT_TRUE(result.Rows[0].Selected);

    // Without force the same unchanged module is not offered.
    items = {{u"Bil"_s, 0, 0, true}};
    EXPECT_TRUE(check(items, false).Rows.empty());
}

// Force skips the checksum comparison only; a package on the server is still required.
TEST_F(UpdateCheckTest, ForcedModuleWithoutPackageIsNotOffered) {
    publish("[CRC]\r\nBil=5\r\n");
    record("[CRC]\r\nBil=5\r\n");
    items = {{u"Bil"_s, 0, 0, true}};
    EXPECT_TRUE(check(items, true).Rows.empty());
}

TEST_F(UpdateCheckTest, InstalledProgramsAreSelected) {
    publish("[CRC]\r\nHbr=2\r\nBil=2\r\nIsl=2\r\nPer=2\r\nBYo=2\r\nBriSQL=2\r\nXyz=2\r\n");
    record("[CRC]\r\nHbr=1\r\nBil=1\r\nIsl=1\r\nPer=1\r\nBYo=1\r\nBriSQL=1\r\nXyz=1\r\n");
    for (const char* code : {"Hbr", "Bil", "Isl", "Per", "BYo", "BriSQL", "Xyz"})
        server.write(std::string("UpDates/Zent") + code + ".ZIP", "z");
    // The program code is the last word of a line, whatever blanks pad it, and the empty line is
    // skipped. ISM stands for module Isl and KRM for Per; Xyz has no mapping and is taken as it
    // is.
    programDat("İşletme Defteri        ISM\r\nPersonel Ücret Bordrosu KRM  \r\nKendi programı Xyz\r\n\r\n");
    const auto result = check();
    ASSERT_EQ(result.Rows.size(), 7u);
    std::map<QString, bool> selected;
    for (const auto& row : result.Rows)
        selected[row.AppName] = row.Selected;
    // Hbr and BriSQL are ticked without a line in the program list, while Bil and BYo, also
    // without one, are not.
    EXPECT_TRUE(selected[u"Hbr"_s]);
    EXPECT_FALSE(selected[u"Bil"_s]);
    EXPECT_TRUE(selected[u"Isl"_s]);
    EXPECT_TRUE(selected[u"Per"_s]);
    EXPECT_FALSE(selected[u"BYo"_s]);
    EXPECT_TRUE(selected[u"BriSQL"_s]);
    EXPECT_TRUE(selected[u"Xyz"_s]);
    // A module the program does not know is still offered, but with no description and no target
    // folder. Rows keep the order of the lists, so Xyz is row 6 and BriSQL row 5.
    EXPECT_TRUE(result.Rows[6].AppDescription.isEmpty());
    EXPECT_TRUE(result.Rows[6].AppTarget.isEmpty());
    EXPECT_EQ(result.Rows[5].AppTarget, setup.BriSQLFolder);
}

TEST_F(UpdateCheckTest, NoUpdatesFolderNoListOrNoServerOffersNothing) {
    fs::remove_all(server.path() / "UpDates");
    record("[CRC]\r\nHbr=1\r\n");
    EXPECT_FALSE(check().Fetched);

    fs::create_directories(server.path() / "UpDates");
    server.write("UpDates/ZentHbr.ZIP", "z");
    EXPECT_FALSE(check().Fetched);

    publish("[CRC]\r\nHbr=2\r\n");
    // The list and a changed package are in place by now, so only the lost connection can explain
    // the empty result.
    ftpServer->stop();
    const auto result = check();
    EXPECT_FALSE(result.Fetched);
    EXPECT_TRUE(result.Rows.empty());
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\n");
}

TEST_F(UpdateCheckTest, ListingsListsAndNotesPastTheirBoundsAreReported) {
    publish("[CRC]\r\nHbr=2\r\n");
    record("[CRC]\r\nHbr=1\r\n");
    server.write("UpDates/ZentHbr.ZIP", "z");
    // 3002 bytes with the line end: over the 2000 set below, yet within the default limits, which
    // the last part of the test relies on.
    server.write("UpDates/00000002.Txt", std::string(3000, 'n') + "\r\n");
    using Problems = std::vector<std::pair<UpdateRefusal, QString>>;
    auto problems = [](const UpdateCheckResult& result) {
        Problems list;
        for (const auto& problem : result.Problems)
            list.emplace_back(problem.Reason, problem.Name);
        return list;
    };

    // Notes too long: the module is still offered, without them.
    setup.Limits.NotesBytes = 2000;
    auto result = check();
    ASSERT_EQ(result.Rows.size(), 1u);
    EXPECT_TRUE(result.Descriptions.empty());
    EXPECT_EQ(problems(result), (Problems{{UpdateRefusal::FileTooLarge, u"00000002.Txt"_s}}));
    EXPECT_TRUE(fs::is_empty(setup.WorkFolder));

    // The list too long: nothing is offered or kept.
    fs::remove(setup.crcNewFile()); // as the window does when it closes
    // The published list has 14 bytes, 7 for each of its two lines.
    setup.Limits.ListBytes = 10;
    result = check();
    EXPECT_FALSE(result.Fetched);
    EXPECT_TRUE(result.Rows.empty());
    // An assertion that stops the test, because Problems[0] is read below.
    ASSERT_EQ(problems(result), (Problems{{UpdateRefusal::FileTooLarge, u"CRC.Ini"_s}}));
    EXPECT_FALSE(fs::exists(setup.crcNewFile()));
    EXPECT_EQ(app("Telvaran.CRC"), "[CRC]\r\nHbr=1\r\n");
    EXPECT_EQ(UpdateProblemText(result.Problems[0]),
              u"Güncelleme sunucusundaki dosya izin verilen boyutu aşıyor, alınmadı: CRC.Ini"_s);

    // A listing too long.
    setup.Limits.ListingBytes = 100;
    // ListBytes is still 10, but only the listing is reported: the check gives up there before it
    // asks for the list. The name is empty since no single file is at fault.
    result = check();
    EXPECT_FALSE(result.Fetched);
    EXPECT_EQ(problems(result), (Problems{{UpdateRefusal::ListingTooLarge, QString()}}));

    // Within the bounds, nothing is reported.
    setup.Limits = UpdateLimits();
    result = check();
    EXPECT_EQ(result.Rows.size(), 1u);
    EXPECT_EQ(result.Descriptions.size(), 1u);
    EXPECT_TRUE(result.Problems.empty());
}

TEST_F(UpdateCheckTest, SizesComeFromSizeWhenTheServerLacksMlsd) {
    // Replaces the fixture's server with one that has MLSD turned off, so the 77 bytes have to
    // come from a SIZE request for the package.
    ftpServer = std::make_unique<test::FtpTestServer>(server.path().string(), "tester", "secret", false);
    ASSERT_TRUE(ftpServer->running());
    publish("[CRC]\r\nHbr=2\r\n");
    record("[CRC]\r\nHbr=1\r\n");
    server.write("UpDates/ZentHbr.ZIP", std::string(77, 'z'));
    const auto result = check();
    ASSERT_EQ(result.Rows.size(), 1u);
    EXPECT_EQ(result.Rows[0].AppSize, 77);
}

TEST(UpdateNames, NoteFilesChecksumsAndProgramCodes) {
    struct Case {
        int64_t crc;
        const char* note;
    };
    // The name is the checksum's 32-bit two's complement pattern in eight upper-case hex digits,
    // padded with zeros: 255 gives 000000FF and -1 gives FFFFFFFF.
    for (const Case& c : {Case{0, "00000000.Txt"}, Case{255, "000000FF.Txt"}, Case{-1, "FFFFFFFF.Txt"},
                          Case{-2147483648LL, "80000000.Txt"}, Case{2147483647, "7FFFFFFF.Txt"}})
        EXPECT_EQ(NoteFileName(c.crc), QString::fromUtf8(c.note)) << c.crc;

    struct Parse {
        const char* text;
        int64_t value;
    };
    // Values end up as signed 32-bit numbers, so 4294967295 wraps to -1. Text that is no number
    // gives 0, the same value a missing module gets.
    for (const Parse& p : {Parse{" 12 ", 12}, Parse{"-7", -7}, Parse{"-2147483648", -2147483648LL},
                           Parse{"4294967295", -1}, Parse{"abc", 0}, Parse{"", 0}})
        EXPECT_EQ(ParseChecksum(p.text), p.value) << p.text;

    struct Code {
        const char* program;
        const char* module;
    };
    // Several program codes can lead to one module: PUB, BRD and KRM all give Per. Others change
    // only their case, as BYO to BYo, and BRI stays apart from BriSQL.
    for (const Code& c :
         {Code{"BIL", "Bil"}, Code{"ISM", "Isl"}, Code{"PUB", "Per"}, Code{"BRD", "Per"}, Code{"KRM", "Per"},
          Code{"SAB", "Sab"}, Code{"BYO", "BYo"}, Code{"BRI", "Bri"}, Code{"Hbr", "Hbr"}})
        EXPECT_EQ(ModuleOfProgramCode(QString::fromUtf8(c.program)), QString::fromUtf8(c.module))
            << c.program;
    EXPECT_EQ(PackageName(u"Hbr"_s), u"ZentHbr.ZIP"_s);
}

} // namespace
} // namespace telvaran
