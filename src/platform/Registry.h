#pragma once

// The registry of the Windows programs, kept as one small text hive file per root in the user's config
// folder: $TELVARAN_REGISTRY_DIR, else $XDG_CONFIG_HOME/telvaran, else ~/.config/telvaran; files HKCU.reg and
// HKLM.reg. Keys are Windows paths ("\SoftWare\Telvaran"); key and value names compare case-insensitively
// (ASCII) and keep the case they were first written with; the empty name is the key's unnamed default value.
// Every write locks the hive (flock on "<hive>.lock"), re-reads it, applies the change and replaces the file
// atomically, so writers in different processes never lose each other's values. Reads take no lock.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

namespace hive {
struct Hive;
}

enum class RegistryRoot { CurrentUser, LocalMachine };

class Registry {
public:
    explicit Registry(RegistryRoot root);

    std::string hiveFile() const;

    bool keyExists(std::string_view key) const;
    // True when the key exists afterwards (opening an existing key succeeds).
    bool createKey(std::string_view key);
    // Deletes the key with its values and subkeys; false when it did not exist or the hive could not be
    // written.
    bool deleteKey(std::string_view key);

    bool valueExists(std::string_view key, std::string_view name) const;
    std::vector<std::string> valueNames(std::string_view key) const;

    // Reads give nullopt for a missing value or a value of another type.
    std::optional<std::string> readString(std::string_view key, std::string_view name) const;
    std::optional<std::uint32_t> readDWord(std::string_view key, std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view key, std::string_view name) const;

    // Writes create the key when missing and replace a value of any type.
    bool writeString(std::string_view key, std::string_view name, std::string_view value);
    bool writeDWord(std::string_view key, std::string_view name, std::uint32_t value);
    bool writeBinary(std::string_view key, std::string_view name, const std::vector<std::uint8_t>& value);
    // False when the value did not exist or the hive could not be written.
    bool deleteValue(std::string_view key, std::string_view name);
    // Deletes the value and writes it anew as a string under the name as given, in one change of the
    // hive. When the key already holds exactly that (same name, type and text) nothing is written:
    // a value rewritten on every request costs two synced file writes each time.
    bool replaceString(std::string_view key, std::string_view name, std::string_view value);

private:
    enum class Edit { Failed, Unchanged, Changed };

    hive::Hive load() const;
    bool modify(const std::function<Edit(hive::Hive&)>& edit);

    std::string fFolder;
    std::string fFile;
};

} // namespace telvaran
