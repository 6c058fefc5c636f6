#pragma once

#include "platform/CodePage.h"

#include <string>

namespace telvaran {

// Where the terminal number comes from, in order: the override handed over by the launcher or the
// command line; the last "ZENT=" line of the system folder's AutoExec.NT; the "Zent" environment
// variable; the current user's registry value "TerminalNo" under "\SoftWare\<programName>"; "001"
// when withDefault. The result is trimmed; empty when nothing is found and !withDefault.
// Plain C++ so that the launcher can answer the same question without Qt.
std::string LookupTerminalNo(const std::string& override, const std::string& programName, bool withDefault,
                             CodePage ansiCodePage = CodePage::Cp1254);

// The native path of "<SystemRoot or WinDir>\System32\AutoExec.NT"; when neither is set, of
// "C:\windows\system32\autoexec.nt" on the drive map (empty when C: is not mapped).
std::string AutoExecNtPath();

// The value of the last line that contains "ZENT=" once trimmed, stripped of blanks and upper-cased.
std::string TerminalNoFromAutoExec(const std::string& text);

} // namespace telvaran
