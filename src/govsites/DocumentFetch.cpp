/*
 * Downloads documents over HTTPS into memory and reports each outcome as a result value. The
 * constructor sets the options that hold for the life of one libcurl easy handle; Get then sets
 * the options of a single transfer, runs it and clears those that point at its own locals.
 * WriteToSink collects the body under a size limit, and its flag lets Get tell an oversized
 * document from other failures. LooksLikePdf is a separate test a caller can run on the bytes.
 */
#include "govsites/DocumentFetch.h"

#include "framework/CurlTransfer.h"
#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"

namespace telvaran {

struct TDocumentFetch::Handles {
    CURL* Easy = nullptr;
    CURLM* Multi = nullptr;
    curl_slist* Headers = nullptr;
    // A transfer's easy handle is released before the multi handle that drove it, the order
    // libcurl asks for. Headers may be null here, which curl_slist_free_all accepts.
    ~Handles() {
        curl_slist_free_all(Headers);
        if (Easy)
            curl_easy_cleanup(Easy);
        if (Multi)
            curl_multi_cleanup(Multi);
    }
};

namespace {

struct Sink {
    QByteArray* Body;
    std::size_t Max;
    bool TooLarge = false;
};

// Called by libcurl for each piece of the body as it arrives. Returning a number other than the
// bytes offered makes libcurl fail the transfer with a write error. A body of exactly Max bytes is
// accepted: with the default 67108864, a body of 67100000 and a piece of 16384 would make
// 67116384, so that piece is refused.
size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (static_cast<std::size_t>(sink->Body->size()) + bytes > sink->Max) {
        sink->TooLarge = true;
        return 0; // ends the transfer
    }
    sink->Body->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

} // namespace

TDocumentFetchSettings TDocumentFetchSettings::FromInstallConfig() {
    TDocumentFetchSettings settings;
    // Only the CA bundle comes from the installation; the user agent, size limit and timeout keep
    // their defaults.
    settings.CaBundle = CurrentInstallConfig().System.CaBundle;
    return settings;
}

TDocumentFetch::TDocumentFetch(TDocumentFetchSettings Settings)
    : fSettings(std::move(Settings)), fHandles(std::make_unique<Handles>()) {
    curl_transfer::GlobalInit();
    fHandles->Easy = curl_easy_init();
    fHandles->Multi = curl_multi_init();
    fHandles->Headers = curl_slist_append(nullptr, "Accept: text/html, */*");
    CURL* easy = fHandles->Easy;
    if (!easy)
        return;
    // Set once: the handle keeps its connection to the site open between documents.
    curl_transfer::RequireVerifiedTls(easy, fSettings.CaBundle);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect is not followed, so a 302 reaches Get as the final status and fails there as
    // "HTTP 302".
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // libcurl keeps a pointer to this list instead of copying it, so Handles must hold it for as
    // long as transfers run.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, fHandles->Headers);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, fSettings.UserAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToSink);
}

// Defined here, where Handles is a complete type; unique_ptr could not delete it from the header.
TDocumentFetch::~TDocumentFetch() = default;

TDocumentFetchResult TDocumentFetch::Get(const QString& Url, const std::function<bool()>& Cancelled) {
    TDocumentFetchResult result;
    CURL* easy = fHandles->Easy;
    if (!easy || !fHandles->Multi) {
        result.Error = QStringLiteral("libcurl could not be started");
        return result;
    }
    if (!Url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        result.Error = QStringLiteral("not an https address");
        return result;
    }
    Sink sink{&result.Body, fSettings.MaxBytes};
    const std::string url = str(Url);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    // A cancel spends the limit; every fetch sets it again.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, fSettings.TimeoutMs);
    const CURLcode code = curl_transfer::Perform(easy, fHandles->Multi, Cancelled);
    // The handle outlives this call, but error and sink do not, so both pointers are taken back
    // before returning.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.Status);
    result.TooLarge = sink.TooLarge;
    // The order of the tests matters: an oversized body also ends with a libcurl error code, so it
    // is tested before the general failure to keep its own message.
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.Cancelled = true;
        result.Error = QStringLiteral("cancelled");
    } else if (sink.TooLarge) {
        result.Error = QStringLiteral("larger than %1 bytes").arg(fSettings.MaxBytes);
    } else if (code != CURLE_OK) {
        result.Error = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
    } else if (result.Status < 200 || result.Status > 299) {
        result.Error = QStringLiteral("HTTP %1").arg(result.Status);
    } else {
        result.Ok = true;
    }
    // A failed fetch may have collected part of a document or an error page; callers get an empty
    // body instead.
    if (!result.Ok)
        result.Body.clear();
    return result;
}

bool LooksLikePdf(const QByteArray& Bytes) {
    return Bytes.size() >= 4 && Bytes.startsWith("%PDF");
}

} // namespace telvaran
