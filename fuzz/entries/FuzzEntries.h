#pragma once

// Every parser of outside input as a function on plain bytes. The libFuzzer targets call one of
// them per input; the normal tests replay the stored inputs through the same functions.

#include <span>
#include <string>
#include <string_view>

namespace telvaran::fuzz {

struct FuzzEntry {
    const char* name; // also the folder of its inputs under fuzz/corpus/ and fuzz/crashes/
    void (*run)(std::string_view bytes);
};

std::span<const FuzzEntry> FuzzEntries();
const FuzzEntry* FindFuzzEntry(std::string_view name);

// A property that every input must keep. A broken one is a finding: under the fuzzer the process
// aborts with `what`; in the replay the installed handler decides (it throws there).
void Require(bool holds, const char* what);
using RequireHandler = void (*)(const char* what);
void SetRequireHandler(RequireHandler handler);

// A folder of this process for parsers that read files, created on first use (in memory where
// the system offers it), and a file in it holding `bytes`.
const std::string& ScratchFolder();
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (what the parsers promise to hand on).
bool IsUtf8(std::string_view bytes);

// The entries, one per parser.
void FuzzIniFile(std::string_view bytes);
void FuzzCommandFile(std::string_view bytes);
void FuzzInstallConfig(std::string_view bytes);
void FuzzDrivesFile(std::string_view bytes);
void FuzzRegistryHive(std::string_view bytes);
void FuzzSocketMessage(std::string_view bytes);
void FuzzExitDatagram(std::string_view bytes);
void FuzzChecksumList(std::string_view bytes);
void FuzzUpdateEntryName(std::string_view bytes);
void FuzzReleaseNotes(std::string_view bytes);
void FuzzAssistanceFrames(std::string_view bytes);
void FuzzAssistanceMessage(std::string_view bytes);
void FuzzCellDefinition(std::string_view bytes);
void FuzzMemTable(std::string_view bytes);
void FuzzTransferTemplate(std::string_view bytes);
void FuzzWorkbook(std::string_view bytes);
void FuzzSoapResponse(std::string_view bytes);
void FuzzDeclarationXml(std::string_view bytes);
void FuzzFirmFile(std::string_view bytes);
void FuzzUntrustedXml(std::string_view bytes);

} // namespace telvaran::fuzz
