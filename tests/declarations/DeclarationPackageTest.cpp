// Packages for upload: move and update, nothing lost on failure, the multi-declaration package with
// unticked declarations left behind, the kept package offered again (and refused when it would write
// outside the folder), the clean-up after an upload and the preparation program's copy.
#include "declarations/DeclarationPackage.h"

#include "core/Identity.h"
#include "core/Overrides.h"
#include "declarations/DeclarationDialogs.h"
#include "platform/DriveMap.h"
#include "platform/IniFile.h"

#include "DeclarationXml.h"
#include "ZipEntries.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

QString q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

using test::entriesOf;

// A package written by another tool: name -> content, plus an optional link entry.
void writeZip(const fs::path& zipFile, const std::map<std::string, std::string>& entries,
              const std::string& linkName = {}) {
    // The ASSERT macros below leave only this helper when they fail; the calling test is marked as
    // failed but carries on.
    int code = 0;
    // ZIP_TRUNCATE discards an existing archive, which lets a test write the same package name
    // again with other entries.
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it only in
        // zip_close, so entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, 0);
        // ZIP keeps the Unix mode in the upper 16 bits of the external attributes. With S_IFLNK
        // set there, the entry's content is read as the link's target.
        if (name == linkName)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Every test gets an empty package folder EByn inside its own temporary folder, which leaves room
// beside it to look for files written outside.
class PackageFolderTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder()); }
    fs::path folder() const { return fDir / "EByn"; }
    QString qfolder() const { return q(folder()); }
    // Directory order is unspecified, so the names are sorted to compare with a fixed list. The
    // order is by byte: digits, then capitals, then small letters, as in 2.xml,
    // EBeyannamePaketi.ZIP, a.xml. Subfolders are not entered.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    test::TempDir fDir;
};

TEST_F(PackageFolderTest, ZipMovesFilesOnlyOnceTheyAreInThePackage) {
    fDir.write("EByn/a.xml", "A");
    fDir.write("EByn/b.xml", "B");
    const TZipMoveResult result =
        ZipMoveUpdate(q(folder() / "p.ZIP"), {q(folder() / "a.xml"), q(folder() / "b.xml")});
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    // The sources are gone once the package holds them, and the entries checked next carry bare
    // file names without the folder.
    EXPECT_EQ(files(), std::vector<std::string>{"p.ZIP"});
    EXPECT_EQ(entriesOf(folder() / "p.ZIP"), (std::map<std::string, std::string>{{"a.xml", "A"}, {"b.xml", "B"}}));
}

