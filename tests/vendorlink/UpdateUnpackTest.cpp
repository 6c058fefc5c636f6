/*
 * Unpacks packages made with MakeZip into temporary folders and judges UnpackPackage by its result
 * and by what then lies on disk. Besides the package and the target it can take a progress
 * callback and limits on bytes and entries. A package refused for its entry names or its size must
 * leave nothing in the target, so those tests look at folder contents as well as at Ok. The test
 * of a file in use runs a real program, because the move aside depends on the file being held.
 */
#include "vendorlink/UpdateUnpack.h"

#include "ZipMaker.h"
#include "platform/Process.h"
#include "support/TempDir.h"
#include "vendorlink/UpdateReplace.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using test::MakeZip;
using test::readFileBytes;
using test::TempDir;

// Folders are listed as well as files. Names are relative and sorted, since directory iteration
// has no fixed order, and a link to a folder is listed but not entered.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(UpdateUnpack, KeepsFoldersCreatesMissingOnesAndReplacesFiles) {
    TempDir dir;
    const fs::path target = dir / "hedef";
    fs::create_directories(target / "Raporlar");
    dir.write("hedef/Raporlar/Mizan.Rpr", "old report");
    dir.write("hedef/kalan.txt", "untouched");
    const std::string package = (dir / "ZentBil.ZIP").string();
    // A name ending in a slash is a folder entry. Alt has no entry of its own, so it must be
    // created from the path of the file inside it.
    ASSERT_TRUE(MakeZip(package, {{"Bil.Exe", "new exe"},
                                  {"Raporlar/Mizan.Rpr", "new report"},
                                  {"Yeni Klasör/", ""},
                                  {"Yeni Klasör/Alt/Şablon.Tpl", std::string(200000, 's')}}));
    std::vector<int> percents;
    std::vector<std::string> names;
    const auto result = UnpackPackage(package, target.string(), [&](const std::string& entry, int percent) {
        names.push_back(entry);
        percents.push_back(percent);
    });
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_TRUE(result.Rejected.empty());
    EXPECT_EQ(readFileBytes(target / "Bil.Exe"), "new exe");
    EXPECT_EQ(readFileBytes(target / "Raporlar/Mizan.Rpr"), "new report");
    EXPECT_EQ(readFileBytes(target / "Yeni Klasör/Alt/Şablon.Tpl"), std::string(200000, 's'));
    EXPECT_EQ(readFileBytes(target / "kalan.txt"), "untouched");
    // The seven are four files (Bil.Exe, Mizan.Rpr, Şablon.Tpl, kalan.txt) and three folders
    // (Raporlar, Yeni Klasör, Alt).
    EXPECT_EQ(FilesUnder(target).size(), 7u); // no side files left behind
    ASSERT_FALSE(percents.empty());
    // The percentage runs over the whole package: it may repeat, but it does not start again with
    // a new entry.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_NE(std::find(names.begin(), names.end(), "Raporlar/Mizan.Rpr"), names.end());
}

// Programs and scripts must still start after an update, and no package may hand out set-id files.
TEST(UpdateUnpack, ModesComeFromTheReplacedFileElseTheArchiveNeverSetId) {
    struct Case {
        const char* what;
        int existing;      // mode of the file being replaced, -1 for a new file
        unsigned recorded; // Unix mode the archive records, 0 for none
        int expected;
    };
    const Case cases[] = {
        {"script replaced, archive records nothing", 0755, 0, 0755},
        {"replaced file keeps its mode over the archive's", 0750, 0644, 0750},
        {"read-only file stays read-only", 0444, 0, 0444},
        {"replaced set-user-id file loses the bit", 04755, 0, 0755},
        {"new program with the archive's mode", -1, 0755, 0755},
        {"new file set-user-id in the archive", -1, 04755, 0755},
        {"new file set-group-id in the archive", -1, 02775, 0755},
        {"new file without a recorded mode", -1, 0, 0644},
        {"the umask applies to the archive's mode", -1, 0666, 0644},
    };
    // The umask belongs to the whole process, so it is fixed for the expected values and put back
    // at the end. With 022 a recorded 0666 becomes 0644, and 02775 loses its set-group-id bit and
    // then group write, giving 0755.
    const mode_t oldMask = umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path target = dir / "hedef";
        fs::create_directories(target);
        if (c.existing >= 0) {
            dir.write("hedef/Bil", "old");
            // The mode is set explicitly after writing, because chmod is not subject to the umask.
            ASSERT_EQ(chmod((target / "Bil").c_str(), static_cast<mode_t>(c.existing)), 0);
        }
        const std::string package = (dir / "ZentBil.ZIP").string();
        ASSERT_TRUE(MakeZip(package, {{"Bil", "#!/bin/sh\n", false, c.recorded}}));
        ASSERT_TRUE(UnpackPackage(package, target.string()).Ok);
        struct stat info {};
        ASSERT_EQ(stat((target / "Bil").c_str(), &info), 0);
        // The mask 07777 keeps the set-id and sticky bits next to the permissions, so a set-id bit
        // left behind fails the comparison.
        EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(c.expected));
        EXPECT_EQ(readFileBytes(target / "Bil"), "#!/bin/sh\n");
    }
    umask(oldMask);
}

