/*
 * Exercises ArchiveFolder, and the name checks StoredExtension and SafeEntryName, on real files in
 * a temporary directory. The tests build a source tree with fixed modification times, archive it,
 * then reopen the result through libzip and compare names, contents, methods and times. Times
 * matter more than contents, because a file is archived again when it is newer on disk and not
 * when its bytes differ. The failure tests start from a finished archive and use the progress and
 * cancelled callbacks as hooks to stop the run or change the source in the middle of it, then
 * check what became of the earlier archive.
 */
#include "core/FolderArchiver.h"

#include "support/TempDir.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

using namespace telvaran;
using telvaran::test::readFileBytes;
using telvaran::test::TempDir;
namespace fs = std::filesystem;

namespace {

// An odd second: the DOS time cannot hold it.
constexpr time_t T0 = 1700000001;

// One archive entry as libzip reports it. The two time records are kept apart, since an entry may
// hold the coarse one alone or both with different values.
struct ArchivedEntry {
    std::string data;
    // From zip_stat. The archive keeps even seconds here, so a file dated 1700000001 comes back as
    // 1700000000.
    time_t dosTime = 0;
    std::optional<time_t> exactTime; // from the extended-timestamp field
    int utFields = 0;                // how many such fields the central header holds
    zip_uint16_t method = 0;
    // File type and permission bits together; stays 0 when the attributes were not written as Unix
    // ones.
    zip_uint32_t unixMode = 0; // from the external attributes
};

using ArchiveContents = std::map<std::string, ArchivedEntry>;

// Loads the whole archive into memory and closes it, so a test can run the archiver again while it
// still holds the contents. An archive that does not open is recorded as a test failure and gives
// an empty map, on which a later at() throws.
ArchiveContents readArchive(const fs::path& file) {
    ArchiveContents contents;
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!za) {
        // ADD_FAILURE, because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        ADD_FAILURE() << "cannot open " << file << " (" << error << ")";
        return contents;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        ArchivedEntry entry;
        entry.dosTime = st.mtime;
        entry.method = st.comp_method;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // The upper 16 bits hold a Unix mode just when the entry says it was made on Unix; for
        // other systems they mean something else, so unixMode is left at 0.
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX)
            entry.unixMode = attributes >> 16;
        // The getter below returns the first field alone. A stale field left beside a new one is
        // seen through this count.
        entry.utFields = zip_file_extra_fields_count_by_id(za, zip_uint64_t(i), 0x5455, ZIP_FL_CENTRAL);
        zip_uint16_t length = 0;
        const zip_uint8_t* ut =
            zip_file_extra_field_get_by_id(za, zip_uint64_t(i), 0x5455, 0, &length, ZIP_FL_CENTRAL);
        // Byte 0 holds flags and bytes 1 to 4 the modification time, lowest byte first, hence the
        // minimum of 5. Each byte is widened to unsigned before the shift, so that a high top byte
        // does not run into the sign of an int; the cast to a signed 32-bit value then keeps times
        // before 1970 negative.
        if (ut && length >= 5)
            entry.exactTime = time_t(std::int32_t(std::uint32_t(ut[1]) | std::uint32_t(ut[2]) << 8 |
                                                  std::uint32_t(ut[3]) << 16 | std::uint32_t(ut[4]) << 24));
        // An entry that cannot be opened keeps empty data, which shows up when the test compares
        // contents.
        if (zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0)) {
            entry.data.resize(st.size);
            EXPECT_EQ(zip_fread(f, entry.data.data(), st.size), zip_int64_t(st.size)) << st.name;
            zip_fclose(f);
        }
        contents[st.name] = entry;
    }
    // Nothing was changed, so the handle is dropped without zip_close, which is the call that
    // writes.
    zip_discard(za);
    return contents;
}

