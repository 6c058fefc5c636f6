#pragma once

// Small queries about the machine and this process.

#include <cstdint>
#include <string>

namespace telvaran {

// The machine's node name (at most 256 characters); empty when unavailable.
std::string GetComputerNameStr();

// Host name and the first IPv4 address it resolves to, dotted. False with error "WinSock is not responding !"
// when the host name cannot be read; true with an empty address when the name does not resolve.
bool GetHostNameAndIP(std::string& hostName, std::string& ipAddress, std::string& error);

// Resident memory of this process in bytes; 0 when unavailable.
std::uint64_t GetWorkingSetSize();

// Hands free heap memory back to the system.
void TrimWorkingSet();

} // namespace telvaran
