#pragma once

#include <curl/curl.h>
#include <functional>
#include <string>

// The pieces every libcurl client of the program shares (FTP, SMTP, SOAP over HTTP(S)): one global start, the trust
// settings of TLS and the transfer loop that can be cancelled.
namespace telvaran::curl_transfer {

// curl_global_init once per process, from whichever thread comes first.
void GlobalInit();

// Certificate and host name always checked, TLS 1.2 or later. A non-empty caBundle (PEM file)
// replaces the trusted authorities, the system's folder of them included; empty = the system's.
void RequireVerifiedTls(CURL* easy, const std::string& caBundle);

// Runs the easy handle's transfer through the multi handle with a short poll: the plain easy
// interface stalls about a second on reused passive FTP connections, and the loop asks cancelled()
// between polls even while the peer is silent. CURLE_ABORTED_BY_CALLBACK when cancelled; a transfer
// that had finished well when the cancel came keeps its CURLE_OK. The handle's CURLOPT_TIMEOUT_MS
// is spent by a cancel: set it again before the handle's next transfer.
CURLcode Perform(CURL* easy, CURLM* multi, const std::function<bool()>& cancelled);

} // namespace telvaran::curl_transfer