// Names come out in the map's byte order, whatever their order in the archive: digits, capitals,
// small letters, then letters such as "Ş", whose UTF-8 starts above 0x7F. Expected lists have to
// be written in that order.
std::vector<std::string> names(const ArchiveContents& contents) {
    std::vector<std::string> result;
    for (const auto& [name, entry] : contents)
        result.push_back(name);
    return result;
}

// Does not follow links, so a link in the tree gets a time of its own and its target keeps the old
// one. A failed ASSERT leaves this helper but not the calling test.
void setMTime(const fs::path& file, time_t time) {
    const timespec times[2] = {{time, 0}, {time, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// A source tree and an archive path beside it.
class FolderArchiverTest : public ::testing::Test {
protected:
    // The time is set after the write, since writing stamps the file with the current time.
    // Putting the same name again stands for an edit, and the time given decides whether it looks
    // newer or older than the archived copy.
    fs::path put(const std::string& name, const std::string& bytes, time_t time = T0) {
        const fs::path file = fDir.write("src/" + name, bytes);
        setMTime(file, time);
        return file;
    }
    // Calling this again updates the archive that the earlier call left, which is how the tests
    // get a second and third run.
    FolderArchiveResult run(const FolderArchiveOptions& options = {}) {
        return ArchiveFolder(QString::fromStdString(archive().string()),
                             QString::fromStdString(source().string()), options);
    }
    fs::path source() const { return fDir / "src"; }
    // The folder "out" starts empty, so a test can list it to find stray files.
    fs::path archive() const { return fDir / "out" / "2024.03.Zent.ZIP"; }

    // Makes the archive's folder but no archive: the first run of a test creates it from nothing.
    void SetUp() override {
        fs::create_directories(source());
        fs::create_directories(archive().parent_path());
    }

    TempDir fDir;
};

// Each folder has an entry of its own ending in "/", the empty one included, and no name begins
// with "src". The added count covers the 3 files and leaves out the 4 folder entries.
TEST_F(FolderArchiverTest, KeepsFolderNamesRelativeToTheSourceWithExactTimes) {
    put("Muhasebe.dat", "kayit");
    put("2024/Ocak/fis.txt", "fis 1");
    put("Şirket Bilgileri/ünvan.txt", "Örnek Ltd. Şti.");
    fs::create_directories(source() / "Boş");
    // Differs from the 0755 that a common umask of 022 gives a new folder, so finding 0750 in the
    // archive shows that the mode was read from disk.
    fs::permissions(source() / "Boş", fs::perms(0750));

    const FolderArchiveResult result = run();
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.added, 3);
    EXPECT_TRUE(result.skipped.isEmpty());

    const ArchiveContents contents = readArchive(archive());
    EXPECT_EQ(names(contents),
              (std::vector<std::string>{"2024/", "2024/Ocak/", "2024/Ocak/fis.txt", "Boş/", "Muhasebe.dat",
                                        "Şirket Bilgileri/", "Şirket Bilgileri/ünvan.txt"}));
    EXPECT_EQ(contents.at("Şirket Bilgileri/ünvan.txt").data, "Örnek Ltd. Şti.");
    EXPECT_EQ(contents.at("2024/Ocak/fis.txt").data, "fis 1");
    EXPECT_EQ(contents.at("Boş/").unixMode, 0750u | S_IFDIR);
    for (const std::string file : {"Muhasebe.dat", "2024/Ocak/fis.txt"}) {
        EXPECT_EQ(contents.at(file).exactTime, T0) << file;
        EXPECT_EQ(contents.at(file).dosTime, T0 - 1) << file << ": the DOS time floors to even seconds";
    }
}

// The last extension of the file's own name decides, in either case: "yedek.tar.Gz" is stored
// because of "Gz", while "resim.jpg.bak" is deflated. "jpg" has no dot, so it has no extension,
// and in "klasor.zip/icerik" the extension belongs to the folder and does not count.
TEST_F(FolderArchiverTest, PackedTypesAreStoredAndTheRestDeflated) {
    const struct {
        const char* name;
        zip_uint16_t method;
    } cases[] = {
        {"foto.JPG", ZIP_CM_STORE},      {"arsiv.zip", ZIP_CM_STORE},
        {"paket.7z", ZIP_CM_STORE},      {"yedek.tar.Gz", ZIP_CM_STORE},
        {"eski.Z", ZIP_CM_STORE},        {"kur.exe", ZIP_CM_STORE},
        {"Alt/video.avi", ZIP_CM_STORE}, {"fatura.txt", ZIP_CM_DEFLATE},
        {"beyan.xml", ZIP_CM_DEFLATE},   {"uzantisiz", ZIP_CM_DEFLATE},
        {"jpg", ZIP_CM_DEFLATE},         {"resim.jpg.bak", ZIP_CM_DEFLATE},
        {"x.zipx", ZIP_CM_DEFLATE},      {"klasor.zip/icerik", ZIP_CM_DEFLATE},
    };
    // Equal bytes shrink a great deal under deflate, so a stored entry here comes from the rule on
    // names and not from data that would not get smaller.
    const std::string compressible(20000, 'a');
    for (const auto& c : cases)
        put(c.name, compressible);

    ASSERT_TRUE(run().ok);
    const ArchiveContents contents = readArchive(archive());
    for (const auto& c : cases) {
        // Stops before at(), which would throw on a missing name and hide which case failed.
        ASSERT_TRUE(contents.count(c.name)) << c.name;
        EXPECT_EQ(contents.at(c.name).method, c.method) << c.name;
        EXPECT_EQ(contents.at(c.name).data, compressible) << c.name;
    }
}

TEST(StoredExtension, EveryPackedTypeInAnyCase) {
    for (const char* ext :
         {"gif", "png", "z",    "zip", "zoo", "arc", "lzh",  "arj", "taz", "tgz", "lha", "rar", "ace",
          "cab", "gz",  "gzip", "jar", "exe", "jpg", "jpeg", "7z",  "mp3", "wmv", "wma", "dvr", "avi"}) {
        const QString name = QStringLiteral("dosya.") + QString::fromLatin1(ext);
        EXPECT_TRUE(StoredExtension(name)) << ext;
        EXPECT_TRUE(StoredExtension(name.toUpper())) << ext;
    }
    // The near misses: another extension, no dot at all, a packed type that is not last, a dot
    // that belongs to a folder, and an extension of no letters.
    for (const char* name : {"a.txt", "a.dat", "a.pdf", "a.xls", "gif", "a.gif.txt", "a.gif/b", "a."})
        EXPECT_FALSE(StoredExtension(QString::fromLatin1(name))) << name;
}

// Of the four files the second run meets, one is newer, one older, one untouched and one new,
// which gives 1 replaced, 2 unchanged and 1 added. The third run then finds all 4 unchanged.
TEST_F(FolderArchiverTest, SecondRunReplacesOnlyFilesNewerOnDisk) {
    put("a.txt", "a1");
    put("b.txt", "b1", T0 + 2);
    put("c.txt", "c1");
    ASSERT_TRUE(run().ok);

    put("a.txt", "a2", T0 + 10);      // newer: replaced
    put("c.txt", "c2", T0 - 100);     // changed but older: the archived copy stays
    put("Yeni/d.txt", "d1", T0 + 20); // new
    const FolderArchiveResult second = run();
    ASSERT_TRUE(second.ok) << second.message.toStdString();
    // One, although two names appear in the archive: the entry for the folder "Yeni/" is not
    // counted.
    EXPECT_EQ(second.added, 1);
    EXPECT_EQ(second.replaced, 1);
    EXPECT_EQ(second.unchanged, 2);

    const ArchiveContents contents = readArchive(archive());
    EXPECT_EQ(names(contents), (std::vector<std::string>{"Yeni/", "Yeni/d.txt", "a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(contents.at("a.txt").data, "a2");
    EXPECT_EQ(contents.at("a.txt").exactTime, T0 + 10);
    EXPECT_EQ(contents.at("a.txt").utFields, 1) << "the replaced entry's old time field must go";
    EXPECT_EQ(contents.at("b.txt").data, "b1");
    EXPECT_EQ(contents.at("c.txt").data, "c1");
    EXPECT_EQ(contents.at("Yeni/d.txt").data, "d1");

    // Nothing newer: nothing re-added and the archive is not rewritten.
    const std::string before = readFileBytes(archive());
    const FolderArchiveResult third = run();
    ASSERT_TRUE(third.ok);
    EXPECT_EQ(third.added + third.replaced, 0);
    EXPECT_EQ(third.unchanged, 4);
    // Compared inside EXPECT_TRUE, so that a failure does not print two binary archives.
    EXPECT_TRUE(readFileBytes(archive()) == before) << "rewritten";
}

// Entries written by other tools: only the DOS time (2-second steps), or a stale time field.
TEST_F(FolderArchiverTest, ForeignEntriesAreComparedOnTheirStoredTime) {
    // With T0 = 1700000001 and DOS time alone, the archive holds 1700000000. A file at T0 or T0 -
    // 1 has to count as equal to that, while 1700000002 is newer. Where a time field exists it
    // wins: in the last case DOS says 1700000100 and would hide the file's 1700000051, but the
    // field says 1700000001, so the file is replaced.
    const struct {
        const char* label;
        time_t archivedDos;               // what the tool gave libzip; stored floored to even seconds
        std::optional<time_t> archivedUt; // an extended-timestamp field of its own
        time_t onDisk;
        bool replaced;
    } cases[] = {
        {"same odd second, DOS only", T0, std::nullopt, T0, false},
        {"one second later, DOS only", T0, std::nullopt, T0 + 1, true},
        {"one second earlier, DOS only", T0, std::nullopt, T0 - 1, false},
        {"same second as the time field", T0 + 100, T0, T0, false},
        {"newer than the time field, older than DOS", T0 + 100, T0, T0 + 50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // ZIP_CREATE opens an archive that already exists, and adding "f.txt" to the one from the
        // previous case would fail on the duplicate name. Removing a missing file, as in the first
        // case, is no error.
        fs::remove(archive());
        {
            zip_t* za = zip_open(archive().c_str(), ZIP_CREATE, nullptr);
            ASSERT_NE(za, nullptr);
            // libzip reads this buffer no sooner than zip_close, and the last argument 0 leaves it
            // with the caller, so it has to outlive that call. The length 4 leaves out the
            // terminating null.
            static const char old[] = "eski";
            const zip_int64_t i = zip_file_add(za, "f.txt", zip_source_buffer(za, old, 4, 0), 0);
            zip_file_set_mtime(za, zip_uint64_t(i), c.archivedDos, 0);
            if (c.archivedUt) {
                const auto t = std::uint32_t(*c.archivedUt);
                // The layout that readArchive decodes: a flag byte of 1, meaning that a
                // modification time follows, then the time with its lowest byte first.
                const zip_uint8_t field[5] = {1, zip_uint8_t(t), zip_uint8_t(t >> 8), zip_uint8_t(t >> 16),
                                              zip_uint8_t(t >> 24)};
                zip_file_extra_field_set(za, zip_uint64_t(i), 0x5455, ZIP_EXTRA_FIELD_NEW, field, 5,
                                         ZIP_FL_LOCAL | ZIP_FL_CENTRAL);
            }
            // The archive reaches the disk in this call, so it has to come before the run.
            ASSERT_EQ(zip_close(za), 0);
        }
        put("f.txt", "yeni", c.onDisk);

        const FolderArchiveResult result = run();
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.replaced, c.replaced ? 1 : 0);
        const ArchivedEntry entry = readArchive(archive()).at("f.txt");
        EXPECT_EQ(entry.data, c.replaced ? "yeni" : "eski");
        // Had the replaced entry kept its old field, the count would be 2, and a reader taking the
        // first field could still see the old time.
        if (c.replaced) {
            EXPECT_EQ(entry.exactTime, c.onDisk);
            EXPECT_EQ(entry.utFields, 1);
            EXPECT_EQ(run().replaced, 0) << "a replaced entry must not look old on the next run";
        }
    }
}

// Of the six links, "ic_bag.txt" alone is archived, with its target's bytes. Links to outside and
// the broken one are listed as skipped. "ic_klasor" is in neither list: it leads to a folder of
// the same tree, whose file is already archived under "gercek/".
TEST_F(FolderArchiverTest, LinksAreFollowedOnlyToFilesInsideTheTree) {
    put("gercek/veri.txt", "veri");
    const fs::path outside = fDir.write("disari/gizli.txt", "gizli");
    fs::create_symlink("gercek/veri.txt", source() / "ic_bag.txt");
    fs::create_symlink(outside, source() / "dis_bag.txt");
    fs::create_directory_symlink("gercek", source() / "ic_klasor");
    fs::create_directory_symlink(outside.parent_path(), source() / "dis_klasor");
    // Seen from "src" this goes up, into "disari", up and into "disari" again, so it ends at the
    // same outside file without being an absolute path.
    fs::create_symlink("../disari/../disari/gizli.txt", source() / "goreli_dis.txt");
    fs::create_symlink("yok.txt", source() / "kirik.txt");

    const FolderArchiveResult result = run();
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    const ArchiveContents contents = readArchive(archive());
    EXPECT_EQ(names(contents), (std::vector<std::string>{"gercek/", "gercek/veri.txt", "ic_bag.txt"}));
    EXPECT_EQ(contents.at("ic_bag.txt").data, "veri");
    // The check is about which names are listed, not about the order in which the walk met them.
    QStringList skipped = result.skipped;
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("dis_bag.txt"), QStringLiteral("dis_klasor"),
                                    QStringLiteral("goreli_dis.txt"), QStringLiteral("kirik.txt")}));
}

// Both "/" and "\" part a name, whatever the platform, so "a\..\x" is refused. ".." counts just as
// a whole part: "a..b/c..txt" passes. It is refused even where the path would not leave the
// target, as in "a/..". A leading separator, a drive letter with its colon and an empty name are
// refused too.
TEST(SafeEntryName, RejectsNamesThatLeaveTheTarget) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true},     {"a/b/c.txt", true},    {"a..b/c..txt", true}, {"./a.txt", true},
        {"", false},         {"/etc/passwd", false}, {"\\x.txt", false},    {"C:/x.txt", false},
        {"c:x.txt", false},  {"../x.txt", false},    {"a/../../x", false},  {"..\\x.txt", false},
        {"a\\..\\x", false}, {"..", false},          {"a/..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeEntryName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

// Such names do not fail the run: the other files are still archived and the refused ones are
// listed.
TEST_F(FolderArchiverTest, FilesWhoseNamesWouldEscapeAreSkipped) {
    // Legal names here, but "\" is a separator to other systems' extractors.
    put("..\\..\\kotu.txt", "x");
    // On Windows this means a file in the current folder of drive C, so a colon after one letter
    // is enough, without a slash.
    put("C:kotu.txt", "x");
    put("iyi.txt", "iyi");
    const FolderArchiveResult result = run();
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(names(readArchive(archive())), std::vector<std::string>{"iyi.txt"});
    EXPECT_EQ(result.skipped.size(), 2);
}

// Neither kind of locked item fails the run. The closed folder keeps its entry, but its contents
// cannot be listed, so "Ic" is named nowhere; the skipped list gives the folder with a trailing
// "/".
TEST_F(FolderArchiverTest, UnreadableFilesAreSkippedAndListed) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    put("iyi.txt", "iyi");
    fs::permissions(put("Alt/kilitli.txt", "x"), fs::perms::none);
    fs::create_directories(source() / "Kapali/Ic");
    fs::permissions(source() / "Kapali", fs::perms::none);
    const FolderArchiveResult result = run();
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.skipped, (QStringList{QStringLiteral("Alt/kilitli.txt"), QStringLiteral("Kapali/")}));
    EXPECT_EQ(names(readArchive(archive())), (std::vector<std::string>{"Alt/", "Kapali/", "iyi.txt"}));
}

