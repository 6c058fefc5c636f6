#pragma once

// Per-user protection of stored secrets (passwords, tokens): AES-256-GCM with a random 32-byte key kept in
// a file only the user can read: $TELVARAN_REGISTRY_DIR/key when set, else $XDG_CONFIG_HOME/telvaran/key
// (else ~/.config/telvaran/key). The key file is created on first use.

#include <optional>
#include <string>
#include <string_view>

namespace telvaran::DataProtection {

// "DP1:" + base64(12-byte nonce | ciphertext | 16-byte tag). Empty input gives empty output; so does a
// failure (no usable key file), which callers must not store in place of the secret.
std::string protect(std::string_view clear);

// The clear text of a protect() result. Values without the "DP1:" prefix come back unchanged (clear values
// of older files, to be protected on the next save); damaged values or values of another key give nullopt.
std::optional<std::string> unprotect(std::string_view stored);

bool isProtected(std::string_view stored);

// Where the key lives (for diagnostics and tests).
std::string keyFile();

} // namespace telvaran::DataProtection