TEST(UpdateUnpack, HostilePackagesWriteNothingAnywhere) {
    struct Case {
        const char* what;
        test::ZipItem hostile;
    };
    // Shared by the cases: the absolute name, the link in the target and the link entry all lead
    // here, so a single escaped file makes the emptiness check fail.
    TempDir outside;
    const std::string absolute = (outside.path() / "evil2.txt").string();
    const std::vector<Case> cases = {
        {"parent", {"../evil1.txt", "x"}},
        {"absolute", {absolute, "x"}},
        {"parent inside", {"a/../../evil3.txt", "x"}},
        {"backslash parent", {"..\\evil4.txt", "x"}},
        {"drive", {"C:/evil5.txt", "x"}},
        {"through a link in the target", {"link/evil6.txt", "x"}},
        {"link entry", {"kisayol", outside.path().string(), true}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The target lies two levels down so that an escape stays visible: ../evil1.txt and
        // a/../../evil3.txt would both land in sub, which FilesUnder lists below.
        const fs::path target = dir / "sub" / "hedef";
        fs::create_directories(target);
        fs::create_symlink(outside.path(), target / "link");
        const std::string package = (dir / "ZentHbr.ZIP").string();
        // The refused entry stands between two harmless ones. As good.txt comes first and still
        // must not appear, the names have to be checked before the first file is written.
        ASSERT_TRUE(MakeZip(package, {{"good.txt", "good"}, c.hostile, {"after.txt", "after"}})) << c.what;
        const auto result = UnpackPackage(package, target.string());
        EXPECT_FALSE(result.Ok) << c.what;
        EXPECT_EQ(result.Rejected, std::vector<std::string>{c.hostile.Name}) << c.what;
        EXPECT_EQ(FilesUnder(dir.path()),
                  (std::vector<std::string>{"ZentHbr.ZIP", "sub", "sub/hedef", "sub/hedef/link"}))
            << c.what;
        EXPECT_TRUE(fs::is_empty(outside.path())) << c.what;
    }
}

// The target is often the shared program folder: what another user planted at a side file's old
// fixed name neither receives the package's bytes nor stops the update, and each side file is new
// and private while it is written.
TEST(UpdateUnpack, SideFilesAreNewPrivateAndNeverAPlantedName) {
    TempDir dir;
    TempDir outside;
    const fs::path target = dir / "hedef";
    // A folder with something in it can be neither replaced by renaming a file over it nor removed
    // by a plain delete, so an update that needed this exact name would fail.
    fs::create_directories(target / ".Hbr.Dll.part" / "dolu");
    const auto profile = outside.write("profile", "export PATH\n");
    // Writing through this link would put the package's bytes into profile, whose content is
    // compared afterwards.
    fs::create_symlink(profile, target / ".Bil.Exe.part");
    const std::string package = (dir / "ZentBil.ZIP").string();
    ASSERT_TRUE(MakeZip(package, {{"Bil.Exe", std::string(200000, 'b')}, {"Hbr.Dll", "dll"}}));
    std::vector<std::string> sideFiles;
    // Side files exist only during unpacking, so the folder is inspected from the progress
    // callback.
    const auto result = UnpackPackage(package, target.string(), [&](const std::string&, int) {
        for (const auto& entry : fs::directory_iterator(target)) {
            const std::string name = entry.path().filename().string();
            // Skips the two planted names and finished files, whose names do not start with a dot.
            if (name == ".Bil.Exe.part" || name == ".Hbr.Dll.part" || name.front() != '.')
                continue;
            struct stat info {};
            // lstat describes the entry itself, so a link would show its own mode and not that of
            // the file it points to.
            lstat(entry.path().c_str(), &info);
            sideFiles.push_back(name + " " + std::to_string(info.st_mode & 07777));
        }
    });
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(readFileBytes(profile), "export PATH\n");
    EXPECT_EQ(readFileBytes(target / "Bil.Exe"), std::string(200000, 'b'));
    EXPECT_EQ(readFileBytes(target / "Hbr.Dll"), "dll");
    ASSERT_FALSE(sideFiles.empty());
    for (const std::string& side : sideFiles) {
        EXPECT_TRUE(side.rfind(".Bil.Exe.", 0) == 0 || side.rfind(".Hbr.Dll.", 0) == 0) << side;
        // The mode was written in decimal, where 0600 is 384; the nine characters compared are the
        // end of the name, a space and that number.
        EXPECT_EQ(side.substr(side.size() - 9), ".part 384") << side << ": private (0600) while written";
    }
    // The planted link and folder must still be there, neither used nor cleaned away.
    EXPECT_EQ(FilesUnder(target), (std::vector<std::string>{".Bil.Exe.part", ".Hbr.Dll.part", ".Hbr.Dll.part/dolu",
                                                            "Bil.Exe", "Hbr.Dll"}));
}

// Zip bombs: a small package that unpacks into too many bytes or entries writes nothing.
TEST(UpdateUnpack, PackagesPastTheirBoundsWriteNothing) {
    // The contents add up to 100000 bytes in three entries, the folder counting as one.
    const std::vector<test::ZipItem> items = {
        {"Klasor/", ""}, {"a.txt", std::string(40000, 'a')}, {"Klasor/b.txt", std::string(60000, 'b')}};
    struct Case {
        const char* what;
        UnpackLimits limits;
        bool ok;
    };
    // A bound of 0 means none, so the two refused cases each test one bound alone. The largest
    // value must still pass: arithmetic that added to it would wrap round to a small number and
    // refuse the package.
    const Case cases[] = {
        {"no bounds", {}, true},
        {"exactly at both bounds", {100000, 3}, true},
        {"one byte too many", {99999, 0}, false},
        {"one entry too many", {0, 2}, false},
        {"bound near the largest size", {UINT64_MAX, UINT64_MAX}, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string package = (dir / "ZentBil.ZIP").string();
        ASSERT_TRUE(MakeZip(package, items));
        ASSERT_LT(fs::file_size(package), 2000u)
            << "the data compresses: it is the unpacked size that counts";
        const auto result = UnpackPackage(package, (dir / "hedef").string(), {}, c.limits);
        EXPECT_EQ(result.Ok, c.ok) << c.what;
        EXPECT_EQ(result.TooLarge, !c.ok) << c.what;
        // A refused package may or may not have caused the target folder to be created; what
        // counts is that nothing is in it.
        if (c.ok)
            EXPECT_EQ(readFileBytes(dir / "hedef/Klasor/b.txt"), std::string(60000, 'b')) << c.what;
        else
            EXPECT_TRUE(!fs::exists(dir / "hedef") || fs::is_empty(dir / "hedef")) << c.what;
    }
}

// An entry whose headers understate its size: libzip reads it whole and its checksum still matches.
TEST(UpdateUnpack, AnEntryLongerThanItsRecordedSizeIsStopped) {
    TempDir dir;
    const std::string package = (dir / "ZentBil.ZIP").string();
    ASSERT_TRUE(MakeZip(package, {{"a.txt", std::string(100000, 'a')}}));
    std::string bytes = readFileBytes(package);
    // Overwrites four bytes with 1000 in little-endian order: e8 03 is 0x03e8.
    const auto understate = [&](size_t at) {
        ASSERT_LE(at + 4, bytes.size());
        bytes.replace(at, 4, std::string("\xe8\x03\x00\x00", 4)); // 1000
    };
    // The uncompressed size is at byte 22 of a local header, and the first one starts the file. In
    // the central directory record it is at byte 24, so both places are changed to agree.
    understate(22); // local header
    const size_t central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    understate(central + 24);
    dir.write("ZentBil.ZIP", bytes);

    // The limit of 5000 lies between the recorded 1000 and the real 100000. A check of the
    // recorded size would let the entry pass, so only counting the bytes as they are unpacked can
    // stop it.
    const auto result = UnpackPackage(package, (dir / "hedef").string(), {}, {5000, 10});
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.TooLarge);
    // What was written before the limit was reached has to be removed again.
    EXPECT_TRUE(fs::is_empty(dir / "hedef"));
}

// Names are judged by their parts and not by searching for two dots: a..b/c..txt passes, while
// a/.. is refused although it stays within the target. A backslash separates parts just as a slash
// does.
TEST(UpdateUnpack, EntryNames) {
    struct Case {
        const char* name;
        bool safe;
    };
    for (const Case& c :
         {Case{"a.txt", true}, Case{"./a.txt", true}, Case{"a..b/c..txt", true}, Case{"x/y/z.Exe", true},
          Case{"", false}, Case{"/etc/x", false}, Case{"\\x", false}, Case{"C:x", false}, Case{"..", false},
          Case{"a/..", false}, Case{"a\\..\\..\\b", false}})
        EXPECT_EQ(SafeEntryName(c.name), c.safe) << c.name;
}

TEST(UpdateUnpack, DamagedOrMissingPackageFails) {
    TempDir dir;
    // Starts with a local header's signature but has no central directory, so it cannot be opened
    // as an archive.
    dir.write("bad.ZIP", "PK\x03\x04 not really a package");
    EXPECT_FALSE(UnpackPackage((dir / "bad.ZIP").string(), (dir / "t").string()).Ok);
    const auto missing = UnpackPackage((dir / "none.ZIP").string(), (dir / "t").string());
    EXPECT_FALSE(missing.Ok);
    EXPECT_FALSE(missing.Error.empty());
}

// A running program (a copy of sleep) holds its file open and mapped.
class RunningCopy {
public:
    explicit RunningCopy(const fs::path& file) {
        // Runs a copy, so that the tests can replace the program's file without touching the
        // system's own.
        fs::copy_file("/bin/sleep", file, fs::copy_options::overwrite_existing);
        RunProcess(file.string(), {"600"}, false, &fPid);
    }
    ~RunningCopy() { stop(); }
    // Waits for the process after the signal, so its hold on the file has ended on return.
    // Clearing fPid makes a second call harmless: the destructor runs after an explicit stop, when
    // the number may already belong to another process.
    void stop() {
        if (fPid > 0) {
            kill(fPid, SIGTERM);
            WaitForProcess(fPid);
            fPid = 0;
        }
    }
    int pid() const { return fPid; }

private:
    int fPid = 0;
};

TEST(UpdateUnpack, AFileInUseIsMovedAsideAndCleanedUpLater) {
    TempDir dir;
    const fs::path target = dir / "Zent";
    fs::create_directories(target);
    const fs::path program = target / "Telvaran";
    RunningCopy running(program);
    ASSERT_GT(running.pid(), 0);
    while (!FileInUse(program)) // the child maps its file right after it starts
        std::this_thread::yield();
    // Read before the update, to show later that the file moved aside is the old program,
    // unchanged.
    const std::string old = readFileBytes(program);

    const std::string package = (dir / "ZentHbr.ZIP").string();
    ASSERT_TRUE(MakeZip(package, {{"Telvaran", "new program"}}));
    ASSERT_TRUE(UnpackPackage(package, target.string()).Ok);
    EXPECT_EQ(readFileBytes(program), "new program");
    // The folder for moved files lies beside the target and is named after it with ZentSil added,
    // so Zent gives ZentZentSil.
    const fs::path aside = dir / "ZentZentSil";
    EXPECT_EQ(MoveAsideFolder(program), aside);
    ASSERT_TRUE(fs::is_directory(aside));
    const auto moved = FilesUnder(aside);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].rfind("Telvaran.{", 0), 0u);
    EXPECT_EQ(moved[0].back(), '}');
    EXPECT_EQ(readFileBytes(aside / moved[0]), old);

    // Once the program has ended, the next move-aside in that folder deletes the old copy; the file
    // moved aside now stays while its program runs.
    running.stop();
    const fs::path other = target / "Ravelkin";
    RunningCopy second(other);
    ASSERT_GT(second.pid(), 0);
    while (!FileInUse(other))
        std::this_thread::yield();
    ASSERT_TRUE(MakeZip(package, {{"Telvaran", "newer program"}, {"Ravelkin", "new launcher"}}));
    ASSERT_TRUE(UnpackPackage(package, target.string()).Ok);
    EXPECT_EQ(readFileBytes(program), "newer program");
    EXPECT_EQ(readFileBytes(other), "new launcher");
    const auto left = FilesUnder(aside);
    // Only the launcher is left: the first copy was deleted, and Telvaran, no longer running, was
    // replaced without being moved aside.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("Ravelkin.{", 0), 0u);
}

TEST(UpdateUnpack, ReadOnlyFilesAreReplaced) {
    TempDir dir;
    dir.write("t/ro.txt", "old");
    // Without write permission the file could not be opened and overwritten by an ordinary user.
    // Replacing it by a rename needs write permission on the folder instead.
    fs::permissions(dir / "t/ro.txt", fs::perms::owner_read);
    const std::string package = (dir / "p.ZIP").string();
    ASSERT_TRUE(MakeZip(package, {{"ro.txt", "new"}}));
    ASSERT_TRUE(UnpackPackage(package, (dir / "t").string()).Ok);
    EXPECT_EQ(readFileBytes(dir / "t/ro.txt"), "new");
    // Being read-only is not being in use, so no folder for moved files appears beside t.
    EXPECT_FALSE(fs::exists(dir / "tZentSil"));
}

} // namespace
} // namespace telvaran