// A failed or cancelled update leaves last run's archive byte for byte, and no temporary file.
class FolderArchiverFailureTest : public FolderArchiverTest {
protected:
    // The first run makes the archive that has to survive. Its bytes are kept before the times
    // move on, and the tests then start from an update that has every file to rewrite.
    void SetUp() override {
        FolderArchiverTest::SetUp();
        std::string block(64 * 1024, 'x');
        for (int i = 0; i < 10; ++i)
            put("dosya" + std::to_string(i) + ".txt", block);
        // Sorts after the other names: the tests that change this file once progress is above 0
        // need it to be still unread by then.
        put("zz_son.txt", block);
        ASSERT_TRUE(run().ok);
        fBefore = readFileBytes(archive());
        // Everything newer, so the update rewrites all.
        for (const auto& entry : fs::directory_iterator(source()))
            setMTime(entry.path(), T0 + 60);
    }
    // Lists the whole folder instead of looking for one temporary name, so a leftover under
    // another name is found as well.
    void expectArchiveUnchanged() {
        EXPECT_TRUE(readFileBytes(archive()) == fBefore) << "archive changed";
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(archive().parent_path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{archive().filename().string()});
    }
    // The reference for expectArchiveUnchanged. A test that changes the archive on purpose has to
    // read it again.
    std::string fBefore;
};

