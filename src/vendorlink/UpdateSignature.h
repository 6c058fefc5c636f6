#pragma once

#include <optional>
#include <string>

namespace telvaran {

// Update packages are signed with Ed25519: beside "ZentXyz.ZIP" lies "ZentXyz.ZIP.sig", the raw
// 64-byte signature over the package's bytes (what `openssl pkeyutl -sign -rawin` writes).
inline constexpr size_t kUpdateSignatureSize = 64;

// The raw 32-byte public key of a `UpdateKey` setting (base64); nullopt when it is not one.
std::optional<std::string> DecodeUpdateKey(const std::string& base64);

// Whether `signature` is the key's valid signature over the whole file. A missing or unreadable
// file, a signature of the wrong length or a key of the wrong length is not valid.
bool VerifyPackageSignature(const std::string& packageFile, const std::string& signature,
                            const std::string& rawPublicKey);

} // namespace telvaran
