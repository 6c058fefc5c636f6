#pragma once

#include <curl/curl.h>
#include <string>

namespace telvaran {

// The server's certificate and name are checked on every TLS connection of the handle; caBundle
// (a PEM file, "System/CaBundle" of Telvaran.Conf) replaces the system's trusted CAs when given.
void RequireVerifiedTls(CURL* easy, const std::string& caBundle);

} // namespace telvaran
