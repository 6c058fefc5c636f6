/*
 * Pairs each fuzz entry function with the name of its input folder in one constant table.
 * FuzzEntries hands out the whole table and FindFuzzEntry a single row, both pointing into static
 * storage, so the results stay valid for the whole run. An entry function without a row here is
 * not reached through either of them.
 */
#include "FuzzEntries.h"

namespace telvaran::fuzz {

namespace {

constexpr FuzzEntry kEntries[] = {
    {"ini_file", FuzzIniFile},
    {"command_file", FuzzCommandFile},
    {"install_config", FuzzInstallConfig},
    {"drives_file", FuzzDrivesFile},
    {"registry_hive", FuzzRegistryHive},
    {"socket_message", FuzzSocketMessage},
    {"exit_datagram", FuzzExitDatagram},
    {"checksum_list", FuzzChecksumList},
    {"update_entry_name", FuzzUpdateEntryName},
    {"release_notes", FuzzReleaseNotes},
    {"assistance_frames", FuzzAssistanceFrames},
    {"assistance_message", FuzzAssistanceMessage},
    {"cell_definition", FuzzCellDefinition},
    {"mem_table", FuzzMemTable},
    {"transfer_template", FuzzTransferTemplate},
    {"workbook", FuzzWorkbook},
    {"soap_response", FuzzSoapResponse},
    {"declaration_xml", FuzzDeclarationXml},
    {"firm_file", FuzzFirmFile},
    {"untrusted_xml", FuzzUntrustedXml},
};

} // namespace

std::span<const FuzzEntry> FuzzEntries() {
    return kEntries;
}

const FuzzEntry* FindFuzzEntry(std::string_view name) {
    // The names are compared by their characters, exactly and with case; an unknown name gives
    // null, which the caller must check.
    for (const FuzzEntry& entry : kEntries)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

} // namespace telvaran::fuzz
