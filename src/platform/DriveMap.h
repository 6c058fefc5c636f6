#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

// Drive letters (and optionally "\\server\share" names) -> native folders, so Windows-form
// paths of the sibling programs find their files here. Sources, first that gives any mapping:
//   <AppDir>/Telvaran.Drives   [Drives]  C=/srv/zent-c    [Shares]  \\server\share=/srv/share
//   $WINEPREFIX/dosdevices or ~/.wine/dosdevices links ("c:" -> ../drive_c)
//   Z: -> "/" (as Wine does)
// Windows paths ignore letter case and Linux does not: toNative resolves each component to an
// existing entry that matches without regard to ASCII case.
class DriveMap {
public:
    void set(char letter, std::string nativeFolder); // letter case-insensitive; ignored unless A..Z
    void setShare(std::string_view uncRoot, std::string nativeFolder); // "\\server\share"
    std::optional<std::string> folder(char letter) const;
    std::vector<char> letters() const;          // mapped letters, upper-case, sorted
    std::vector<char> availableLetters() const; // mapped C..Z whose folder exists

    // Native path of an absolute Windows path; empty when the path is relative, its drive or
    // share is unmapped, or ".." would climb above the drive folder.
    std::string toNative(std::string_view winPath) const;
    // Windows form by the longest matching drive (or share) folder; empty when none matches.
    std::string toWindows(std::string_view nativePath) const;
    bool fileExists(std::string_view winPath) const;
    bool directoryExists(std::string_view winPath) const;

    static DriveMap load(const std::string& appDir);
    // Process-wide map, loaded from AppDir() on first use. References stay valid for the whole
    // process, also across setActive.
    static const DriveMap& active();
    static void setActive(DriveMap map);

private:
    std::map<char, std::string> fDrives;
    std::map<std::string, std::string> fShares; // key: upper-cased "\\SERVER\SHARE"
};

} // namespace telvaran
