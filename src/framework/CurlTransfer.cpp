#include "framework/CurlTransfer.h"

#include <mutex>

namespace telvaran::curl_transfer {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void RequireVerifiedTls(CURL* easy, const std::string& caBundle) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!caBundle.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.c_str());
        // Debian's libcurl also looks into /etc/ssl/certs unless told not to.
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
}

CURLcode Perform(CURL* easy, CURLM* multi, const std::function<bool()>& cancelled) {
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    bool done = false;
    bool cancelling = false;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        if (!cancelling && cancelled && cancelled()) {
            // libcurl must end the transfer as failed itself: a handle taken out of the multi
            // handle while it runs counts as finished well, and the protocol then waits for the
            // server's last replies (an SMTP end of data, for instance) up to its full limit.
            cancelling = true;
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 1L);
        }
        curl_multi_poll(multi, nullptr, 0, cancelling ? 1 : 50, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    if (cancelling && result != CURLE_OK)
        result = CURLE_ABORTED_BY_CALLBACK;
    return result;
}

} // namespace telvaran::curl_transfer
