#pragma once

#include <string>

namespace telvaran {

// What one SOAP request over HTTP(S) gave: the response body of a 200 or 500 answer (a SOAP fault
// travels in a 500), or the reason it failed.
struct HttpExchange {
    bool Received = false;
    long Status = 0;
    std::string Body;
    std::string Error; // transport failure or unexpected status, for the log; never holds the request
};

struct SoapTransportSettings {
    std::string CaBundle; // PEM file replacing the system's trusted CAs for HTTPS; empty = the system's
    int ConnectTimeoutSecs = 15;
    int TimeoutSecs = 120;
    std::size_t MaxResponseBytes = 16 * 1024 * 1024;
};

// Posts a SOAP 1.2 envelope ("application/soap+xml; charset=utf-8" with the action) over libcurl.
// Only http and https; no redirects; HTTPS always verified. One connection kept between calls.
class SoapTransport {
public:
    explicit SoapTransport(SoapTransportSettings settings);
    ~SoapTransport();
    SoapTransport(const SoapTransport&) = delete;
    SoapTransport& operator=(const SoapTransport&) = delete;

    HttpExchange post(const std::string& url, const std::string& action, const std::string& envelope);

private:
    SoapTransportSettings fSettings;
    void* fEasy = nullptr;
};

} // namespace telvaran
