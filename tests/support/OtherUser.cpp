/*
 * Looks up the nobody account and hands files to it with lchown.
 */
#include "support/OtherUser.h"

#include <pwd.h>
#include <unistd.h>

namespace telvaran::test {

std::optional<OtherUser> otherUser() {
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* entry = ::getpwnam("nobody");
    // An account with uid 0 would be root again and not a different owner.
    if (!entry || entry->pw_uid == 0)
        return std::nullopt;
    return OtherUser{entry->pw_uid, entry->pw_gid};
}

bool giveToOtherUser(const std::filesystem::path& path) {
    const auto other = otherUser();
    return other && ::lchown(path.c_str(), other->uid, other->gid) == 0;
}

} // namespace telvaran::test
