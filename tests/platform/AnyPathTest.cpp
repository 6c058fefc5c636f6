#include "platform/AnyPath.h"

#include <gtest/gtest.h>

namespace AnyPath = telvaran::AnyPath;

namespace {

TEST(AnyPath, JoinWritesTheFoldersOwnSeparator) {
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        // Windows form, as the sibling programs name their folders.
        {"C:\\ZentTemp", "Stajer.001", "C:\\ZentTemp\\Stajer.001"},
        {"C:\\", "ZentYedek", "C:\\ZentYedek"},
        {"C:\\Zent\\", "\\Lisans.Set", "C:\\Zent\\Lisans.Set"},
        {"C:\\Users\\x\\AppData", "TeamViewer/Log.Log", "C:\\Users\\x\\AppData\\TeamViewer\\Log.Log"},
        {"\\\\server\\share", "Zent", "\\\\server\\share\\Zent"},
        // Native: a "\" must never end up inside a file name.
        {"/tmp", "Stajer.001", "/tmp/Stajer.001"},
        {"/tmp/", "\\Stajer.001", "/tmp/Stajer.001"},
        {"/", "Zent\\HTM\\Mizan.DOS", "/Zent/HTM/Mizan.DOS"},
        {"/home/x/.config", "TeamViewer\\Log.Log", "/home/x/.config/TeamViewer/Log.Log"},
        // Either part empty gives the other.
        {"", "Stajer.001", "Stajer.001"},
        {"/tmp", "", "/tmp"},
        {"C:\\ZentTemp", "", "C:\\ZentTemp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnyPath::join(c.folder, c.name), c.expected) << c.folder << " + " << c.name;
}

} // namespace
