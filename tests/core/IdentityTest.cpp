/*
 * Checks how an Identity works out the terminal number, folders, licence data and remote-access id
 * from environment variables, a registry, settings files and mapped drives. The fixture points
 * these sources into a temporary folder; a test then plants a file, value or variable and asks an
 * Identity what it finds. Expected results mostly use drive-letter paths, which the active
 * DriveMap ties to subfolders of the temporary folder, while files are planted and inspected by
 * native path. Overrides and the drive map are shared by the whole process, so the fixture resets
 * them around each test. The last two tests cover the installation id, which free functions keep
 * in the same registry.
 */
#include "core/Identity.h"
#include "core/InstallationId.h"
#include "core/Overrides.h"
#include "platform/DriveMap.h"
#include "platform/Registry.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// Drives C:, D: and E: in a temporary folder, a private registry, and none of the environment
// variables the look-ups consult.
class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Environment names are case-sensitive on POSIX systems, so Zent and ZENT, or AppData and
        // APPDATA, are separate variables. A value left in either by the developer's shell could
        // answer a look-up that a test expects to fail or to be answered elsewhere.
        for (const char* name : {"SystemRoot", "WinDir", "Zent", "ZENT", "AppData", "APPDATA", "SystemDrive", "Temp",
                                 "TEMP", "TMPDIR"})
            fEnv.push_back(std::make_unique<EnvGuard>(name, nullptr));
        // The path is only named here, not created, which lets the installation id test put a
        // plain file in its place.
        fEnv.push_back(std::make_unique<EnvGuard>("TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str()));
        fEnv.push_back(std::make_unique<EnvGuard>("XDG_CACHE_HOME", (fDir / "cache").c_str()));
        // Letters outside this map stay unmapped; the temporary folder tests rely on Q: being such
        // a letter.
        DriveMap map;
        for (char letter : {'C', 'D', 'E'}) {
            const auto folder = fDir / std::string(1, letter);
            std::filesystem::create_directories(folder);
            map.set(letter, folder.string());
        }
        DriveMap::setActive(map);
        Overrides::setTerminalNo({});
        Overrides::setSiblingFolder({});
    }
    void TearDown() override {
        // These are static settings that outlive the fixture, so a terminal number or sibling
        // folder left behind would change the results of whichever test runs next.
        Overrides::setTerminalNo({});
        Overrides::setSiblingFolder({});
        DriveMap::setActive(DriveMap());
    }

    // The program file has no extension because the settings file name is made by adding a dot and
    // the terminal number: C:\Zent\Telvaran becomes C:\Zent\Telvaran.001. A new Identity is
    // returned per call, so nothing an earlier one remembered can hide a changed source.
    Identity identity(const QString& programFile = QStringLiteral("C:\\Zent\\Telvaran")) const {
        IdentityContext context;
        context.programFile = programFile;
        return Identity(context);
    }
    // Writes bytes to a file given by its path below the temporary folder ("C/Zent/x").
    void write(const std::string& relative, const std::string& bytes) const { fDir.write(relative, bytes); }
    // Adds a further guard instead of replacing the earlier one, so a test may set the same
    // variable several times, and each guard lives until the fixture is destroyed.
    void setEnv(const char* name, const char* value) { fEnv.push_back(std::make_unique<EnvGuard>(name, value)); }
    // The fallback folder as a native path, below the XDG_CACHE_HOME chosen in SetUp; it has no
    // drive letter because it need not lie on a mapped drive.
    QString privateFolder() const { return QString::fromStdString((fDir / "cache/Telvaran/ZentTemp").string()); }
    // Uses lstat so that a symbolic link would report its own mode and not that of its target. The
    // mask drops the file type bits, and a missing path gives 0, which fails a comparison with
    // 0700 or 0755.
    static unsigned modeOf(const std::filesystem::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // Must stay declared before fEnv: SetUp builds the guards' values from it, and members are
    // destroyed in reverse order, so the variables are released before the folder they point into
    // goes away.
    TempDir fDir;
    std::vector<std::unique_ptr<EnvGuard>> fEnv;
};

TEST_F(IdentityTest, TerminalNoDefaultsWhenNothingIsKnown) {
    // The flag decides what happens when no source knows the number: true gives the default 001,
    // false gives an empty string. The settings file name uses the default.
    EXPECT_EQ(identity().GetTerminalNo(true), QStringLiteral("001"));
    EXPECT_EQ(identity().GetTerminalNo(false), QString());
    EXPECT_EQ(identity().GetTelvaranIniFileName(), QStringLiteral("C:\\Zent\\Telvaran.001"));
}

TEST_F(IdentityTest, TerminalNoFromAutoExecIgnoresBlanksAndCaseAndTakesTheLastLine) {
    setEnv("SystemRoot", "C:\\WINDOWS");
    // The line has leading blanks, lower-case words and blanks around the equals sign, and still
    // has to give 007.
    write("C/WINDOWS/System32/AutoExec.NT", "@echo off\r\n  set zent = 007\r\nREM nothing\r\n");
    EXPECT_EQ(identity().GetTerminalNo(false), QStringLiteral("007"));
    // Two assignments follow each other as they would when the file is executed, so the later 12
    // replaces 003. It is returned as written, without being padded to three digits.
    write("C/WINDOWS/System32/AutoExec.NT", "SET ZENT=003\r\nset Zent=12\r\n");
    EXPECT_EQ(identity().GetTerminalNo(false), QStringLiteral("12"));
}

// The sources are added from weakest to strongest: registry, environment variable, AutoExec.NT,
// override. Earlier ones stay in place, so each new answer proves that the added source outranks
// those before it. Adding them in the opposite order would prove nothing, as the first would keep
// winning.
TEST_F(IdentityTest, TerminalNoSourcesInOrder) {
    // The blanks around 044 check that the registry value is trimmed.
    Registry(RegistryRoot::CurrentUser).writeString("\\SoftWare\\Telvaran", "TerminalNo", " 044 ");
    EXPECT_EQ(identity().GetTerminalNo(false), QStringLiteral("044"));

    setEnv("Zent", "033");
    EXPECT_EQ(identity().GetTerminalNo(false), QStringLiteral("033"));

    // AutoExec.NT is found through WinDir here, while the test before reached it through
    // SystemRoot; either variable is enough.
    setEnv("WinDir", "C:\\WINDOWS");
    write("C/WINDOWS/System32/AutoExec.NT", "SET ZENT=022\r\n");
    EXPECT_EQ(identity().GetTerminalNo(false), QStringLiteral("022"));

    Overrides::setTerminalNo(QStringLiteral("011"));
    EXPECT_EQ(identity().GetTerminalNo(false), QStringLiteral("011"));
    EXPECT_EQ(identity().GetTelvaranIniFileName(), QStringLiteral("C:\\Zent\\Telvaran.011"));
}

TEST_F(IdentityTest, RegistryLookUpUsesTheProgramsOwnKey) {
    Registry(RegistryRoot::CurrentUser).writeString("\\SoftWare\\Ravelkin", "TerminalNo", "055");
    IdentityContext context;
    context.programFile = QStringLiteral("C:\\Zent\\Ravelkin");
    // The program name picks the registry key, so this Identity reads the Ravelkin key. The
    // default context below looks under Telvaran, where nothing is stored, and must come back
    // empty.
    context.programName = QStringLiteral("Ravelkin");
    EXPECT_EQ(Identity(context).GetTerminalNo(false), QStringLiteral("055"));
    EXPECT_EQ(identity().GetTerminalNo(false), QString());
}

TEST_F(IdentityTest, SiblingFolderWinsOverSettingsAndOnlyItsDriveCounts) {
    // The settings name C: for both source folders, so an answer on D: can only come from the
    // sibling folder.
    write("C/Zent/Telvaran.001", "[Settings]\r\nSourceDriveZent=C:\\\r\nSourceDriveZentBri=C:\\\r\n");
    Overrides::setSiblingFolder(QStringLiteral("D:\\Apps\\Zent"));
    const Identity id = identity();
    // Only the drive of D:\Apps\Zent is used for the source folders, which gives D:\Zent and not
    // D:\Apps\Zent. The Ravelkin settings file further down does lie in the full sibling folder.
    EXPECT_EQ(id.GetSrcPathZent(), QStringLiteral("D:\\Zent"));
    EXPECT_EQ(id.GetSrcPathZentBri(), QStringLiteral("D:\\ZentBri"));
    EXPECT_EQ(id.GetSrcPathZentBriSQL(), QStringLiteral("D:\\WinBrimsel"));
    EXPECT_EQ(id.GetRavelkinIniFileName(), QStringLiteral("D:\\Apps\\Zent\\Ravelkin.001"));
}

TEST_F(IdentityTest, FoldersFallBackToTheProgramsDrive) {
    // There are no settings and no sibling folder, so the drive E: of the program file supplies
    // the root. Its folder X matters only for the Ravelkin settings file, which lies next to the
    // program.
    const Identity id = identity(QStringLiteral("E:\\X\\Telvaran"));
    EXPECT_EQ(id.GetSrcPathZent(), QStringLiteral("E:\\Zent"));
    EXPECT_EQ(id.GetSrcPathZentBri(), QStringLiteral("E:\\ZentBri"));
    EXPECT_EQ(id.GetSrcPathZentBriSQL(), QStringLiteral("E:\\WinBrimsel"));
    EXPECT_EQ(id.GetDstPath(), QStringLiteral("E:\\ZentYedek"));
    EXPECT_EQ(id.GetRavelkinIniFileName(), QStringLiteral("E:\\X\\Ravelkin.001"));
}

TEST_F(IdentityTest, FoldersFromTheSettingsFile) {
    struct Case {
        const char* settings;
        const char* zent;
        const char* bri;
        const char* backups;
    };
    // Settings are cut down to their root before the fixed folder name is added. D:\Yedekler\Eski
    // gives D:\ZentYedek, E: without a backslash gives E:\ZentBri, and \\server\share\x keeps
    // server and share as its root. A missing entry falls back to the program's drive C:, as
    // SourceDriveZentBri does in the second case.
    const Case cases[] = {
        {"SourceDriveZent=D:\\\r\nSourceDriveZentBri=E:\r\nDestinationDrive=D:\\Yedekler\\Eski\r\n", "D:\\Zent",
         "E:\\ZentBri", "D:\\ZentYedek"},
        {"SourceDriveZent=\\\\server\\share\\x\r\nDestinationDrive=\\\\nas\\yedek\r\n", "\\\\server\\share\\Zent",
         "C:\\ZentBri", "\\\\nas\\yedek\\ZentYedek"},
        {"", "C:\\Zent", "C:\\ZentBri", "C:\\ZentYedek"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        write("C/Zent/Telvaran.001", std::string("[Settings]\r\n") + c.settings);
        const Identity id = identity();
        EXPECT_EQ(id.GetSrcPathZent(), QString::fromLatin1(c.zent));
        EXPECT_EQ(id.GetSrcPathZentBri(), QString::fromLatin1(c.bri));
        EXPECT_EQ(id.GetDstPath(), QString::fromLatin1(c.backups));
    }
}

TEST_F(IdentityTest, TempFolderIsCreatedOnTheSystemDrive) {
    setEnv("SystemDrive", "D:");
    EXPECT_EQ(identity().GetFolderZentTemp(), QStringLiteral("D:\\ZentTemp"));
    EXPECT_TRUE(std::filesystem::is_directory(fDir / "D/ZentTemp"));
    EXPECT_EQ(modeOf(fDir / "D/ZentTemp"), 0700u) << "made for this user alone";
    // The mode is widened by hand so that the second call leaves a trace: a folder made anew or
    // tightened again would show 0700 and not 0755.
    std::filesystem::permissions(fDir / "D/ZentTemp", std::filesystem::perms(0755));
    EXPECT_EQ(identity().GetFolderZentTemp(), QStringLiteral("D:\\ZentTemp")) << "an own folder is kept as it is";
    EXPECT_EQ(modeOf(fDir / "D/ZentTemp"), 0755u);
}

TEST_F(IdentityTest, TempFolderFallsBackToTempThenToAPrivateFolder) {
    // A drive that is not mapped cannot hold the folder; callers still get one they can write to,
    // and it is never the shared temporary folder.
    setEnv("SystemDrive", "Q:");
    setEnv("TMPDIR", fDir.path().c_str());
    EXPECT_EQ(identity().GetFolderZentTemp(), privateFolder()) << "no Temp; TMPDIR plays no part";
    EXPECT_EQ(modeOf(fDir / "cache/Telvaran/ZentTemp"), 0700u);
    setEnv("Temp", (fDir / "missing").c_str());
    EXPECT_EQ(identity().GetFolderZentTemp(), privateFolder()) << "Temp names no folder";
    // D: is mapped but the folder Gecici does not exist yet. Creating it below is the one change
    // that makes the same value acceptable, so Temp is used only when it names an existing folder.
    setEnv("Temp", "D:\\Gecici");
    EXPECT_EQ(identity().GetFolderZentTemp(), privateFolder()) << "Temp names no folder";
    std::filesystem::create_directories(fDir / "D/Gecici");
    EXPECT_EQ(identity().GetFolderZentTemp(), QStringLiteral("D:\\Gecici"));
    // Temp may also hold a native path, which is handed back in native form.
    setEnv("Temp", fDir.path().c_str());
    EXPECT_EQ(identity().GetFolderZentTemp(), QString::fromStdString(fDir.path().string()));
}

// ZentTemp and Temp hold outputs of fixed names: one that another user made, or reaches through a
// link of theirs, is passed over for the user's private folder.
TEST_F(IdentityTest, TempFoldersOfOtherUsersAreNotUsed) {
    if (!test::otherUser())
        GTEST_SKIP() << "needs root to give folders to another user";
    setEnv("SystemDrive", "D:");
    std::filesystem::create_directories(fDir / "D/ZentTemp");
    // Mode 0777 lets anyone write to the folder, so its owner is the only reason left to refuse
    // it.
    std::filesystem::permissions(fDir / "D/ZentTemp", std::filesystem::perms(0777));
    ASSERT_TRUE(test::giveToOtherUser(fDir / "D/ZentTemp"));
    EXPECT_EQ(identity().GetFolderZentTemp(), privateFolder()) << "another user's ZentTemp";
    EXPECT_EQ(modeOf(fDir / "cache/Telvaran/ZentTemp"), 0700u);

    std::filesystem::create_directories(fDir / "E/Gecici");
    setEnv("Temp", "E:\\Gecici");
    EXPECT_EQ(identity().GetFolderZentTemp(), QStringLiteral("E:\\Gecici")) << "our own Temp";
    ASSERT_TRUE(test::giveToOtherUser(fDir / "E/Gecici"));
    EXPECT_EQ(identity().GetFolderZentTemp(), privateFolder()) << "another user's Temp";

    // A link of theirs at the name, pointing at a folder of ours.
    std::filesystem::remove(fDir / "D/ZentTemp");
    std::filesystem::create_directories(fDir / "D/Bizim");
    // The target is our own folder, so a check that followed the link would accept it; the owner
    // of the link itself has to count. Temp still names the folder given away above, so neither
    // candidate is left and the private folder is used.
    std::filesystem::create_directory_symlink(fDir / "D/Bizim", fDir / "D/ZentTemp");
    ASSERT_TRUE(test::giveToOtherUser(fDir / "D/ZentTemp"));
    EXPECT_EQ(identity().GetFolderZentTemp(), privateFolder()) << "a planted link";
}

// Files in the temporary folder are named by joining, so a native fallback gets a native name.
TEST_F(IdentityTest, FilesJoinedToTheTempFolderLieInIt) {
    struct Case {
        const char* systemDrive;
        const char* expected; // below the temporary folder
    };
    // D: is mapped and gives a drive-letter folder, while Q: is not and, with Temp unset, leads to
    // the native private folder. joinPath has to suit both forms, and nativePath must then turn
    // D:\ZentTemp\Stajer.001 into the file below D and leave the native path as it is.
    for (const Case& c : {Case{"D:", "D/ZentTemp/Stajer.001"}, Case{"Q:", "cache/Telvaran/ZentTemp/Stajer.001"}}) {
        setEnv("SystemDrive", c.systemDrive);
        const QString file = Identity::joinPath(identity().GetFolderZentTemp(), QStringLiteral("Stajer.001"));
        EXPECT_EQ(Identity::nativePath(file), QString::fromStdString((fDir / c.expected).string()))
            << c.systemDrive;
    }
}

TEST_F(IdentityTest, TempFolderFromWinDirOrTheProgram) {
    setEnv("WinDir", "D:\\WINDOWS");
    EXPECT_EQ(identity().GetFolderZentTemp(), QStringLiteral("C:\\ZentTemp")) << "WinDir does not exist";
    // Once the Windows folder exists its drive D: is taken. Before that the look-up passed over
    // WinDir and used C:, the program's drive.
    std::filesystem::create_directories(fDir / "D/WINDOWS");
    EXPECT_EQ(identity().GetFolderZentTemp(), QStringLiteral("D:\\ZentTemp"));
}

TEST_F(IdentityTest, LicenseNumber) {
    struct Case {
        const char* lisansSet;  // nullptr: no file
        const char* olcFile;    // nullptr: none
        const char* expected;
    };
    // The number is the first line of Lisans.Set that consists of digits once trimmed: Lisans is
    // skipped and 1234 wins over 5678, while 12a does not count. Failing that, the digits in the
    // name of an .OLC file are used, whatever the case of its extension, so Firma77.OLC gives 77
    // and 0042.olc keeps its zeros. Those files are empty, so only their names can matter.
    const Case cases[] = {
        {"Lisans\r\n 1234 \r\n5678\r\n", "9999.OLC", "1234"},
        {"Lisans\r\n12a\r\n", "0042.olc", "0042"},
        {nullptr, "Firma77.OLC", "77"},
        {"yok\r\n", nullptr, ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The folder is emptied for each case, since an .OLC file left from an earlier one would
        // answer the cases that expect nothing.
        std::filesystem::remove_all(fDir / "C/Zent");
        std::filesystem::create_directories(fDir / "C/Zent");
        if (c.lisansSet)
            write("C/Zent/Lisans.Set", c.lisansSet);
        if (c.olcFile)
            write(std::string("C/Zent/") + c.olcFile, "");
        EXPECT_EQ(identity().GetLicenseNo(), QString::fromLatin1(c.expected));
    }
}

TEST_F(IdentityTest, LicenseNameFromDescriptionThenCache) {
    // One Identity is kept through the test, so the second answer shows that the settings file is
    // read at the time of the call and that its description outranks the cached name.
    Identity id = identity();
    id.setLicenseNameCache(QStringLiteral("Önbellek Ltd."));
    EXPECT_EQ(id.GetLicenseName(), QStringLiteral("Önbellek Ltd."));
    // "Ş" in code page 1254 is 0xDE.
    write("C/Zent/Telvaran.001", "[Settings]\r\nDescription=Y\xDD\x4CMAZ MM\r\n");
    // In code page 1254 the byte 0xDD is İ, and 0x4C is a plain L, so the stored bytes read
    // YİLMAZ.
    EXPECT_EQ(id.GetLicenseName(), QStringLiteral("YİLMAZ MM"));
}

// A first line reading Eğitim / Destek in brackets stands for a fixed name, whatever follows it.
// Otherwise the name comes from the second line and ends at the next bar or ³, so digits before
// that mark stay in it, as in Anadolu Bilgi 0312. A second line without such a mark, or no second
// line, gives an empty name.
TEST_F(IdentityTest, ReSellerFromTheSupportFile) {
    struct Case {
        std::string bytes;
        const char* expected;
    };
    // Code page 857: "ğ" is 0xA7, the column bar 0xB3, "³" 0xFC.
    const Case cases[] = {
        {"  [ E\xA7itim / Destek ]  \r\nxx\r\n", "Zent Bilgisayar"},
        {"Bayi\r\n\xB3 Anadolu Bilgi \xB3 0312 \xB3\r\n", "Anadolu Bilgi"},
        {"Bayi\r\nXY Ege Yaz\x8Dl\x8Dm\xFC 0232\r\n", "Ege Yaz\u0131l\u0131m"},
        {"Bayi\r\n\xB3 Anadolu Bilgi 0312\xB3\r\n", "Anadolu Bilgi 0312"},
        {"Bayi\r\n   Sat\x8Dr isaretsiz\r\n", ""},
        {"Bayi\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        write("C/Zent/Destek.Dat", c.bytes);
        EXPECT_EQ(identity().GetReSellerNameFromSupportFile(), QString::fromUtf8(c.expected));
    }
}

TEST_F(IdentityTest, TeamViewerIdFromTheLatestRegistryKey) {
    Registry machine(RegistryRoot::LocalMachine);
    // The versions are written in the order 5, 6, 4, so neither the first nor the last key written
    // is the right one; the highest version number must win.
    machine.writeDWord("\\SoftWare\\TeamViewer\\Version5", "ClientId", 111222333);
    machine.writeDWord("\\SoftWare\\TeamViewer\\Version6", "ClientId", 444555666);
    machine.writeDWord("\\SoftWare\\TeamViewer\\Version4", "ClientId", 1);
    EXPECT_EQ(identity().GetTeamViewerId(), QStringLiteral("444555666"));
}

TEST_F(IdentityTest, TeamViewerIdFromTheLogFile) {
    setEnv("AppData", "C:\\Users\\ofis\\AppData\\Roaming");
    const std::string prefix(41, '.');
    // No TeamViewer key exists in the registry, so the log is consulted. The zero id on its second
    // line is passed over, and 987654321 is the first usable one: neither the Id=5 later on the
    // same line nor the Id=7 on the line after may replace it.
    write("C/Users/ofis/AppData/Roaming/TeamViewer/TeamViewer6_LogFile.Log",
          "start\r\n" + prefix + "&Id=0&x=1\r\n" + prefix + "Ver=6&Id=987654321&Id=5\r\n" + prefix + "&Id=7\r\n");
    EXPECT_EQ(identity().GetTeamViewerId(), QStringLiteral("987654321"));
}

TEST_F(IdentityTest, TeamViewerIdEmptyWithoutSources) {
    // AppData names a folder that was never created, so a missing log has to give an empty string
    // and not an error.
    setEnv("AppData", "C:\\Users\\ofis\\AppData\\Roaming");
    EXPECT_EQ(identity().GetTeamViewerId(), QString());
}

TEST_F(IdentityTest, InstallationIdIsCreatedOnceAndRepairedWhenDamaged) {
    const QUuid first = LoadOrCreateInstallationId();
    ASSERT_FALSE(first.isNull());
    const auto stored = Registry(RegistryRoot::CurrentUser).readString("\\SoftWare\\Telvaran", "GUId");
    ASSERT_TRUE(stored);
    // The braced text form has 32 hexadecimal digits, 4 hyphens and 2 braces, 38 characters in
    // all.
    EXPECT_EQ(stored->size(), 38u);
    EXPECT_EQ(stored->front(), '{');
    EXPECT_EQ(LoadOrCreateInstallationId(), first);

    // This text is no UUID, so a new id must be made and stored. It differs from the first one,
    // which shows that the earlier id is not brought back from memory.
    Registry(RegistryRoot::CurrentUser).writeString("\\SoftWare\\Telvaran", "GUId", "bozuk");
    const QUuid repaired = LoadOrCreateInstallationId();
    EXPECT_FALSE(repaired.isNull());
    EXPECT_NE(repaired, first);
    EXPECT_EQ(LoadOrCreateInstallationId(), repaired);
}

// A hive that cannot be written (a file stands where its folder should be) must not leave the
// installation with the null id, which would merge every such workstation into one client row.
TEST_F(IdentityTest, InstallationIdWithoutAWritableHiveIsFreshAndStoredLater) {
    // Reads the registry directly, apart from the functions under test, so it tells what is really
    // stored and not what the process remembers.
    const auto hive = [] {
        return Registry(RegistryRoot::CurrentUser).readString("\\SoftWare\\Telvaran", "GUId");
    };
    write("registry", "a file, not a folder");
    const QUuid id = LoadOrCreateInstallationId(std::chrono::milliseconds(20));
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(LoadOrCreateInstallationId(), id) << "one id for the whole run";
    // False means that the id is still waiting to be stored; the process goes on using the one it
    // holds in memory.
    EXPECT_FALSE(StorePendingInstallationId());
    EXPECT_FALSE(hive());

    std::filesystem::remove(fDir / "registry");
    // qWaitFor processes events while it waits, and the write has to happen without the test
    // calling the store function itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hive().has_value(); }, 5000)) << "the retry writes it";
    // An absent value becomes an empty string and so the null id, which fails the comparison
    // instead of reading an empty optional.
    EXPECT_EQ(QUuid::fromString(QString::fromStdString(hive().value_or(""))), id);
    EXPECT_EQ(LoadOrCreateInstallationId(), id);

    // An id another copy stored meanwhile is not overwritten by ours.
    std::filesystem::remove_all(fDir / "registry");
    write("registry", "a file, not a folder");
    const QUuid ours = LoadOrCreateInstallationId();
    ASSERT_FALSE(ours.isNull());
    std::filesystem::remove(fDir / "registry");
    const QUuid theirs = QUuid::createUuid();
    ASSERT_TRUE(Registry(RegistryRoot::CurrentUser)
                    .writeString("\\SoftWare\\Telvaran", "GUId",
                                 theirs.toString(QUuid::WithBraces).toUpper().toStdString()));
    // True here means that nothing is left to store, not that our id was written: the one found in
    // the registry is adopted and ours is given up. It was stored in upper case, which makes no
    // difference to parsing.
    EXPECT_TRUE(StorePendingInstallationId());
    EXPECT_EQ(QUuid::fromString(QString::fromStdString(hive().value_or(""))), theirs);
    EXPECT_EQ(LoadOrCreateInstallationId(), theirs) << "nothing is waiting any more";
}

} // namespace
