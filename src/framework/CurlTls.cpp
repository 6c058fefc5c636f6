/*
 * Sets certificate and host name checks on a curl handle before its transfer; an empty bundle path
 * keeps libcurl's default CAs.
 */
#include "framework/CurlTls.h"

namespace telvaran {

void RequireVerifiedTls(CURL* easy, const std::string& caBundle) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.c_str());
}

} // namespace telvaran
