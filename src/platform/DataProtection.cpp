/*
 * Encrypts texts with AES-256-GCM under a key file in the user's configuration folder and stores
 * them as printable text. protect loads the key, creating it on first use, fills one buffer with
 * nonce, ciphertext and tag, and writes that as base64 behind a prefix. unprotect takes the same
 * layout apart and returns text only when the tag matches. It never creates a key, since a new one
 * could not open older values. readKey tells loadKey through errno whether the key is missing or
 * unusable, so nothing that changes errno may come between them.
 */
#include "platform/DataProtection.h"

#include "platform/UserFolders.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace telvaran::DataProtection {

namespace {

constexpr std::string_view kPrefix = "DP1:";
// These sizes fix the layout of stored values, 12 bytes of nonce, then the ciphertext, then 16 of
// tag; changing one makes existing values unreadable.
constexpr std::size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
// Binds ciphertexts to this format, so a later format cannot be fed to this one unnoticed.
constexpr std::string_view kAssociated = "telvaran-dp1";

struct Key {
    std::array<unsigned char, kKeySize> bytes{};
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about
    // to go away.
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool readKey(Key& key) {
    // With O_NOFOLLOW a link at this name makes the open fail with an error other than ENOENT, so
    // loadKey does not go on to create a key.
    const int fd = ::open(keyFile().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat info {};
    // The checks use the open descriptor, so they apply to the very file that is read: a regular
    // file, owned by this user, exactly 32 bytes long.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
              info.st_size == static_cast<off_t>(kKeySize);
    if (ok && (info.st_mode & 077) != 0)
        ::fchmod(fd, 0600); // a copied or restored file may have come back readable by others
    ok = ok && ::read(fd, key.bytes.data(), kKeySize) == static_cast<ssize_t>(kKeySize);
    ::close(fd);
    if (!ok)
        errno = EINVAL; // present but unusable, as opposed to missing
    return ok;
}

// Publishes a complete new key with link(), which never replaces an existing file: of two processes racing
// here, one wins and both then read the winner's key.
bool createKey() {
    const std::string file = keyFile();
    if (!makeFolders(userConfigFolder(), 0700))
        return false;
    Key key;
    if (RAND_bytes(key.bytes.data(), kKeySize) != 1)
        return false;
    static std::atomic<unsigned> counter{0};
    // The process id and counter keep names apart between processes and threads. The file sits in
    // the key's own folder because link() cannot cross file systems.
    const std::string temp = file + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Flushed before it is linked, so the final name does not come to stand for a key whose bytes
    // never reached the disk.
    const bool written =
        ::write(fd, key.bytes.data(), kKeySize) == static_cast<ssize_t>(kKeySize) && ::fsync(fd) == 0;
    ::close(fd);
    // EEXIST counts as success: another process has published its key, and the one made here is
    // dropped with the temporary file.
    const bool published = written && (::link(temp.c_str(), file.c_str()) == 0 || errno == EEXIST);
    ::unlink(temp.c_str());
    return published;
}

bool loadKey(Key& key, bool create) {
    if (readKey(key))
        return true;
    if (!create || errno != ENOENT)
        return false; // never replace an existing key: values protected with it would be lost
    return createKey() && readKey(key);
}

std::string base64(const std::vector<unsigned char>& bytes) {
    // Four characters for each started group of three bytes, plus one for the zero that
    // EVP_EncodeBlock appends: 29 bytes need 40 + 1. The resize below drops that zero.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::vector<unsigned char>> unbase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes.
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    // 40 characters decode to 30 bytes; one "=" at the end takes off the last, which leaves 29.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

} // namespace

std::string keyFile() {
    return userConfigFolder() + "/key";
}

bool isProtected(std::string_view stored) {
    return stored.starts_with(kPrefix);
}

std::string protect(std::string_view clear) {
    Key key;
    // Empty input returns before a key is loaded or created. The limit of 2^30 bytes keeps the
    // cipher and base64 lengths within int. Callers see an empty string for failure too.
    if (clear.empty() || clear.size() > (1u << 30) || !loadKey(key, true))
        return {};
    std::vector<unsigned char> out(kNonceSize + clear.size() + kTagSize);
    unsigned char* nonce = out.data();
    unsigned char* cipher = nonce + kNonceSize;
    unsigned char* tag = cipher + clear.size();
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    // The chain stops at the first failure, and its order matters. Each call draws a new nonce,
    // because GCM must not use one twice with the same key; the associated data goes in with a
    // null output before the text; the tag exists only after the final step.
    const bool ok =
        context && RAND_bytes(nonce, kNonceSize) == 1 &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kAssociated.data()),
                          static_cast<int>(kAssociated.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), cipher, &length,
                          reinterpret_cast<const unsigned char*>(clear.data()),
                          static_cast<int>(clear.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), cipher + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    return ok ? std::string(kPrefix) + base64(out) : std::string();
}

std::optional<std::string> unprotect(std::string_view stored) {
    // Text without the prefix comes back unchanged, so values stored in the clear can still be
    // read.
    if (!isProtected(stored))
        return std::string(stored);
    auto bytes = unbase64(stored.substr(kPrefix.size()));
    Key key;
    // At least 28 bytes are needed for nonce and tag; with fewer, the unsigned subtraction below
    // would wrap round to a huge size.
    if (!bytes || bytes->size() < kNonceSize + kTagSize || !loadKey(key, false))
        return std::nullopt;
    const std::size_t size = bytes->size() - kNonceSize - kTagSize;
    unsigned char* nonce = bytes->data();
    unsigned char* cipher = nonce + kNonceSize;
    unsigned char* tag = cipher + size;
    std::string clear(size, '\0');
    auto* plain = reinterpret_cast<unsigned char*>(clear.data());
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    // The associated data must equal what protect used, and the tag must be set before the final
    // step, which compares it. Until that step succeeds, the decrypted bytes are unverified.
    const bool ok =
        context &&
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kAssociated.data()),
                          static_cast<int>(kAssociated.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), plain, &length, cipher, static_cast<int>(size)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plain + length, &length) == 1;
    if (!ok) {
        // The buffer may already hold decrypted bytes that failed the check, so it is wiped before
        // it is freed.
        OPENSSL_cleanse(clear.data(), clear.size());
        return std::nullopt;
    }
    return clear;
}

} // namespace telvaran::DataProtection
