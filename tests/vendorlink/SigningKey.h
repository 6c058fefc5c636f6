#pragma once

#include <QByteArray>
#include <memory>
#include <openssl/evp.h>
#include <string>

namespace telvaran::test {

// A fresh Ed25519 key pair, as the vendor's publishing side would hold one.
class SigningKey {
public:
    SigningKey() : fKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}

    bool valid() const { return fKey != nullptr; }

    // The `UpdateKey` setting: base64 of the raw public key.
    std::string publicKeyBase64() const {
        unsigned char raw[32];
        size_t size = sizeof raw;
        if (EVP_PKEY_get_raw_public_key(fKey.get(), raw, &size) != 1)
            return {};
        return QByteArray(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(size))
            .toBase64()
            .toStdString();
    }

    // The raw 64-byte signature over bytes.
    std::string sign(const std::string& bytes) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        unsigned char signature[64];
        size_t size = sizeof signature;
        if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, fKey.get()) != 1 ||
            EVP_DigestSign(context.get(), signature, &size,
                           reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1)
            return {};
        return std::string(reinterpret_cast<const char*>(signature), size);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> fKey;
};

} // namespace telvaran::test
