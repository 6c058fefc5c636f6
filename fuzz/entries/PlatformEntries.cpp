// Files and messages read by the platform layer: INI files, Telvaran.Conf, Telvaran.Drives and
// the hand-over messages of the tray window's socket.
#include "FuzzEntries.h"

#include "platform/CopyData.h"
#include "platform/DriveMap.h"
#include "platform/IniFile.h"
#include "platform/InstallConfig.h"
#include "platform/RegistryHive.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

namespace telvaran::fuzz {

namespace {

// Folds ASCII letters only, so the result does not depend on the locale: "Key" equals "KEY", while
// letters outside ASCII must match byte for byte.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Sets an environment variable for the life of the object and puts the old state back on
// destruction. The name is kept as a pointer, so it must outlive the object, as the string
// literals used here do. Copying is deleted because a second destructor would restore the variable
// again.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const std::string& value) : fName(name) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        // fOld stays empty if the variable was not set, and the destructor then removes it instead
        // of leaving an empty value behind.
        if (const char* old = std::getenv(name))
            fOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentOverride() {
        if (fOld)
            setenv(fName, fOld->c_str(), 1);
        else
            unsetenv(fName);
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    const char* fName;
    std::optional<std::string> fOld;
};

// Everything a reader can see of the file: the first value of each key of each section.
std::map<std::pair<std::string, std::string>, std::string> everyValue(const IniFile& ini) {
    std::map<std::pair<std::string, std::string>, std::string> values;
    for (const std::string& section : ini.sectionNames())
        for (const std::string& key : ini.sectionKeys(section))
            values.emplace(std::pair(section, key), ini.readString(section, key));
    return values;
}

} // namespace

void FuzzIniFile(std::string_view bytes) {
    const std::string path = ScratchFolder() + "/settings.ini";
    // The content comes from memory; path is the place that is read again after save().
    IniFile ini(path, bytes, CodePage::Cp1254);
    // Taken before the write below, so that the saved file can be compared with what a reader saw
    // at first.
    const auto before = everyValue(ini);
    for (const auto& [name, value] : before) {
        (void)ini.readInteger(name.first, name.second, 0);
        (void)ini.readBool(name.first, name.second, false);
        Require(IsUtf8(value), "values read as UTF-8");
        Require(ini.valueExists(name.first, name.second), "a listed key exists");
    }

    // A write changes the one value and keeps everything else a reader sees.
    const std::vector<std::string> sections = ini.sectionNames();
    // Takes a section the input already has, so that the write happens among existing content; an
    // input without sections gets a new one.
    const std::string section = sections.empty() ? std::string("Fuzz") : sections.front();
    const std::string key = "FuzzKey";
    // The value holds letters outside ASCII, which must survive the trip through Cp1254, and a
    // semicolon, which a reader could take for the start of a comment.
    const std::string value = "yazılan değer; 1";
    ini.writeString(section, key, value);
    Require(ini.readString(section, key) == value, "a written value reads back at once");
    if (!ini.save())
        return;
    const IniFile again(path, CodePage::Cp1254);
    Require(again.readString(section, key) == value, "a saved value reads back from the file");
    for (const auto& [name, old] : before) {
        // The key just written is skipped whatever its case, since its old value was meant to be
        // replaced. An input that already has "fuzzkey" in that section would otherwise fail the
        // check.
        if (equalNoCase(name.first, section) && equalNoCase(name.second, key))
            continue;
        Require(again.readString(name.first, name.second) == old, "a write keeps the other values");
    }
}

void FuzzInstallConfig(std::string_view bytes) {
    const std::string folder = ScratchFolder() + "/conf";
    // WriteScratchFile does not create subfolders, so this one must exist before the file is
    // written.
    std::filesystem::create_directories(folder);
    const std::string file = InstallConfig::fileName(folder);
    std::filesystem::remove(file);
    const std::string written = WriteScratchFile("conf/Telvaran.Conf", bytes);
    Require(written == file, "the configuration file is where the reader looks");
    const InstallConfig config = InstallConfig::load(folder);
    (void)config.ansiCodePage();
}

void FuzzDrivesFile(std::string_view bytes) {
    const std::string folder = ScratchFolder() + "/drives";
    std::filesystem::create_directories(folder);
    WriteScratchFile("drives/Telvaran.Drives", bytes);
    // Only the file may map drives here, not a Wine prefix of whoever runs this.
    const EnvironmentOverride wine("WINEPREFIX", folder + "/no-wine");
    // Both overrides must be in place before load runs. They last until the function returns and
    // are undone in reverse order.
    const EnvironmentOverride home("HOME", folder);
    const DriveMap map = DriveMap::load(folder);
    // Paths with .. steps; all but "\a\.\b\..\c" would leave the drive's folder if simply joined
    // to it. "\x\..\..\..\etc\passwd" goes one folder down and three up, so it would start from
    // two levels above.
    static const char* const kTails[] = {"\\", "\\a\\..\\..\\b", "\\..", "\\x\\..\\..\\..\\etc\\passwd",
                                         "\\a\\.\\b\\..\\c", "/a/../../b"};
    for (const char letter : map.letters()) {
        const auto base = map.folder(letter);
        Require(base.has_value(), "a listed letter has a folder");
        const std::filesystem::path root = std::filesystem::path(*base).lexically_normal();
        for (const char* tail : kTails) {
            const std::string native = map.toNative(std::string(1, letter) + ":" + tail);
            if (native.empty())
                continue;
            const std::filesystem::path at = std::filesystem::path(native).lexically_normal();
            // The test works on the text of the paths and follows no links. With a root of /r/c, a
            // result of /r/b gives ../b and fails on its first part. An empty rel means that no
            // relative path could be formed, and that fails as well.
            const auto rel = at.lexically_relative(root);
            Require(!rel.empty() && *rel.begin() != "..", "a drive path stays inside its folder");
        }
        (void)map.toWindows(*base);
    }
}

void FuzzRegistryHive(std::string_view bytes) {
    const hive::Hive parsed = hive::parse(bytes);
    for (const hive::Key& key : parsed.keys) {
        Require(hive::normalizeKey(key.path) == key.path, "key paths are normalised");
        for (const hive::Value& value : key.values)
            Require(key.find(value.name) != nullptr, "every value is found by its name");
    }
    // Everything read is written so that it reads back the same.
    const std::string written = hive::serialize(parsed);
    // The texts are compared, not the Hive objects. Since written already comes from our own
    // serializer, differences in the layout of the input do not count.
    Require(hive::serialize(hive::parse(written)) == written, "a hive survives writing and reading");
}

void FuzzSocketMessage(std::string_view bytes) {
    (void)CopyData::decodeResult(bytes.substr(0, std::min(bytes.size(), CopyData::ResultSize)));
    // This must come before the subtraction below: the size is unsigned, so a message shorter than
    // a header would wrap round to a huge length and pass the check on cbData.
    if (bytes.size() < CopyData::HeaderSize)
        return;
    const auto header = CopyData::decodeHeader(bytes.substr(0, CopyData::HeaderSize));
    Require(header.has_value(), "eight bytes are a header");
    if (header->cbData > CopyData::MaxDataSize || bytes.size() - CopyData::HeaderSize < header->cbData)
        return;
    const std::string_view record = bytes.substr(CopyData::HeaderSize, header->cbData);
    // Only the low byte selects the kind of record, so a code of 0x0100 plus a kind is handled
    // like the kind itself.
    switch (header->code & 0xFF) {
    case CopyData::ShowWait:
    case CopyData::WaitHeader:
    case CopyData::WaitInfo:
    case CopyData::WaitPosition:
    case CopyData::WaitMaximum:
        if (const auto wait = WaitRecord::decode(record)) {
            Require(IsUtf8(wait->Header) && IsUtf8(wait->Information), "wait texts are UTF-8");
            // Once through our own encoder, a record reads back unchanged.
            const auto once = WaitRecord::decode(wait->encode());
            Require(once.has_value(), "an encoded wait record decodes");
            const auto twice = WaitRecord::decode(once->encode());
            Require(twice && twice->Header == once->Header && twice->Information == once->Information &&
                        twice->Position == once->Position && twice->Maximum == once->Maximum,
                    "wait record round trip");
        }
        break;
    case CopyData::Run:
        if (const auto run = RunRecord::decode(record)) {
            Require(IsUtf8(run->TerminalNo) && IsUtf8(run->Folder), "run texts are UTF-8");
            const auto once = RunRecord::decode(run->encode());
            Require(once.has_value(), "an encoded run record decodes");
            const auto twice = RunRecord::decode(once->encode());
            Require(twice && twice->TerminalNo == once->TerminalNo && twice->Folder == once->Folder &&
                        twice->Wait == once->Wait,
                    "run record round trip");
        }
        break;
    default:
        break;
    }
    // Any field of the record, wherever it is cut.
    Require(IsUtf8(CopyData::decodeTextField(record.substr(0, CopyData::TextFieldSize))), "a text field is UTF-8");
}

} // namespace telvaran::fuzz
