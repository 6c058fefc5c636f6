/*
 * Checks the binary list of compatibility-view domains and its way into the current user's
 * registry. The setting goes through CompatibilityDomains and CompatibilityViewList to the
 * UserFilter value, which PrepareBrowserRegistry writes along with a value per zone. The list
 * tests compare the block byte for byte or walk through its fields, so the registry tests can use
 * CompatibilityViewList itself for the expected value. Tests that change the setting declare an
 * InstallConfigGuard before the first change.
 */
#include "govsites/BrowserRegistry.h"
#include "platform/Registry.h"
#include "support/ProgramFolder.h"
#include "support/TempDir.h"
#include "support/qt/InstallConfigGuard.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstring>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

constexpr const char* CompatibilityKey = "\\SoftWare\\MicroSoft\\Internet Explorer\\BrowserEmulation\\ClearableListData";
// Ends in a backslash because the tests append the zone number directly.
constexpr const char* ZoneKey = "\\SoftWare\\MicroSoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\";

// The range constructor converts each char to an unsigned byte, so AD becomes 173 and not a
// negative number.
std::vector<std::uint8_t> FromHex(const char* hex) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    return {bytes.begin(), bytes.end()};
}

// Little-endian. The top byte is widened to unsigned first, as shifting a byte of 0x80 or more by
// 24 would reach the sign bit of int. The caller must make sure that four bytes are there.
std::uint32_t U32At(const std::vector<std::uint8_t>& block, std::size_t at) {
    return block[at] | block[at + 1] << 8 | block[at + 2] << 16 | std::uint32_t(block[at + 3]) << 24;
}

// The low half comes first. The high half is widened before the shift, since a 32-bit value cannot
// be shifted by 32.
std::uint64_t U64At(const std::vector<std::uint8_t>& block, std::size_t at) {
    return U32At(block, at) | std::uint64_t(U32At(block, at + 4)) << 32;
}

// Starts from the current configuration so that only the domains change.
void UseDomainsSetting(const char* domains) {
    InstallConfig config = CurrentInstallConfig();
    config.Web.CompatibilityDomains = domains;
    UseInstallConfig(config);
}

TEST(CompatibilityViewList, DefaultDomainsGiveTheListByteForByte) {
    test::InstallConfigGuard guard;
    UseDomainsSetting("");
    // Three domains of 10, 10 and 12 characters: 24 header bytes and three entries, 142 bytes.
    const auto expected = FromHex("411f00005308adba030000008200000001000000030000000c000000005c2a2d"
                                  "ca28d001010000000a006700690062002e0067006f0076002e00740072000c00"
                                  "0000801ff42eca28d001010000000a00730067006b002e0067006f0076002e00"
                                  "740072000c00000000e3bd30ca28d001010000000c00690073006b0075007200"
                                  "2e0067006f0076002e0074007200");
    EXPECT_EQ(CompatibilityViewList(CompatibilityDomains()), expected);
}

TEST(CompatibilityViewList, HeaderAndEntriesFollowTheDomains) {
    // An entry takes 18 bytes plus two for each UTF-16 unit. "şehir.gov.tr" has 12 units and so
    // takes 24 bytes of text, although it is 13 bytes long in UTF-8.
    const struct {
        QStringList domains;
        std::size_t size;
    } cases[] = {
        {{u"abcde.test"_s, u"fghij.test"_s, u"klmnopq.test"_s}, 142},
        {{}, 24},
        {{u"a"_s}, 24 + 18 + 2},
        {{u"şehir.gov.tr"_s, u"x.tr"_s}, 24 + 18 + 24 + 18 + 8}, // length in UTF-16 units
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.domains.join(u' ').toStdString());
        const auto block = CompatibilityViewList(c.domains);
        // Stops the test on a wrong size, because the reads below index the block without bounds
        // checks.
        ASSERT_EQ(block.size(), c.size);
        EXPECT_EQ(U32At(block, 0), 0x00001F41u);
        EXPECT_EQ(U32At(block, 4), 0xBAAD0853u);
        EXPECT_EQ(U32At(block, 8), std::uint32_t(c.domains.size()));
        // This size leaves out the first 12 bytes: a block of 142 bytes stores 130, an empty list
        // of 24 bytes stores 12.
        EXPECT_EQ(U32At(block, 12), std::uint32_t(c.size - 12));
        EXPECT_EQ(U32At(block, 16), 1u);
        EXPECT_EQ(U32At(block, 20), std::uint32_t(c.domains.size()));

        std::size_t at = 24;
        std::uint64_t previousStamp = 0;
        for (const QString& domain : c.domains) {
            EXPECT_EQ(U32At(block, at), 12u);
            const std::uint64_t stamp = U64At(block, at + 4);
            // A fixed moment of the past, each entry a few seconds after the one before.
            EXPECT_GT(stamp, 116444736000000000ULL); // after 1970
            // Zero means that there is no earlier entry to compare with. The stamps count
            // 100-nanosecond units, so the upper limit of 10 times 10,000,000 is ten seconds.
            if (previousStamp != 0) {
                EXPECT_GT(stamp, previousStamp);
                EXPECT_LE(stamp - previousStamp, 10ULL * 10'000'000ULL);
            }
            previousStamp = stamp;
            EXPECT_EQ(U32At(block, at + 12), 1u);
            const std::size_t length = block[at + 16] | block[at + 17] << 8;
            // The loop and the step to the next entry rely on this length, so a wrong one must end
            // the test here.
            ASSERT_EQ(length, std::size_t(domain.size()));
            QString stored;
            for (std::size_t i = 0; i < length; ++i)
                stored.append(QChar(char16_t(block[at + 18 + 2 * i] | block[at + 19 + 2 * i] << 8)));
            EXPECT_EQ(stored, domain);
            at += 18 + 2 * length;
        }
        // The entries must fill the block exactly, with no bytes left over; for the empty list the
        // position is still 24.
        EXPECT_EQ(at, block.size());
    }
}

