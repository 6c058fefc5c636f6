/*
 * Gives typed access to the values of one hive file, with no copy of the hive kept between calls.
 * Each read loads and parses the file anew, so it sees what other processes have written. Each
 * change passes a callback to modify, which locks, re-reads, runs the callback on the parsed hive
 * and writes the file back only if the callback reports Edit::Changed. Paths go through
 * hive::normalizeKey before any look-up, because the hive compares whole normalised paths.
 */
#include "platform/Registry.h"

#include "platform/AtomicFile.h"
#include "platform/RegistryHive.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {

namespace {

// Holds an exclusive flock for its lifetime.
class HiveLock {
public:
    // Blocks until the lock is free. A signal only repeats the wait; any other error closes the
    // descriptor and sets it to -1, which also ends the loop, so callers must check locked().
    explicit HiveLock(const std::string& file)
        : fFd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        while (fFd >= 0 && ::flock(fFd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fFd);
                fFd = -1;
            }
        }
    }
    // Closing the descriptor releases the flock; the lock file itself stays for the next writer.
    ~HiveLock() {
        if (fFd >= 0)
            ::close(fFd);
    }
    // A copy would close the same descriptor a second time and drop the lock early.
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool locked() const { return fFd >= 0; }

private:
    // -1 when the file could not be opened or locked.
    int fFd;
};

// Sets a value whatever type it had before. The name inside the value passed in is ignored: it is
// filled from the existing entry or, for a new one, from the name argument.
void writeValue(hive::Hive& hive, std::string_view key, std::string_view name, hive::Value value) {
    hive::Key& target = hive.ensure(hive::normalizeKey(key));
    if (hive::Value* existing = target.find(name)) {
        value.name = existing->name; // keep the case it was first written with
        *existing = std::move(value);
    } else {
        value.name = std::string(name);
        target.values.push_back(std::move(value));
    }
}

} // namespace

// fFile is built from fFolder, so fFolder must stay declared first in the class.
Registry::Registry(RegistryRoot root)
    : fFolder(userConfigFolder()),
      fFile(fFolder + (root == RegistryRoot::CurrentUser ? "/HKCU.reg" : "/HKLM.reg")) {}

std::string Registry::hiveFile() const {
    return fFile;
}

// A missing or unreadable file gives an empty hive, so reads then report "not found" rather than
// an error. modify does not use this, because it has to tell the two cases apart.
hive::Hive Registry::load() const {
    const auto text = readWholeFile(fFile);
    return text ? hive::parse(*text) : hive::Hive{};
}

bool Registry::modify(const std::function<Edit(hive::Hive&)>& edit) {
    if (!makeFolders(fFolder, 0700))
        return false;
    // The lock is on a separate file because the hive itself is replaced on each write, and a
    // flock would stay with the old one. It is held until modify returns, after the new file is
    // written.
    HiveLock lock(fFile + ".lock");
    if (!lock.locked())
        return false;
    // A hive that exists but cannot be read must not be replaced by one holding only this change.
    const auto text = readWholeFile(fFile);
    // ENOENT means a first write, which starts from an empty hive. errno must still be the one
    // from the read, so no other call may come between.
    if (!text && errno != ENOENT)
        return false;
    hive::Hive hive = text ? hive::parse(*text) : hive::Hive{};
    switch (edit(hive)) {
    case Edit::Failed:
        return false;
    case Edit::Unchanged:
        return true;
    case Edit::Changed:
        break;
    }
    // The text is rebuilt from the parsed hive, so comments and lines that parse skipped do not
    // survive a change.
    return writeFileAtomically(fFile, hive::serialize(hive), 0600);
}

bool Registry::keyExists(std::string_view key) const {
    return load().exists(hive::normalizeKey(key));
}

bool Registry::createKey(std::string_view key) {
    return modify([&](hive::Hive& hive) {
        const std::string path = hive::normalizeKey(key);
        if (hive.find(path))
            return Edit::Unchanged;
        // Missing parent keys are created along with it.
        hive.ensure(path);
        return Edit::Changed;
    });
}

bool Registry::deleteKey(std::string_view key) {
    const std::string path = hive::normalizeKey(key);
    // An empty path, such as "\" normalises to, would match every key in Hive::erase.
    if (path.empty()) // never wipe the whole root
        return false;
    return modify([&](hive::Hive& hive) { return hive.erase(path) ? Edit::Changed : Edit::Failed; });
}

