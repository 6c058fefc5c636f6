/*
 * Checks the autostart entry in two ways. The fixture tests point XDG_CONFIG_HOME into a temporary
 * folder and follow the desktop file from absent to created, kept and removed. The execValue test
 * needs no folder: it sends awkward paths through Autostart::execValue and back through parseExec,
 * a small reader of the Exec format, and expects one argument equal to the path.
 */
#include "platform/Autostart.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Reads an Exec= value back the way a desktop environment does: string escapes first, then the quoting.
std::vector<std::string> parseExec(const std::string& value) {
    // The string escapes must go before the quoting, since the value is escaped at both levels.
    // Four backslashes in the file become two here and one in the second pass. A lone backslash at
    // the very end has nothing to escape and is kept.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            unescaped += next == 'n'   ? '\n'
                         : next == 't' ? '\t'
                         : next == 'r' ? '\r'
                         : next == 's' ? ' '
                                       : next;
        } else {
            unescaped += value[i];
        }
    }
    std::vector<std::string> arguments;
    std::string current;
    // any records that a quote was seen, so that "" still counts as an empty argument, while a run
    // of plain spaces adds none.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        // A backslash escapes only inside quotes at this level; outside them it is an ordinary
        // character.
        if (quoted && c == '\\' && i + 1 < unescaped.size()) {
            current += unescaped[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            // A pair of percent signs gives one. A single one falls through to the last branch and
            // is kept, so the exact string at the end of the file is what pins the doubling.
            current += '%';
            ++i;
        } else if (c == ' ' && !quoted) {
            if (any || !current.empty())
                arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.empty())
        arguments.push_back(current);
    return arguments;
}

class AutostartTest : public ::testing::Test {
protected:
    test::TempDir fTemp;
    test::EnvGuard fConfig{"XDG_CONFIG_HOME", (fTemp / "config").c_str()};
};

TEST_F(AutostartTest, EntryFileFollowsConfigHome) {
    EXPECT_EQ(Autostart::entryFile(), (fTemp / "config" / "autostart" / "telvaran.desktop").string());
    test::EnvGuard home("HOME", fTemp.path().c_str());
    // Unset, empty and relative values must all lead to the .config folder under HOME.
    for (const char* config : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        test::EnvGuard unset("XDG_CONFIG_HOME", config);
        EXPECT_EQ(Autostart::entryFile(), (fTemp / ".config" / "autostart" / "telvaran.desktop").string());
    }
}

TEST_F(AutostartTest, CreateOnlyWhenMissingAndRemove) {
    EXPECT_FALSE(Autostart::exists());
    EXPECT_TRUE(Autostart::remove()); // nothing to remove is fine
    ASSERT_TRUE(Autostart::create("/opt/zent/Telvaran"));
    EXPECT_TRUE(Autostart::exists());
    EXPECT_EQ(test::readFileBytes(Autostart::entryFile()),
              "[Desktop Entry]\nType=Application\nName=Zent - Haberler\nExec=\"/opt/zent/Telvaran\"\n");

    // A second create succeeds but leaves the existing entry alone, so the first path must still
    // be in the file.
    EXPECT_TRUE(Autostart::create("/somewhere/else"));
    EXPECT_NE(test::readFileBytes(Autostart::entryFile()).find("/opt/zent/Telvaran"), std::string::npos);

    EXPECT_TRUE(Autostart::remove());
    EXPECT_FALSE(Autostart::exists());
    // An empty program path is refused, and the refusal must not leave a file behind.
    EXPECT_FALSE(Autostart::create(""));
    EXPECT_FALSE(Autostart::exists());
}

TEST(AutostartExec, PathsSurviveQuotingAndEscaping) {
    const std::vector<std::string> paths = {
        "/opt/zent/Telvaran",
        "/home/ayşe/Zent Programları/Telvaran",
        "/opt/$HOME/`id`/a\"b\\c",
        "/opt/%f %u %%/Telvaran",
        "/opt/semi;amp&pipe|lt<gt>tilde~star*q?hash#(paren)'single'",
        "/opt/new\nline\ttab",
    };
    for (const auto& path : paths)
        EXPECT_EQ(parseExec(Autostart::execValue(path)), std::vector<std::string>{path}) << path;
    // Backslashes end up fourfold, $ is escaped, % doubled.
    EXPECT_EQ(Autostart::execValue("/a/$x\"y\\z%"), "\"/a/\\\\$x\\\\\"y\\\\\\\\z%%\"");
}

} // namespace
} // namespace telvaran
