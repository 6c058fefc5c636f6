#include "platform/TerminalNo.h"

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
    EXPECT_EQ(LookupTerminalNo("", "Ravelkin", true), "001");
    EXPECT_EQ(LookupTerminalNo("", "Ravelkin", false), "");

    Registry(RegistryRoot::CurrentUser).writeString("\\SoftWare\\Ravelkin", "TerminalNo", "009");
    EXPECT_EQ(LookupTerminalNo("", "Ravelkin", false), "009");
    EXPECT_EQ(LookupTerminalNo("", "Telvaran", false), "");

    dir.write("System32/AutoExec.NT", "SET ZENT=004\r\n");
    EXPECT_EQ(LookupTerminalNo("", "Ravelkin", false), "004");
    EXPECT_EQ(LookupTerminalNo(" 002 ", "Ravelkin", false), "002");
}
