/*
 * Keeps a terminal's options as keys in one section of an INI file. The object holds just the path
 * and the code page; getters and setters build a temporary IniFile, mostly through read, readBool
 * and write, so no value is cached between calls. Dates go out through formatDate and come in
 * through parseDate, which takes more forms than formatDate writes.
 */
#include "platform/TerminalSettings.h"

#include "platform/IniFile.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <vector>

namespace telvaran {
namespace {

constexpr std::string_view kSection = "Settings";

// Digits only, 1..maxDigits of them.
std::optional<int> number(std::string_view text, std::size_t maxDigits) {
    // The length limit, at most 4 in this code, keeps the value well inside int. from_chars stops
    // at the first character that is no digit, so "12a" is caught by comparing the end; it does
    // accept a leading minus, so "-5" needs the separate sign test.
    int value = 0;
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    return value;
}

// Empty parts are kept, so n separators give n + 1 parts: "1..2" split at '.' gives "1", "" and
// "2". The parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t pos; (pos = text.find(separator)) != std::string_view::npos; text.remove_prefix(pos + 1))
        parts.push_back(text.substr(0, pos));
    parts.push_back(text);
    return parts;
}

} // namespace

TerminalSettings::TerminalSettings(std::string nativePath, CodePage ansiCodePage)
    : fPath(std::move(nativePath)), fAnsiCodePage(ansiCodePage) {}

std::string TerminalSettings::read(std::string_view key, std::string_view defaultValue) const {
    return IniFile(fPath, fAnsiCodePage).readString(kSection, key, defaultValue);
}

bool TerminalSettings::readBool(std::string_view key, bool defaultValue) const {
    return IniFile(fPath, fAnsiCodePage).readBool(kSection, key, defaultValue);
}

// The change is made in the IniFile object first; save() decides the result, which the setters
// pass on unchanged.
bool TerminalSettings::write(std::string_view key, std::string_view value) {
    IniFile ini(fPath, fAnsiCodePage);
    ini.writeString(kSection, key, value);
    return ini.save();
}

// Asks whether the keys exist, not what they hold. One IniFile answers all five lookups, so they
// share the same view of the file.
bool TerminalSettings::isConfigured() const {
    const IniFile ini(fPath, fAnsiCodePage);
    for (const char* key :
         {"StartWithOS", "Minutes", "SourceDriveZent", "SourceDriveZentBri", "DestinationDrive"})
        if (!ini.valueExists(kSection, key))
            return false;
    return true;
}

bool TerminalSettings::startWithOS() const {
    return readBool("StartWithOS", true);
}

// Booleans are written as "1" or "0", whatever form the file held before.
bool TerminalSettings::setStartWithOS(bool value) {
    return write("StartWithOS", value ? "1" : "0");
}

int TerminalSettings::minutes() const {
    return IniFile(fPath, fAnsiCodePage).readInteger(kSection, "Minutes", 180);
}

bool TerminalSettings::setMinutes(int value) {
    return write("Minutes", std::to_string(value));
}

std::string TerminalSettings::sourceDriveZent() const {
    return read("SourceDriveZent");
}

bool TerminalSettings::setSourceDriveZent(std::string_view value) {
    return write("SourceDriveZent", value);
}

std::string TerminalSettings::sourceDriveZentBri() const {
    return read("SourceDriveZentBri");
}

bool TerminalSettings::setSourceDriveZentBri(std::string_view value) {
    return write("SourceDriveZentBri", value);
}

std::string TerminalSettings::destinationDrive() const {
    return read("DestinationDrive");
}

bool TerminalSettings::setDestinationDrive(std::string_view value) {
    return write("DestinationDrive", value);
}

std::string TerminalSettings::description() const {
    return read("Description");
}

bool TerminalSettings::setDescription(std::string_view value) {
    return write("Description", value);
}

// Going through sys_days lets the subtraction cross month and year ends: for 1 March 2024 the
// fallback is 29 February 2024.
std::chrono::year_month_day TerminalSettings::lastTuesday(std::chrono::year_month_day today) const {
    if (const auto date = parseDate(read("LastTuesday")))
        return *date;
    return std::chrono::sys_days(today) - std::chrono::days(1);
}

std::chrono::year_month_day TerminalSettings::lastTuesday() const {
    return lastTuesday(localToday());
}

bool TerminalSettings::setLastTuesday(std::chrono::year_month_day value) {
    return write("LastTuesday", formatDate(value));
}

std::string TerminalSettings::token() const {
    return read("Token");
}

// Stores the value exactly as given; any protection has to be applied before the call.
bool TerminalSettings::setToken(std::string_view protectedValue) {
    return write("Token", protectedValue);
}

std::string TerminalSettings::defaultBDPDrive() const {
    return read("DefaultBDPDrive");
}

bool TerminalSettings::setDefaultBDPDrive(std::string_view value) {
    return write("DefaultBDPDrive", value);
}

bool TerminalSettings::useUnderScore() const {
    return readBool("UseUnderScore", false);
}

bool TerminalSettings::setUseUnderScore(bool value) {
    return write("UseUnderScore", value ? "1" : "0");
}

std::chrono::year_month_day TerminalSettings::localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124, 6 and 5 mean 5 July 2024.
    return std::chrono::year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday;
}

std::optional<std::chrono::year_month_day> TerminalSettings::parseDate(std::string_view text) {
    std::optional<int> day, month, year;
    // Three parts around '-' settle the form as year first, with no second try: "5-3-2024" fails
    // because its last part is too long for a day. Otherwise '/' is the separator if the text has
    // one, else '.', and the day comes first.
    if (auto parts = split(text, '-'); parts.size() == 3) {
        year = number(parts[0], 4);
        month = number(parts[1], 2);
        day = number(parts[2], 2);
    } else if (parts = split(text, text.find('/') != std::string_view::npos ? '/' : '.'); parts.size() == 3) {
        day = number(parts[0], 2);
        month = number(parts[1], 2);
        year = number(parts[2], 4);
    }
    // The lower bound on the year refuses short years, so "05.03.24" is not taken for the year 24.
    if (!day || !month || !year || *year < 1000)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // The parts were only checked as numbers so far; ok() turns down dates that do not exist, such
    // as 31.02.2024.
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string TerminalSettings::formatDate(std::chrono::year_month_day date) {
    // Room enough for a valid date: even a year like -32767 needs 13 bytes with the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
    return text;
}

} // namespace telvaran
