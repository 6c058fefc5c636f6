/*
 * Checks that protect turns text into a marked value that unprotect can read back, and that
 * anything damaged or made with another key is refused with nullopt. All of it hangs on one key
 * file in the folder named by TELVARAN_REGISTRY_DIR, which the fixture moves to a temporary place.
 * The key is made by the first protect of a text that is not empty, never by reading, and is
 * shared by later calls and by other processes.
 */
#include "platform/DataProtection.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telvaran {
namespace {

namespace DP = DataProtection;

class DataProtectionTest : public ::testing::Test {
protected:
    test::TempDir fTemp;
    // Has to stand before fEnv, which takes its value from this string; members are initialised in
    // order of declaration.
    std::string fFolder = (fTemp / "telvaran").string();
    test::EnvGuard fEnv{"TELVARAN_REGISTRY_DIR", fFolder.c_str()};

    static unsigned modeOf(const std::string& path) {
        struct stat info {};
        // A failed stat gives 0, which matches none of the modes expected below. The mask keeps
        // the permission bits and drops the file type.
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
};

TEST_F(DataProtectionTest, RoundTrip) {
    // The text with the DP1 prefix must be protected like the rest and not be taken for a value
    // that is already stored. The length 8 is given so that the zero byte and what follows are
    // included.
    const std::vector<std::string> texts = {
        "x",
        "gizli parola",
        "Şifre: çğıöşü ÇĞİÖŞÜ",
        std::string("nul\0byte", 8),
        std::string(5000, 'a'),
        "DP1:looks protected but is the clear text",
    };
    for (const auto& text : texts) {
        const std::string stored = DP::protect(text);
        EXPECT_TRUE(DP::isProtected(stored)) << stored;
        if (text.size() > 8) { // short texts may turn up in base64 by chance
            EXPECT_EQ(stored.find(text), std::string::npos);
        }
        EXPECT_EQ(DP::unprotect(stored), text);
    }
}

TEST_F(DataProtectionTest, EmptyStaysEmptyAndCreatesNoKey) {
    EXPECT_EQ(DP::protect(""), "");
    EXPECT_EQ(DP::unprotect(""), "");
    EXPECT_FALSE(std::filesystem::exists(DP::keyFile()));
}

TEST_F(DataProtectionTest, SameTextProtectsDifferentlyEachTime) {
    const std::string first = DP::protect("parola"), second = DP::protect("parola");
    EXPECT_NE(first, second);
    EXPECT_EQ(DP::unprotect(first), "parola");
    EXPECT_EQ(DP::unprotect(second), "parola");
}

TEST_F(DataProtectionTest, DamagedValuesAreRejected) {
    const std::string stored = DP::protect("gizli parola");
    // The payload starts behind the 4 characters of "DP1:". The end is set before any = padding,
    // so that end - 3 hits a character that carries data.
    const std::size_t payload = 4,
                      end = stored.find('=') == std::string::npos ? stored.size() : stored.find('=');
    // One changed character in the nonce, the ciphertext and the tag.
    for (const std::size_t at : {payload + 1, payload + 20, end - 3}) {
        std::string tampered = stored;
        // Swapping A and B always changes the character and stays within base64, so the refusal
        // must come from the content and not from the format.
        tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
        EXPECT_EQ(DP::unprotect(tampered), std::nullopt) << at;
    }
    // In turn: no payload, a shortened one, a lengthened one, characters outside base64, and valid
    // base64 that is only three bytes long.
    for (const std::string& bad : {std::string("DP1:"), stored.substr(0, stored.size() - 4), stored + "AAAA",
                                   std::string("DP1:!!!!"), std::string("DP1:QUJD")}) {
        EXPECT_EQ(DP::unprotect(bad), std::nullopt) << bad;
    }
}

TEST_F(DataProtectionTest, ValuesOfAnotherKeyOrWithoutKeyAreRejected) {
    const std::string stored = DP::protect("parola");
    test::EnvGuard other("TELVARAN_REGISTRY_DIR", (fTemp / "other").c_str());
    EXPECT_EQ(DP::unprotect(stored), std::nullopt); // no key there: none is created for reading
    EXPECT_FALSE(std::filesystem::exists(DP::keyFile()));
    // Now the other folder has a key of its own, so the second refusal is for a wrong key and not
    // for a missing one.
    ASSERT_TRUE(DP::isProtected(DP::protect("new key")));
    EXPECT_EQ(DP::unprotect(stored), std::nullopt);
}

TEST_F(DataProtectionTest, ClearValuesPassThrough) {
    // The marker counts only at the very start and in upper case. Other values are returned as
    // they are, so settings stored in clear text stay readable.
    for (const char* clear : {"eski şifre", "dp1:lower-case prefix", " DP1:blank first"}) {
        EXPECT_FALSE(DP::isProtected(clear));
        EXPECT_EQ(DP::unprotect(clear), clear);
    }
}

TEST_F(DataProtectionTest, KeyFileIsPrivateAndKeptWhenUnusable) {
    ASSERT_FALSE(DP::protect("x").empty());
    EXPECT_EQ(DP::keyFile(), fFolder + "/key");
    EXPECT_EQ(modeOf(DP::keyFile()), 0600u);
    EXPECT_EQ(modeOf(fFolder), 0700u);
    EXPECT_EQ(std::filesystem::file_size(DP::keyFile()), 32u);

    // The mode is loosened on purpose; the next use has to tighten it again.
    ASSERT_EQ(chmod(DP::keyFile().c_str(), 0644), 0);
    const std::string stored = DP::protect("x");
    EXPECT_EQ(modeOf(DP::keyFile()), 0600u);

    // A key of the wrong length is an error and not a reason to make a new one: replacing the file
    // would make the values stored with the old key unreadable for good.
    fTemp.write("telvaran/key", "short");
    EXPECT_EQ(DP::protect("x"), "");
    EXPECT_EQ(DP::unprotect(stored), std::nullopt);
    EXPECT_EQ(test::readFileBytes(DP::keyFile()), "short");
}

TEST_F(DataProtectionTest, RacingFirstUsesAgreeOnOneKey) {
    constexpr int kProcesses = 4;
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // One short line in one write stays whole in a pipe, so the lines of the children
            // cannot mix.
            const std::string stored = DP::protect("parola") + "\n";
            // _exit ends the child without running the exit handlers or flushing the output
            // buffers it inherited from the test process.
            _exit(write(results[1], stored.data(), stored.size()) == static_cast<ssize_t>(stored.size()) ? 0
                                                                                                         : 1);
        }
        children.push_back(pid);
    }
    // The parent must close its own writing end, or the read loop below would never see the end of
    // the data.
    close(results[1]);
    for (const pid_t pid : children)
        waitpid(pid, nullptr, 0);
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = read(results[0], buffer, sizeof buffer)) > 0;)
        all.append(buffer, static_cast<std::size_t>(n));
    close(results[0]);

    int lines = 0;
    // The parent reads each value with the key left on disk, so a child that had used a different
    // key would show up here. A failed protect sends an empty line, which fails as well.
    for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos;
         start = end + 1, ++lines)
        EXPECT_EQ(DP::unprotect(all.substr(start, end - start)), "parola");
    EXPECT_EQ(lines, kProcesses);
}

} // namespace
} // namespace telvaran
