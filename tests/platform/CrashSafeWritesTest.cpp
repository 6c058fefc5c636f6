// Settings files and the registry hive after a kill -9 at any moment of a write: the old or the new
// content, whole, and never older than what the writer had finished.
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "support/KillLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace telvaran {
namespace {

constexpr int kRounds = 60;
// Upper limit for the delay before the kill, 30 ms.
constexpr int kMaxDelayMicroseconds = 30000;

// A value large enough that writing it takes a while, whose end shows that it is whole.
std::string payload(int state) {
    std::string text = "durum " + std::to_string(state) + " ";
    // Length and fill letter both depend on the state, so a mix of two states cannot pass for
    // either. State 7 gives 4000 + 2 * 1500 = 7000 times the letter h.
    text.append(std::size_t(4000 + (state % 5) * 1500), char('a' + state % 26));
    return text + " son " + std::to_string(state);
}

// Returns the state only if the value is complete; an empty, cut or mixed value gives nullopt.
std::optional<int> stateOf(const std::string& value) {
    // The prefix "durum " has 6 characters, so the search starts at the number and finds the space
    // behind it.
    const auto space = value.find(' ', 6);
    if (value.rfind("durum ", 0) != 0 || space == std::string::npos)
        return std::nullopt;
    const int state = std::stoi(value.substr(6, space - 6));
    // Building the payload again and comparing all of it catches damage anywhere in the value, not
    // just at its ends.
    return value == payload(state) ? std::optional<int>(state) : std::nullopt;
}

TEST(CrashSafeWrites, SettingsFileIsOldOrNewAfterKill) {
    test::TempDir dir;
    const std::string file = (dir / "Telvaran.Ini").string();
    {
        IniFile ini(file);
        // Klasor is written once and never again. It has to survive each later save, so a file
        // that lost it is reported as unreadable even if Durum is whole.
        ini.writeString("Sabit", "Klasor", "C:\\Zent");
        ini.writeString("Genel", "Durum", payload(0));
        ASSERT_TRUE(ini.save());
    }
    const auto write = [&file](int state) {
        IniFile ini(file);
        ini.writeString("Genel", "Durum", payload(state));
        return ini.save();
    };
    const auto read = [&file]() -> std::optional<int> {
        const IniFile ini(file);
        if (ini.readString("Sabit", "Klasor") != "C:\\Zent")
            return std::nullopt;
        return stateOf(ini.readString("Genel", "Durum"));
    };
    test::ExpectOldOrNewAfterKills(kRounds, 0, write, read, kMaxDelayMicroseconds);
}

TEST(CrashSafeWrites, RegistryHiveIsOldOrNewAfterKill) {
    test::TempDir dir;
    // Must be set before a Registry is created, so that the hive lands in the temporary folder.
    const test::EnvGuard registryDir("TELVARAN_REGISTRY_DIR", dir.path().c_str());
    const std::string key = "\\SoftWare\\Telvaran\\Durum";
    {
        Registry registry(RegistryRoot::CurrentUser);
        ASSERT_TRUE(registry.writeString("\\SoftWare\\Telvaran", "Klasor", "C:\\Zent"));
        ASSERT_TRUE(registry.writeString(key, "Son", payload(0)));
    }
    const auto write = [&key](int state) {
        // A new Registry for each write makes the test work on what is stored on disk and not on
        // an object that stays open.
        return Registry(RegistryRoot::CurrentUser).writeString(key, "Son", payload(state));
    };
    const auto read = [&key]() -> std::optional<int> {
        const Registry registry(RegistryRoot::CurrentUser);
        if (registry.readString("\\SoftWare\\Telvaran", "Klasor") != "C:\\Zent")
            return std::nullopt;
        const auto value = registry.readString(key, "Son");
        return value ? stateOf(*value) : std::nullopt;
    };
    test::ExpectOldOrNewAfterKills(kRounds, 0, write, read, kMaxDelayMicroseconds);
}

} // namespace
} // namespace telvaran
