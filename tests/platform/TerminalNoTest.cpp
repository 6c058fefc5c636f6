/*
 * Checks how the terminal number is found: first by parsing AutoExec text alone, then through
 * LookupTerminalNo with its several sources. Environment guards clear or redirect each source, so
 * a test decides which of them can answer.
 */
#include "platform/TerminalNo.h"

#include "platform/DriveMap.h"
#include "platform/Registry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

TEST(TerminalNoFromAutoExec, MatchesAfterRemovingBlanksAndCase) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Blanks go and letters become capitals before matching: "\tset\tzent=a b" turns into
    // SETZENT=AB and yields "AB". When the text sets it twice, the last one wins.
    const Case cases[] = {
        {"set zent = 007\r\n", "007"},
        {"SET ZENT=003\nset Zent=12\n", "12"},
        {"rem ZENTX=1\r\n", ""},
        {"SET ZENT=\r\n", ""},
        {"\tset\tzent=a b\r\nPATH=C:\\\r\n", "AB"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalNoFromAutoExec(c.text), c.expected) << c.text;
}

TEST(LookupTerminalNo, ReadsTheNativeSystemFolderAndTheProgramsKey) {
    TempDir dir;
    EnvGuard registry("TELVARAN_REGISTRY_DIR", (dir / "reg").c_str());
    EnvGuard zent("Zent", nullptr);
    EnvGuard winDir("WinDir", nullptr);
    EnvGuard systemRoot("SystemRoot", dir.path().c_str());
    // With no source answering, the last argument decides between "001" and an empty result.
    EXPECT_EQ(LookupTerminalNo("", "Ravelkin", true), "001");
    EXPECT_EQ(LookupTerminalNo("", "Ravelkin", false), "");

    Registry(RegistryRoot::CurrentUser).writeString("\\SoftWare\\Ravelkin", "TerminalNo", "009");
    EXPECT_EQ(LookupTerminalNo("", "Ravelkin", false), "009");
    EXPECT_EQ(LookupTerminalNo("", "Telvaran", false), "");

    dir.write("System32/AutoExec.NT", "SET ZENT=004\r\n");
    // The file's 004 now beats the registry's 009, and the explicit " 002 " beats both, with its
    // blanks trimmed.
    EXPECT_EQ(LookupTerminalNo("", "Ravelkin", false), "004");
    EXPECT_EQ(LookupTerminalNo(" 002 ", "Ravelkin", false), "002");
}

// A native process has neither SystemRoot nor WinDir; a sibling program under Wine reads
// C:\windows\system32\autoexec.nt, whatever the letter case of the folders on disk.
TEST(LookupTerminalNo, WithoutSystemFolderVariablesReadsDriveCsWindowsFolderInAnyCase) {
    // The active map is shared by the whole process. Declared first, this guard is destroyed last
    // and puts an empty map back however the test ends.
    struct ActiveMapGuard {
        ~ActiveMapGuard() { DriveMap::setActive(DriveMap()); }
    } restore;
    EnvGuard zent("Zent", nullptr);
    EnvGuard zentUpper("ZENT", nullptr);
    EnvGuard winDir("WinDir", nullptr);
    EnvGuard systemRoot("SystemRoot", nullptr);
    for (const char* file :
         {"windows/system32/autoexec.nt", "WINDOWS/System32/AutoExec.NT", "Windows/SYSTEM32/AUTOEXEC.NT"}) {
        // A new folder per pass, so a file from an earlier spelling cannot answer.
        TempDir dir;
        EnvGuard registry("TELVARAN_REGISTRY_DIR", (dir / "reg").c_str());
        DriveMap map;
        map.set('C', (dir / "c").string());
        DriveMap::setActive(map);
        dir.write(std::string("c/") + file, "@echo off\r\nSET ZENT=005\r\n");
        EXPECT_EQ(LookupTerminalNo("", "Ravelkin", false), "005") << file;
    }

    // No drive C: nothing to read, and the other sources still answer.
    TempDir dir;
    EnvGuard registry("TELVARAN_REGISTRY_DIR", (dir / "reg").c_str());
    DriveMap::setActive(DriveMap());
    EXPECT_EQ(LookupTerminalNo("", "Ravelkin", true), "001");
}