TEST_F(PackageFolderTest, UpdateReplacesOnlyByNewerFiles) {
    fDir.write("EByn/a.xml", "old A");
    fDir.write("EByn/b.xml", "B");
    ASSERT_TRUE(ZipMoveUpdate(q(folder() / "p.ZIP"), {q(folder() / "a.xml"), q(folder() / "b.xml")}).Ok);

    fDir.write("EByn/a.xml", "new A");
    // An explicit hour ahead makes the file clearly newer than its entry; ZIP's basic time field
    // counts in two-second steps, so a file rewritten at once could look equally old.
    fs::last_write_time(folder() / "a.xml", fs::file_time_type::clock::now() + std::chrono::hours(1));
    fDir.write("EByn/b.xml", "stale B");
    // 400 days back makes this copy older than the entry, so the package keeps "B".
    fs::last_write_time(folder() / "b.xml", fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    ASSERT_TRUE(ZipMoveUpdate(q(folder() / "p.ZIP"), {q(folder() / "a.xml"), q(folder() / "b.xml")}).Ok);
    EXPECT_EQ(entriesOf(folder() / "p.ZIP"),
              (std::map<std::string, std::string>{{"a.xml", "new A"}, {"b.xml", "B"}}));
    // The stale b.xml leaves the folder too, although its content was not taken into the package.
    EXPECT_EQ(files(), std::vector<std::string>{"p.ZIP"});
}

TEST_F(PackageFolderTest, AFailedZipLosesNothing) {
    fDir.write("EByn/a.xml", "A");
    fDir.write("EByn/p.ZIP", "not a zip archive at all, and it must stay as it is");
    // The package cannot be opened: nothing moves.
    EXPECT_FALSE(ZipMoveUpdate(q(folder() / "p.ZIP"), {q(folder() / "a.xml")}).Ok);
    EXPECT_EQ(fDir.read("EByn/a.xml"), "A");
    EXPECT_EQ(fDir.read("EByn/p.ZIP"), "not a zip archive at all, and it must stay as it is");

    // A file that vanished: the others stay and no package appears.
    EXPECT_FALSE(ZipMoveUpdate(q(folder() / "q.ZIP"), {q(folder() / "a.xml"), q(folder() / "gone.xml")}).Ok);
    // a.xml comes before the missing file in the list, so moving files one at a time would already
    // have removed it.
    EXPECT_EQ(fDir.read("EByn/a.xml"), "A");
    EXPECT_FALSE(fs::exists(folder() / "q.ZIP"));

    // The package cannot be written (its folder is read-only): the file stays.
    if (geteuid() != 0) {
        fs::create_directories(fDir / "ro");
        fDir.write("ro/c.xml", "C");
        // Read and enter without write: c.xml can be opened, but nothing can be created or deleted
        // in the folder. Root ignores these bits, hence the check on the user above.
        fs::permissions(fDir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(ZipMoveUpdate(q(fDir / "ro" / "r.ZIP"), {q(fDir / "ro" / "c.xml")}).Ok);
        // Write permission has to come back, as the folder's contents cannot be deleted without
        // it.
        fs::permissions(fDir / "ro", fs::perms::owner_all);
        EXPECT_EQ(fDir.read("ro/c.xml"), "C");
    }
}

TEST_F(PackageFolderTest, MultiPackageTakesTheTickedAndLeavesTheRest) {
    fDir.write("EByn/1.xml", "one");
    fDir.write("EByn/2.xml", "two");
    fDir.write("EByn/3.xml", "three");
    TSelectFiles list = BuildFileList(qfolder());
    ASSERT_EQ(list.size(), 3);
    // The list follows the file names here, so index 1 is 2.xml, the one that must stay in the
    // folder.
    list[1].Checked = false;
    const TPreparedPackage package = PrepareMultiPackage(qfolder(), list);
    ASSERT_TRUE(package.Step.Ok) << package.Step.Error.toStdString();
    EXPECT_EQ(package.Package, q(folder() / "EBeyannamePaketi.ZIP"));
    EXPECT_EQ(files(), (std::vector<std::string>{"2.xml", "EBeyannamePaketi.ZIP"}));

    // After a multi-declaration upload the package is kept under a trailing underscore. That is
    // the name BuildFileList looks for later, whereas the single upload further down deletes its
    // package.
    CleanUpAfterUpload(3, package);
    EXPECT_EQ(files(), (std::vector<std::string>{"2.xml", "EBeyannamePaketi_.ZIP"}));
    EXPECT_EQ(entriesOf(folder() / "EBeyannamePaketi_.ZIP"),
              (std::map<std::string, std::string>{{"1.xml", "one"}, {"3.xml", "three"}}));
}

TEST_F(PackageFolderTest, TheKeptPackageIsOfferedAgainWhenNoDeclarationWaits) {
    writeZip(folder() / "EBeyannamePaketi_.ZIP", {{"a.xml", "A"}, {"b.XML", "B"}});
    // A file that is not XML does not count as a waiting declaration, so the kept package is still
    // opened.
    fDir.write("EByn/notlar.txt", "x");
    QString error;
    const TSelectFiles list = BuildFileList(qfolder(), &error);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Caption, u"a.xml");
    EXPECT_EQ(list[1].Caption, u"b.XML");
    EXPECT_TRUE(list[0].Checked && list[1].Checked);
    // Unpacking consumes the kept package: its entries lie in the folder and the ZIP is gone. The
    // extension is matched in any case, as b.XML shows.
    EXPECT_EQ(files(), (std::vector<std::string>{"a.xml", "b.XML", "notlar.txt"}));
    EXPECT_EQ(fDir.read("EByn/b.XML"), "B");

    // Declarations waiting: the kept package stays where it is.
    writeZip(folder() / "EBeyannamePaketi_.ZIP", {{"c.xml", "C"}});
    // Still the two files unpacked above; c.xml stays inside the package because declarations are
    // already waiting.
    EXPECT_EQ(BuildFileList(qfolder()).size(), 2);
    EXPECT_TRUE(fs::exists(folder() / "EBeyannamePaketi_.ZIP"));
}

// An entry must be a plain file name: a parent step with either slash, an absolute path, a
// subfolder and a link are each refused, and one such entry rejects the whole package.
TEST_F(PackageFolderTest, AKeptPackageThatReachesOutWritesNothing) {
    const struct {
        std::map<std::string, std::string> entries;
        std::string link;
    } cases[] = {
        {{{"a.xml", "A"}, {"../kacak.xml", "X"}}, {}},
        {{{"a.xml", "A"}, {"/tmp/kacak.xml", "X"}}, {}},
        {{{"a.xml", "A"}, {"alt/kacak.xml", "X"}}, {}},
        {{{"a.xml", "A"}, {"..\\kacak.xml", "X"}}, {}},
        {{{"a.xml", "A"}, {"baglanti.xml", "/etc/passwd"}}, "baglanti.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::prev(c.entries.end())->first);
        // The refused package of the round before is still in the folder and is overwritten here.
        writeZip(folder() / "EBeyannamePaketi_.ZIP", c.entries, c.link);
        QString error;
        EXPECT_TRUE(BuildFileList(qfolder(), &error).isEmpty());
        EXPECT_EQ(error, u"E-Beyanname paketi açılamadı (" + q(folder() / "EBeyannamePaketi_.ZIP") + u") !");
        // The harmless a.xml must not appear either. Entries are added in name order, so before
        // alt/kacak.xml and baglanti.xml it comes first, and unpacking while checking would have
        // left it behind.
        EXPECT_EQ(files(), std::vector<std::string>{"EBeyannamePaketi_.ZIP"});
        // This is where ../kacak.xml would land when resolved from EByn.
        EXPECT_FALSE(fs::exists(fDir / "kacak.xml"));
    }
}

class DeclarationFileTest : public PackageFolderTest {
protected:
    // Writes the declaration with default fields outside the package folder, under a name unlike
    // the one built from its content, so copies and source are easy to tell apart.
    QString declaration() {
        test::DeclarationXml xml;
        return q(fDir.write("kaynak/beyan.xml", xml.bytes()));
    }
    // Follows from the defaults of DeclarationXml: aylik for 10/2018 gives 01102018-31102018.
    // Changing a default there means changing this too.
    static constexpr char kName[] = "034252_1234567890_KDV1_42_01102018-31102018";
};

TEST_F(DeclarationFileTest, SingleUploadPackagesTheCopyAndCleansUp) {
    fs::create_directories(fDir / "kaynak");
    const QString source = declaration();
    TOpenGIBRec rec;
    const TPreparedPackage package = PrepareSinglePackage(1, source, qfolder(), rec);
    ASSERT_TRUE(package.Step.Ok) << package.Step.Error.toStdString();
    // The record keeps the full path of the copy, even though that file has already moved into the
    // package.
    EXPECT_EQ(rec.XMLFileName, q(folder() / (std::string(kName) + ".xml")));
    EXPECT_EQ(package.Package, q(folder() / (std::string(kName) + ".ZIP")));
    EXPECT_EQ(files(), std::vector<std::string>{std::string(kName) + ".ZIP"});
    EXPECT_EQ(entriesOf(folder() / (std::string(kName) + ".ZIP")).count(std::string(kName) + ".xml"), 1u);
    // Only the copy is moved into the package; the user's own file stays.
    EXPECT_TRUE(QFileInfo::exists(source));
    // With kind 1 the package is deleted after the upload, not kept under another name.
    CleanUpAfterUpload(1, package);
    EXPECT_TRUE(files().empty());
}

TEST_F(DeclarationFileTest, PutIntoThePackageFolderReplacingAnEarlierCopy) {
    fs::create_directories(fDir / "kaynak");
    const QString source = declaration();
    fDir.write(std::string("EByn/") + kName + ".xml", "eski");
    // The earlier copy is read-only, so simply opening it for writing would fail for an ordinary
    // user; it still has to be replaced.
    fs::permissions(folder() / (std::string(kName) + ".xml"), fs::perms::owner_read);
    TOpenGIBRec rec;
    const TPreparedPackage package = PrepareSinglePackage(2, source, qfolder(), rec);
    ASSERT_TRUE(package.Step.Ok);
    // Kind 2 stops at the copy: the XML lies in the folder and no package is made.
    EXPECT_EQ(files(), std::vector<std::string>{std::string(kName) + ".xml"});
    EXPECT_EQ(fDir.read(std::string("EByn/") + kName + ".xml"), test::DeclarationXml().bytes());
}

TEST_F(DeclarationFileTest, ErrorsNameTheirCause) {
    TOpenGIBRec rec;
    const QString missing = q(fDir / "yok.xml");
    EXPECT_EQ(PrepareSinglePackage(2, missing, qfolder(), rec).Step.Error, u"Dosya bulunamadı (" + missing + u") !");
    fs::create_directories(fDir / "kaynak");
    fDir.write("dosya", "x");
    // A path below a regular file can never become a folder, so the creation fails whatever rights
    // the user has.
    const QString blocked = q(fDir / "dosya" / "EByn");
    EXPECT_EQ(PrepareSinglePackage(2, declaration(), blocked, rec).Step.Error,
              u"Dizin oluşturulamadı (" + blocked + u") !");
}

TEST_F(DeclarationFileTest, PreparationProgramCopy) {
    fs::create_directories(fDir / "kaynak");
    TOpenGIBRec rec;
    ASSERT_TRUE(PrepareBdpRecord(declaration(), rec).Ok);
    EXPECT_EQ(rec.TaxNo, u"1234567890");
    // Here the record holds the bare file name, while PrepareSinglePackage stores a full path.
    // CopyToBdpFolder joins it to the target folder.
    EXPECT_EQ(rec.XMLFileName, QString::fromLatin1(kName) + u".xml");
    EXPECT_EQ(rec.SrcFileName, q(fDir / "kaynak" / "beyan.xml"));

    // Nothing has been created under D yet, so the copy has to make the whole path down to the tax
    // number's folder.
    const QString drive = q(fDir / "D");
    TBdpCopyResult copy = CopyToBdpFolder(drive, rec, false);
    ASSERT_TRUE(copy.Ok) << copy.Error.toStdString();
    EXPECT_EQ(copy.Target, q(fDir / "D/EByn/Beyannameler/1234567890" / (std::string(kName) + ".xml")));
    // The last argument puts an underscore before the extension, so this copy lands beside the
    // first one.
    copy = CopyToBdpFolder(drive, rec, true);
    ASSERT_TRUE(copy.Ok);
    EXPECT_EQ(copy.Target, q(fDir / "D/EByn/Beyannameler/1234567890" / (std::string(kName) + "_.xml")));
    EXPECT_EQ(fDir.read("D/EByn/Beyannameler/1234567890/" + std::string(kName) + "_.xml"),
              test::DeclarationXml().bytes());

    // The tax number becomes a folder name; ".." would lead from Beyannameler up into EByn, so the
    // copy is refused.
    rec.TaxNo = QStringLiteral("..");
    EXPECT_FALSE(CopyToBdpFolder(drive, rec, false).Ok);
}

// The preparation program's drives are the mapped ones with "EByn" at their root; the answer's
// drive and check box are kept in the terminal's settings.
TEST_F(DeclarationFileTest, SendToThePreparationProgram) {
    for (const char* folder : {"C/Zent", "D/EByn", "E", "kaynak"})
        fs::create_directories(fDir / folder);
    fDir.write("F", "a file, not a drive folder");
    DriveMap map;
    map.set('C', (fDir / "C").string());
    map.set('D', (fDir / "D").string());
    map.set('E', (fDir / "E").string());
    DriveMap::setActive(map);
    // The terminal number becomes the extension of the settings file, Telvaran.001, which is read
    // back below.
    Overrides::setTerminalNo(QStringLiteral("001"));
    IdentityContext context;
    context.programFile = QStringLiteral("C:\\Zent\\Telvaran");
    const Identity identity(context);
    // C and E are mapped as well but have no EByn at their root, so only D is offered.
    EXPECT_EQ(BdpDrives(), QStringList{QStringLiteral("D:\\")});

    TOpenGIBRec rec;
    ASSERT_TRUE(PrepareBdpRecord(declaration(), rec).Ok);
    std::vector<TAskBDPRequest> asked;
    TAskBDPAnswer answer{QStringLiteral("D:\\"), true};
    DeclarationDialogs().AskBDP = [&](const TAskBDPRequest& request) {
        asked.push_back(request);
        return answer;
    };
    SendToBdp(identity, rec);
    const std::string copy = "D/EByn/Beyannameler/1234567890/" + std::string(kName) + "_.xml";
    EXPECT_EQ(fDir.read(copy), test::DeclarationXml().bytes());
    const IniFile settings((fDir / "C/Zent/Telvaran.001").string());
    EXPECT_EQ(settings.readString("Settings", "DefaultBDPDrive"), "D:\\");
    EXPECT_EQ(settings.readString("Settings", "UseUnderScore"), "1");

    // Cancelled: the check box still counts, nothing is copied.
    fs::remove(fDir / copy);
    // An empty drive is what a cancelled dialog returns.
    answer = {QString(), false};
    SendToBdp(identity, rec);
    ASSERT_EQ(asked.size(), 2u);
    // The second request is filled from the settings the first answer saved, both the drive and
    // the check box.
    EXPECT_EQ(asked[1].Selected, u"D:\\");
    EXPECT_TRUE(asked[1].UnderScore);
    EXPECT_FALSE(fs::exists(fDir / copy));
    EXPECT_EQ(IniFile((fDir / "C/Zent/Telvaran.001").string()).readString("Settings", "UseUnderScore"), "0");

    // The dialog hook refers to this test's local variables and the three settings are global, so
    // they are reset before another test can use them.
    DeclarationDialogs() = TDeclarationDialogs();
    Overrides::setTerminalNo({});
    DriveMap::setActive(DriveMap());
}

} // namespace
} // namespace telvaran
