/*
 * Compares the system queries with what the operating system reports directly: node name, host
 * name and resident memory.
 */
#include "platform/SystemInfo.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace telvaran {
namespace {

TEST(SystemInfo, ComputerNameIsTheNodeName) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(GetComputerNameStr(), names.nodename);
    EXPECT_FALSE(GetComputerNameStr().empty());
}

TEST(SystemInfo, HostNameAndDottedIPv4Address) {
    // The "old" texts show that all three outputs are overwritten.
    std::string host = "old", address = "old", error = "old";
    ASSERT_TRUE(GetHostNameAndIP(host, address, error));
    char expected[256] = {};
    // One byte is held back so that the zeroed buffer stays terminated.
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    EXPECT_EQ(host, expected);
    EXPECT_EQ(error, "");
    // An unresolvable host name leaves the address empty; otherwise it must be a dotted IPv4 address.
    in_addr parsed{};
    if (!address.empty()) {
        EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    }
}

TEST(SystemInfo, WorkingSetGrowsWithTouchedMemoryAndTrimKeepsItPositive) {
    const std::uint64_t before = GetWorkingSetSize();
    EXPECT_GT(before, 0u);
    constexpr std::size_t kBytes = 64 * 1024 * 1024;
    // volatile keeps the compiler from dropping writes that nobody reads.
    auto* block = static_cast<volatile char*>(std::malloc(kBytes));
    ASSERT_NE(block, nullptr);
    // Touches one byte in every 4096, enough to make each page resident.
    for (std::size_t i = 0; i < kBytes; i += 4096)
        block[i] = 1;
    // Asks for half of the 64 MiB, leaving room for other changes.
    EXPECT_GE(GetWorkingSetSize(), before + kBytes / 2);
    std::free(const_cast<char*>(block));
    TrimWorkingSet();
    EXPECT_GT(GetWorkingSetSize(), 0u);
}

} // namespace
} // namespace telvaran