// The answer is true from the first time it is asked, so the run ends at its first check. A
// cancelled run has both ok false and cancelled true, which tells it from a failed one.
TEST_F(FolderArchiverFailureTest, CancelWhileWalking) {
    FolderArchiveOptions options;
    options.cancelled = [] { return true; };
    const FolderArchiveResult result = run(options);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    expectArchiveUnchanged();
}

// The callbacks work as a pair: the first percentage above 0 sets the flag, and from then on the
// run is told to stop, so the cancel falls in the writing. The ASSERT on the flag keeps the test
// from passing on a run that ended sooner.
TEST_F(FolderArchiverFailureTest, CancelWhileWriting) {
    bool writing = false;
    FolderArchiveOptions options;
    options.progress = [&](int percent) { writing |= percent > 0; };
    options.cancelled = [&] { return writing; };
    const FolderArchiveResult result = run(options);
    ASSERT_TRUE(writing);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    expectArchiveUnchanged();
}

TEST_F(FolderArchiverFailureTest, SourceVanishingWhileWriting) {
    FolderArchiveOptions options;
    // Called for each report; removing a file that is already gone does nothing, so no flag is
    // needed.
    options.progress = [&](int percent) {
        if (percent > 0)
            fs::remove(source() / "zz_son.txt");
    };
    const FolderArchiveResult result = run(options);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_FALSE(result.message.isEmpty());
    expectArchiveUnchanged();
}

