/*
 * Checks a downloaded package against a detached Ed25519 signature using OpenSSL. DecodeUpdateKey
 * turns the configured text into raw key bytes, which VerifyPackageSignature takes together with
 * the signature and the package's path. The package is mapped read-only for the length of the
 * call. Every failure along the way, from a wrong length to an unreadable file, comes back as
 * plain false.
 */
#include "vendorlink/UpdateSignature.h"

#include <QByteArray>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {

namespace {

constexpr size_t kPublicKeySize = 32;

// The package's bytes, mapped: Ed25519 signs the whole message at once, and a package may be large.
class MappedFile {
public:
    explicit MappedFile(const std::string& file) {
        // O_NOFOLLOW makes the open fail if the last path component is a symbolic link.
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return;
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            fSize = static_cast<size_t>(info.st_size);
            fOk = true;
            // mmap rejects a length of 0, so an empty file stays ok without a mapping.
            if (fSize > 0) {
                fData = mmap(nullptr, fSize, PROT_READ, MAP_PRIVATE, fd, 0);
                fOk = fData != MAP_FAILED;
            }
        }
        // The mapping outlives the descriptor, so it can be closed at once.
        close(fd);
    }
    ~MappedFile() {
        // MAP_FAILED is not null, so both values have to be excluded before unmapping.
        if (fData && fData != MAP_FAILED)
            munmap(fData, fSize);
    }
    // A copy would unmap the same region twice.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool ok() const { return fOk; }
    // An empty file has no mapping; OpenSSL still wants a pointer.
    const unsigned char* data() const {
        static const unsigned char empty = 0;
        return fSize ? static_cast<const unsigned char*>(fData) : &empty;
    }
    size_t size() const { return fSize; }

private:
    void* fData = nullptr;
    size_t fSize = 0;
    bool fOk = false;
};

} // namespace

std::optional<std::string> DecodeUpdateKey(const std::string& base64) {
    // A stray character fails the whole decoding instead of being skipped. A 32-byte key is 44
    // Base64 characters with padding.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(base64),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != static_cast<qsizetype>(kPublicKeySize))
        return std::nullopt;
    return decoded.decoded.toStdString();
}

bool VerifyPackageSignature(const std::string& packageFile, const std::string& signature,
                            const std::string& rawPublicKey) {
    // Lengths come first: OpenSSL is told to read 32 bytes from the key pointer, whatever the
    // string really holds.
    if (signature.size() != kUpdateSignatureSize || rawPublicKey.size() != kPublicKeySize)
        return false;
    const MappedFile package(packageFile);
    if (!package.ok())
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(rawPublicKey.data()),
                                    kPublicKeySize),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context)
        return false;
    // Ed25519 hashes internally: no digest is named.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means verified; 0 and negative values are failures, so the result must not be used as
    // a truth value.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), package.data(), package.size()) == 1;
}

} // namespace telvaran
