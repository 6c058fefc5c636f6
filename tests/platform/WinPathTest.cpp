/*
 * Pins down how the WinPath functions split, join and classify Windows path strings, using literal
 * inputs and expected results. The checks compare strings only, so the paths need not exist. The
 * loops stream the input into the failure message, so a failing row names itself.
 */
#include "platform/WinPath.h"

#include <gtest/gtest.h>
#include <string>

namespace WinPath = telvaran::WinPath;

namespace {

struct Case {
    const char* input;
    const char* expected;
};

TEST(WinPath, PathRoot) {
    const Case cases[] = {
        {"C:\\Zent\\X", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:", "C:"},
        {"c:x", "c:"},
        {"\\\\server\\share\\x", "\\\\server\\share"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"\\\\server", "\\\\server"},
        {"", ""},
        {"Zent\\X", ""},
        {"\\Zent", ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(WinPath::pathRoot(input), expected) << input;
}

TEST(WinPath, IsAbsolute) {
    for (const char* path : {"C:\\", "c:\\Zent", "\\\\server\\share", "\\\\server\\share\\x"})
        EXPECT_TRUE(WinPath::isAbsolute(path)) << path;
    // Having a root is not enough: C: and \\server both have a pathRoot, but the first lacks the
    // backslash and the second the share.
    for (const char* path :
         {"", "C:", "C:Zent", "\\Zent", "Zent\\x", "\\\\server", "\\\\server\\", "\\\\\\share"})
        EXPECT_FALSE(WinPath::isAbsolute(path)) << path;
}

TEST(WinPath, JoinAndTrailingBackslash) {
    EXPECT_EQ(WinPath::join("C:\\", "Zent"), "C:\\Zent");
    EXPECT_EQ(WinPath::join("C:\\Zent", "X"), "C:\\Zent\\X");
    // A backslash on both sides of the seam still gives just one.
    EXPECT_EQ(WinPath::join("C:\\Zent\\", "\\X"), "C:\\Zent\\X");
    EXPECT_EQ(WinPath::join("", "X"), "X");
    EXPECT_EQ(WinPath::join("C:\\Zent", ""), "C:\\Zent");
    EXPECT_EQ(WinPath::includeTrailingBackslash("C:"), "C:\\");
    EXPECT_EQ(WinPath::includeTrailingBackslash("C:\\"), "C:\\");
    EXPECT_EQ(WinPath::includeTrailingBackslash(""), "\\");
    EXPECT_EQ(WinPath::excludeTrailingBackslash("C:\\Zent\\"), "C:\\Zent");
    EXPECT_EQ(WinPath::excludeTrailingBackslash("C:\\Zent"), "C:\\Zent");
}

TEST(WinPath, FileNameParts) {
    // The extension starts at the last dot of the file name, so x.tar.gz gives .gz, and the dot in
    // the folder Zent.d gives Telvaran none.
    const struct {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\a\\b.txt", "C:\\a", "b.txt", ".txt"},
        {"C:\\b.txt", "C:\\", "b.txt", ".txt"},
        {"C:\\Zent.d\\Telvaran", "C:\\Zent.d", "Telvaran", ""},
        {"\\\\server\\share\\x.tar.gz", "\\\\server\\share", "x.tar.gz", ".gz"},
        {"C:b.txt", "C:", "b.txt", ".txt"},
        {"b", "", "b", ""},
        {"C:\\a\\", "C:\\a", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WinPath::extractFileDir(c.path), c.dir) << c.path;
        EXPECT_EQ(WinPath::extractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(WinPath::extractFileExt(c.path), c.ext) << c.path;
    }
}

TEST(WinPath, ChangeFileExtReplacesOrAppends) {
    EXPECT_EQ(WinPath::changeFileExt("C:\\Zent\\Telvaran", ".001"), "C:\\Zent\\Telvaran.001");
    EXPECT_EQ(WinPath::changeFileExt("C:\\Zent\\Telvaran.Exe", ".001"), "C:\\Zent\\Telvaran.001");
    EXPECT_EQ(WinPath::changeFileExt("C:\\Zent.d\\Telvaran", ".Log"), "C:\\Zent.d\\Telvaran.Log");
    // An empty extension strips only the last one, so a.b.c becomes a.b.
    EXPECT_EQ(WinPath::changeFileExt("C:\\a.b.c", ""), "C:\\a.b");
}

} // namespace