// Files are read when the archive is written, after the walk checked them; in a folder others can
// write, a name may lead outside the tree by then. Nothing from outside may reach the archive; a file
// merely saved anew in between is archived as it is then.
TEST_F(FolderArchiverFailureTest, FileMadeALinkAfterTheWalkIsNotArchived) {
    TempDir outside;
    const fs::path secret = outside.write("gizli/ic.txt", "gizli anahtar");
    // Missing from the archive that SetUp made, so the update has to add it although its time is
    // just T0.
    put("zz_ust/ic.txt", "kendi verimiz");
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* entry;    // the entry whose file changed
        bool archived;        // the archive succeeds
        const char* expected; // what the entry holds then
    };
    const Case cases[] = {
        {"file made a link to a file outside",
         [&] {
             fs::remove(source() / "zz_son.txt");
             fs::create_symlink(secret, source() / "zz_son.txt");
         },
         "zz_son.txt", false, nullptr},
        {"folder made a link to a folder outside",
         [&] {
             fs::rename(source() / "zz_ust", fDir / "eski_ust");
             // The outside folder has an "ic.txt" too, so the path still leads to an ordinary
             // file. A look at the last part of the path alone would not notice the change.
             fs::create_directory_symlink(secret.parent_path(), source() / "zz_ust");
         },
         "zz_ust/ic.txt", false, nullptr},
        {"file saved anew",
         [&] {
             // Written elsewhere and renamed into place, as many editors save. The name now leads
             // to a different file of another size, yet one inside the tree, so the run has to
             // succeed with the new bytes.
             fDir.write("yeni.tmp", "yeni veri");
             fs::rename(fDir / "yeni.tmp", source() / "zz_son.txt");
         },
         "zz_son.txt", true, "yeni veri"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool changed = false;
        FolderArchiveOptions options;
        options.progress = [&](int percent) {
            // The change is made once, at the first report above 0: renaming the folder a second
            // time would throw, as its name is a link by then.
            if (percent > 0 && !changed) {
                changed = true;
                c.change();
            }
        };
        const FolderArchiveResult result = run(options);
        ASSERT_TRUE(changed);
        EXPECT_EQ(result.ok, c.archived) << result.message.toStdString();
        if (c.archived) {
            EXPECT_EQ(readArchive(archive())[c.entry].data, c.expected);
            fBefore = readFileBytes(archive());
        } else {
            EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.entry))) << result.message.toStdString();
            expectArchiveUnchanged();
        }
        // Nothing may be written through the link either.
        EXPECT_EQ(readFileBytes(secret), "gizli anahtar");
        // Back to a plain tree, everything newer than the archive again.
        fs::remove(source() / "zz_son.txt");
        put("zz_son.txt", std::string(64 * 1024, 'x'), T0 + 120);
        // True after the folder case alone. fs::remove takes away the link and not the folder it
        // leads to, after which the real folder moves back.
        if (fs::is_symlink(source() / "zz_ust")) {
            fs::remove(source() / "zz_ust");
            fs::rename(fDir / "eski_ust", source() / "zz_ust");
        }
        // The pointer difference is the index of the case: T0 + 120 after the first, T0 + 121
        // after the second. Both of those fail, so the archive still holds the times of SetUp and
        // the next run has files to rewrite.
        for (const auto& entry : fs::recursive_directory_iterator(source()))
            setMTime(entry.path(), T0 + 120 + (&c - cases));
    }
}

