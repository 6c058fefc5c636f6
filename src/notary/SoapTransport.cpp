/*
 * Posts one envelope per call through a libcurl handle that the first post creates and the
 * destructor frees. Each post resets the handle, sets its options anew and has WriteToSink collect
 * the answer directly in the result's Body. The exchange counts as received for status 200 or 500;
 * every other outcome leaves a reason in Error.
 */
#include "notary/SoapTransport.h"

#include "framework/CurlTransfer.h"

#include <curl/curl.h>

namespace telvaran {

namespace {

struct Sink {
    std::string* Text = nullptr;
    std::size_t Limit = 0;
};

// A return value other than the bytes offered makes libcurl fail the transfer with a write error.
// With a limit of 100 and 90 bytes stored, a chunk of 10 is kept and one of 11 ends it.
size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->Text->size() + bytes > sink->Limit)
        return 0; // ends the transfer: a response without end is not kept
    sink->Text->append(data, bytes);
    return bytes;
}

} // namespace

SoapTransport::SoapTransport(SoapTransportSettings settings) : fSettings(std::move(settings)) {
    curl_transfer::GlobalInit();
}

SoapTransport::~SoapTransport() {
    if (fEasy)
        curl_easy_cleanup(static_cast<CURL*>(fEasy));
}

HttpExchange SoapTransport::post(const std::string& url, const std::string& action, const std::string& envelope) {
    HttpExchange result;
    if (!fEasy)
        fEasy = curl_easy_init();
    CURL* easy = static_cast<CURL*>(fEasy);
    if (!easy) {
        result.Error = "libcurl could not start";
        return result;
    }
    curl_easy_reset(easy); // keeps the connection cache
    const std::string contentType = "Content-Type: application/soap+xml; charset=utf-8; action=\"" + action + "\"";
    curl_slist* headers = curl_slist_append(nullptr, contentType.c_str());
    // A header name without a value removes libcurl's own "Expect: 100-continue", which can hold
    // back a larger body while it waits for an interim answer.
    headers = curl_slist_append(headers, "Expect:");
    Sink sink{&result.Body, fSettings.MaxResponseBytes};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which matters when the call runs on a
    // worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(fSettings.ConnectTimeoutSecs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(fSettings.TimeoutSecs));
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the data, so envelope must stay unchanged until
    // the transfer ends.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, envelope.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_transfer::RequireVerifiedTls(easy, fSettings.CaBundle);

    const CURLcode code = curl_easy_perform(easy);
    // The list has to outlive the transfer; freeing it before the checks covers every return
    // below.
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
        result.Error = curl_easy_strerror(code);
        return result;
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.Status);
    if (result.Status != 200 && result.Status != 500) {
        result.Error = "HTTP " + std::to_string(result.Status);
        return result;
    }
    result.Received = true;
    return result;
}

} // namespace telvaran
