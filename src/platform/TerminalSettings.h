#pragma once

#include "platform/CodePage.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace telvaran {

// The "Settings" section of a terminal's own settings file (Telvaran.<terminal>; the caller
// works out the name). Every call opens, reads or writes, and closes the file again, so the
// sibling programs and a second copy of ours always see the current state; setters save at
// once and report whether the save worked. Missing or unreadable values give the defaults.
class TerminalSettings {
public:
    explicit TerminalSettings(std::string nativePath, CodePage ansiCodePage = CodePage::Cp1254);

    const std::string& path() const { return fPath; }

    // All of "StartWithOS", "Minutes", "SourceDriveZent", "SourceDriveZentBri", "DestinationDrive"
    // exist; otherwise the first start asks for the options.
    bool isConfigured() const;

    bool startWithOS() const; // default true
    bool setStartWithOS(bool value);
    int minutes() const; // news check interval; default 180
    bool setMinutes(int value);
    std::string sourceDriveZent() const; // a root such as "C:\"; default empty
    bool setSourceDriveZent(std::string_view value);
    std::string sourceDriveZentBri() const;
    bool setSourceDriveZentBri(std::string_view value);
    std::string destinationDrive() const;
    bool setDestinationDrive(std::string_view value);
    std::string description() const; // office name typed by hand
    bool setDescription(std::string_view value);
    // Date of the last weekly backup, written "dd.MM.yyyy" ("dd/MM/yyyy" and "yyyy-MM-dd" are
    // read too); the day before `today` when missing or unreadable.
    std::chrono::year_month_day lastTuesday(std::chrono::year_month_day today) const;
    std::chrono::year_month_day lastTuesday() const; // relative to the local date
    bool setLastTuesday(std::chrono::year_month_day value);
    std::string token() const; // as stored (protected form); never log it
    bool setToken(std::string_view protectedValue);
    std::string defaultBDPDrive() const;
    bool setDefaultBDPDrive(std::string_view value);
    bool useUnderScore() const; // default false
    bool setUseUnderScore(bool value);

    static std::chrono::year_month_day localToday();
    static std::optional<std::chrono::year_month_day> parseDate(std::string_view text);
    static std::string formatDate(std::chrono::year_month_day date); // "dd.MM.yyyy"

private:
    std::string read(std::string_view key, std::string_view defaultValue = {}) const;
    bool readBool(std::string_view key, bool defaultValue) const;
    bool write(std::string_view key, std::string_view value);

    std::string fPath;
    CodePage fAnsiCodePage;
};

} // namespace telvaran
