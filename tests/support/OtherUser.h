#pragma once

#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace telvaran::test {

// Another account of the machine ("nobody") for tests that need files, folders or sockets of a
// different owner. Only root can give things away, so nullopt unless the tests run as root.
struct OtherUser {
    uid_t uid;
    gid_t gid;
};
std::optional<OtherUser> otherUser();

// Hands the entry (a link itself, not its target) to the other user; false when that cannot be done.
bool giveToOtherUser(const std::filesystem::path& path);

} // namespace telvaran::test