// A file that is no zip is not treated as a missing archive: the run refuses and leaves it. The
// reference is taken from the damaged bytes.
TEST_F(FolderArchiverFailureTest, DamagedArchiveIsLeftAlone) {
    fDir.write("out/2024.03.Zent.ZIP", "bu bir zip degil");
    fBefore = readFileBytes(archive());
    const FolderArchiveResult result = run();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
    expectArchiveUnchanged();
}

// A missing source is an error and not an empty tree, and no archive is created for it.
TEST_F(FolderArchiverTest, MissingSourceFails) {
    fs::remove_all(source());
    const FolderArchiveResult result = run();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_FALSE(fs::exists(archive()));
}

TEST_F(FolderArchiverTest, ProgressRisesFromZeroToHundred) {
    for (int i = 0; i < 30; ++i)
        put("d" + std::to_string(100 + i) + ".txt", std::string(10000, char('a' + i % 26)));
    std::vector<int> reports;
    FolderArchiveOptions options;
    options.progress = [&](int percent) { reports.push_back(percent); };
    ASSERT_TRUE(run(options).ok);
    // With 0 first, 100 last and each value higher than the one before, three reports mean at
    // least one from the middle of the run.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 100);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_TRUE(std::adjacent_find(reports.begin(), reports.end()) == reports.end()) << "each value once";
}