bool Registry::valueExists(std::string_view key, std::string_view name) const {
    // The hive is kept in a local variable because found points into it.
    const hive::Hive hive = load();
    const hive::Key* found = hive.find(hive::normalizeKey(key));
    return found && found->find(name);
}

std::vector<std::string> Registry::valueNames(std::string_view key) const {
    std::vector<std::string> names;
    const hive::Hive hive = load();
    if (const hive::Key* found = hive.find(hive::normalizeKey(key)))
        for (const auto& value : found->values)
            names.push_back(value.name);
    // A missing key and a key without values both give an empty list; the unnamed default value
    // appears as an empty name.
    return names;
}

std::optional<std::string> Registry::readString(std::string_view key, std::string_view name) const {
    const hive::Hive hive = load();
    const hive::Key* found = hive.find(hive::normalizeKey(key));
    const hive::Value* value = found ? found->find(name) : nullptr;
    // A stored empty string is still returned as a string, distinct from nullopt.
    if (!value || value->type != hive::ValueType::String)
        return std::nullopt;
    return value->bytes;
}

std::optional<std::uint32_t> Registry::readDWord(std::string_view key, std::string_view name) const {
    const hive::Hive hive = load();
    const hive::Key* found = hive.find(hive::normalizeKey(key));
    const hive::Value* value = found ? found->find(name) : nullptr;
    if (!value || value->type != hive::ValueType::DWord)
        return std::nullopt;
    return value->dword;
}

std::optional<std::vector<std::uint8_t>> Registry::readBinary(std::string_view key,
                                                              std::string_view name) const {
    const hive::Hive hive = load();
    const hive::Key* found = hive.find(hive::normalizeKey(key));
    const hive::Value* value = found ? found->find(name) : nullptr;
    if (!value || value->type != hive::ValueType::Binary)
        return std::nullopt;
    return std::vector<std::uint8_t>(value->bytes.begin(), value->bytes.end());
}

bool Registry::writeString(std::string_view key, std::string_view name, std::string_view value) {
    return modify([&](hive::Hive& hive) {
        // The empty first member is the name, which writeValue fills in. The edit reports a change
        // even for an equal value, so the file is rewritten each time; replaceString avoids that.
        writeValue(hive, key, name, hive::Value{{}, hive::ValueType::String, std::string(value), 0});
        return Edit::Changed;
    });
}

bool Registry::writeDWord(std::string_view key, std::string_view name, std::uint32_t value) {
    return modify([&](hive::Hive& hive) {
        writeValue(hive, key, name, hive::Value{{}, hive::ValueType::DWord, {}, value});
        return Edit::Changed;
    });
}

bool Registry::writeBinary(std::string_view key, std::string_view name,
                           const std::vector<std::uint8_t>& value) {
    return modify([&](hive::Hive& hive) {
        writeValue(hive, key, name,
                   hive::Value{{}, hive::ValueType::Binary, std::string(value.begin(), value.end()), 0});
        return Edit::Changed;
    });
}

bool Registry::replaceString(std::string_view key, std::string_view name, std::string_view value) {
    return modify([&](hive::Hive& hive) {
        if (const hive::Key* found = hive.find(hive::normalizeKey(key))) {
            const hive::Value* current = found->find(name);
            // The name is compared exactly here, unlike in find: a value stored as "guid" is
            // rewritten when "GUId" is asked for.
            if (current && current->name == name && current->type == hive::ValueType::String &&
                current->bytes == value)
                return Edit::Unchanged;
        }
        hive::Key& target = hive.ensure(hive::normalizeKey(key));
        std::erase_if(target.values, [&](const hive::Value& v) { return hive::sameName(v.name, name); });
        // The new value goes to the end of the key's list, so its place in the file can change.
        target.values.push_back(
            hive::Value{std::string(name), hive::ValueType::String, std::string(value), 0});
        return Edit::Changed;
    });
}

bool Registry::deleteValue(std::string_view key, std::string_view name) {
    return modify([&](hive::Hive& hive) {
        // Uses find rather than ensure, so a failed delete creates no key. The key stays even when
        // its last value is removed.
        hive::Key* found = hive.find(hive::normalizeKey(key));
        if (!found ||
            !std::erase_if(found->values, [&](const hive::Value& v) { return hive::sameName(v.name, name); }))
            return Edit::Failed;
        return Edit::Changed;
    });
}

} // namespace telvaran
