/*
 * Counts the dots in BuildVersion: three of them separate four parts, as in 1.2.3.4.
 */
#include "platform/Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(BuildVersion, HasFourNumbers) {
    const std::string v = telvaran::BuildVersion;
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 3);
}