TEST_F(FolderArchiverTest, ArchiveInsideTheSourceIsNotAddedToItself) {
    put("a.txt", "a");
    fs::create_directories(source() / "Yedek");
    const QString inner = QString::fromStdString((source() / "Yedek" / "2024.03.Zent.ZIP").string());
    // Two rounds, since the archive does not exist before the first one; in the second it lies in
    // the folder being walked. The later time on "a.txt" gives that round something to replace.
    for (int i = 0; i < 2; ++i) {
        setMTime(source() / "a.txt", T0 + 10 * i);
        ASSERT_TRUE(ArchiveFolder(inner, QString::fromStdString(source().string())).ok);
    }
    EXPECT_EQ(names(readArchive(inner.toStdString())), (std::vector<std::string>{"Yedek/", "a.txt"}));
}

// A run killed inside zip_close leaves libzip's temporary file "<archive>.XXXXXX"; the next run on
// that archive removes exactly such files, and none while another run holds the folder.
TEST_F(FolderArchiverTest, TemporaryFilesOfKilledRunsAreRemovedByTheNextRun) {
    put("a.txt", "a");
    const std::string name = archive().filename().string();
    const fs::path out = archive().parent_path();
    // A match is the archive's full name, a dot and six characters, each a small letter or a
    // digit.
    const std::vector<std::string> leftovers = {name + ".a1b2c3", name + ".zzzzzz", name + ".000000"};
    // Each misses the pattern by one thing: a capital, five or seven characters, "-" for the dot,
    // "-" among the six, another archive's name, a letter in front, or a short suffix.
    const std::vector<std::string> kept = {name + ".A1b2c3",  name + ".a1b2c",   name + ".a1b2c3d",
                                           name + "-a1b2c3",  name + ".a1-2c3",  "2024.04.Zent.ZIP.a1b2c3",
                                           "x" + name + ".a1b2c3", name + ".bak"};
    const auto makeAll = [&] {
        for (const std::string& file : leftovers)
            fDir.write("out/" + file, "half an archive");
        for (const std::string& file : kept)
            fDir.write("out/" + file, "someone's file");
        // These two match by name but are a folder and a link, so they have to stay: plain files
        // alone are removed.
        fs::create_directories(out / (name + ".f0f0f0"));
        fs::create_symlink(source() / "a.txt", out / (name + ".l1l1l1"));
    };
    makeAll();

    // Another run works in the folder: its temporary file may be one of these, so all stay.
    {
        const int other = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        // A flock belongs to the open file and not to the process, so this one conflicts with a
        // lock that the run takes through its own descriptor, although both are in one process.
        // The run still succeeds and just leaves the leftovers.
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        ASSERT_TRUE(run().ok);
        ::close(other);
        for (const std::string& file : leftovers)
            EXPECT_TRUE(fs::exists(out / file)) << file;
    }

    // "a.txt" is unchanged since the last run, so the clean-up does not depend on there being
    // something to archive.
    ASSERT_TRUE(run().ok);
    for (const std::string& file : leftovers)
        EXPECT_FALSE(fs::exists(out / file)) << file;
    for (const std::string& file : kept)
        EXPECT_EQ(fDir.read("out/" + file), "someone's file") << file;
    EXPECT_TRUE(fs::is_directory(out / (name + ".f0f0f0")));
    EXPECT_TRUE(fs::is_symlink(out / (name + ".l1l1l1")));
    EXPECT_EQ(readArchive(archive()).at("a.txt").data, "a");
}

} // namespace
