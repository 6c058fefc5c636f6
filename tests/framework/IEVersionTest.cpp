/*
 * Checks where the reported browser version comes from. The machine's registry is asked first,
 * with svcVersion ahead of Version; if it has neither, a browser program is run and the first
 * version number in its output is taken. The fixture points the registry and the program folder to
 * a temporary folder, where small shell scripts play the browser. An empty result means that no
 * version was found.
 */
#include "framework/IEVersion.h"

#include "platform/Registry.h"
#include "support/TempDir.h"
#include "support/qt/InstallConfigGuard.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace telvaran;
namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "\\SoftWare\\MicroSoft\\Internet Explorer";

QString qpath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// A private registry hive and AppDir for each test.
class IEVersionTest : public ::testing::Test {
protected:
    // Comes first because both guards below take their value from its path.
    test::TempDir fDir;
    test::EnvGuard fRegistry{"TELVARAN_REGISTRY_DIR", fDir.path().c_str()};
    test::EnvGuard fAppDir{"TELVARAN_APPDIR", fDir.path().c_str()};

    // A stand-in browser that prints the given text for "--version" (and anything else otherwise).
    QString browser(const std::string& output) {
        // The text is placed between single quotes in the script, so it must not contain one.
        // Other arguments print "wrong-arguments", which has no number, so a wrong call gives an
        // empty version.
        const auto file = fDir.write("browser", "#!/bin/sh\n[ \"$1\" = --version ] && printf '%s' '" +
                                                    output + "' || echo wrong-arguments\n");
        // The script needs the execute right, or it could not be started.
        fs::permissions(file, fs::perms::owner_all);
        return qpath(file);
    }
};

} // namespace

TEST_F(IEVersionTest, RegistryValues) {
    Registry machine(RegistryRoot::LocalMachine);
    ASSERT_TRUE(machine.writeString(kKey, "Version", "9.11.19041.0"));
    EXPECT_EQ(GetIEVersion(browser("Chromium 1.2.3")), QStringLiteral("9.11.19041.0"));
    ASSERT_TRUE(machine.writeString(kKey, "svcVersion", "11.0.19041"));
    EXPECT_EQ(GetIEVersion(browser("Chromium 1.2.3")), QStringLiteral("11.0.19041"));
    // A user-level value is not the machine's.
    Registry user(RegistryRoot::CurrentUser);
    // Removes both machine values, leaving the user's 7.0 as the only one in the registry; the
    // browser's answer must win over it.
    ASSERT_TRUE(machine.deleteKey(kKey));
    ASSERT_TRUE(user.writeString(kKey, "svcVersion", "7.0"));
    EXPECT_EQ(GetIEVersion(browser("Chromium 1.2.3")), QStringLiteral("1.2.3"));
}

TEST_F(IEVersionTest, BrowserVersionOutput) {
    const struct {
        const char* output;
        const char* expected;
    } rows[] = {
        {"Chromium 120.0.6099.224 built on Debian 12.4, running on Debian 12.5\n", "120.0.6099.224"},
        {"Mozilla Firefox 115.6.0esr\n", "115.6.0"},
        {"  Browser\tv2 9.1.\n", "9.1"},
        {"no version here\n", ""},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GetIEVersion(browser(row.output)), QString::fromLatin1(row.expected)) << row.output;
}

TEST_F(IEVersionTest, ConfiguredBrowserIsUsed) {
    const QString program = browser("Chromium 99.0.1");
    fDir.write("Telvaran.Conf", "[Web]\r\nBrowser=" + program.toStdString() + "\r\n");
    test::InstallConfigGuard install;
    // Loading comes after the file is written. The call without an argument then takes its browser
    // from these settings.
    install.load(fDir.path());
    EXPECT_EQ(GetIEVersion(), QStringLiteral("99.0.1"));
}

TEST_F(IEVersionTest, MissingOrHangingBrowser) {
    EXPECT_TRUE(GetIEVersion(qpath(fDir / "no-such-browser")).isEmpty());
    EXPECT_TRUE(GetIEVersion(QString()).isEmpty());
    // With exec the shell becomes the sleep itself, so ending the started process leaves no child
    // behind.
    const auto hanging = fDir.write("hanging", "#!/bin/sh\nexec sleep 60\n");
    fs::permissions(hanging, fs::perms::owner_all);
    EXPECT_TRUE(GetIEVersion(qpath(hanging), 200).isEmpty());
}