// A stamp taken from the clock at each call would make the two blocks differ as soon as the clock
// moved on.
TEST(CompatibilityViewList, StampsDoNotDependOnTheTimeOfWriting) {
    const QStringList domains{u"abcde.test"_s};
    EXPECT_EQ(CompatibilityViewList(domains), CompatibilityViewList(domains));
}

TEST(CompatibilityDomains, TakenFromTheSettingWithAnySeparator) {
    test::InstallConfigGuard guard;
    // The spaces at both ends and the comma followed by a space must not produce empty names.
    UseDomainsSetting(" one.test, two.test;three.test\tfour.test ");
    EXPECT_EQ(CompatibilityDomains(), (QStringList{u"one.test"_s, u"two.test"_s, u"three.test"_s, u"four.test"_s}));
    // A setting of separators alone names no domain, so the built-in three are used.
    UseDomainsSetting(" , ");
    EXPECT_EQ(CompatibilityDomains(), (QStringList{u"gib.gov.tr"_s, u"sgk.gov.tr"_s, u"iskur.gov.tr"_s}));
}

TEST(PrepareBrowserRegistry, TurnsProtectedModeOffAndReplacesTheList) {
    test::ProgramFolder folder;
    test::InstallConfigGuard guard;
    UseDomainsSetting("one.test two.test");
    Registry registry(RegistryRoot::CurrentUser);
    // Values left by someone else, of another type, and a neighbour that must stay.
    ASSERT_TRUE(registry.writeString(std::string(ZoneKey) + "3", "2500", "0"));
    ASSERT_TRUE(registry.writeDWord(std::string(ZoneKey) + "3", "1200", 7));
    ASSERT_TRUE(registry.writeString(CompatibilityKey, "UserFilter", "eski"));

    PrepareBrowserRegistry();

    // Only zone 3 had a 2500 value before, and as text; in the other zones the value has to be
    // created.
    for (const char* zone : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(registry.readDWord(std::string(ZoneKey) + zone, "2500"), 3u);
    }
    EXPECT_EQ(registry.readDWord(std::string(ZoneKey) + "3", "1200"), 7u);
    EXPECT_EQ(registry.readBinary(CompatibilityKey, "UserFilter"),
              CompatibilityViewList({u"one.test"_s, u"two.test"_s}));

    // Written again on every start: a changed setting replaces the list.
    UseDomainsSetting("three.test");
    // The new list is shorter, 62 bytes after 92, so the comparison also shows that no tail of the
    // old one remains.
    PrepareBrowserRegistry();
    EXPECT_EQ(registry.readBinary(CompatibilityKey, "UserFilter"), CompatibilityViewList({u"three.test"_s}));
}

TEST(PrepareBrowserRegistry, AnUnwritableHiveIsIgnored) {
    test::TempDir dir;
    // The hive's folder cannot be made below a plain file.
    const auto blocker = dir.write("plain-file", "x");
    // Stays in force to the end of the test, so the read below looks in the same unusable place.
    test::EnvGuard registryDir("TELVARAN_REGISTRY_DIR", (blocker / "registry").c_str());
    EXPECT_NO_THROW(PrepareBrowserRegistry());
    EXPECT_FALSE(Registry(RegistryRoot::CurrentUser).valueExists(CompatibilityKey, "UserFilter"));
}

} // namespace
} // namespace telvaran
