#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace telvaran {

// The user agent the e-declaration site expects of its document fetches.
inline constexpr char kDocumentUserAgent[] = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; Trident/4.0)";

struct TDocumentFetchSettings {
    std::string UserAgent = kDocumentUserAgent;
    // PEM file replacing the trusted authorities; empty = the system's. FromInstallConfig: System/CaBundle.
    std::string CaBundle;
    std::size_t MaxBytes = 64u * 1024u * 1024u;
    long TimeoutMs = 120000;

    static TDocumentFetchSettings FromInstallConfig();
};

struct TDocumentFetchResult {
    bool Ok = false;
    bool Cancelled = false;
    bool TooLarge = false;
    long Status = 0; // HTTP status; 0 when none came
    QByteArray Body;
    QString Error; // libcurl's words or the status, for the log
};

// HTTPS GET of documents into memory, one after another over one connection that libcurl keeps
// open between them: Accept "text/html, */*", the given user agent, no cookies (the session travels
// in the address), the peer always verified, no redirects followed. One instance per thread.
class TDocumentFetch {
public:
    explicit TDocumentFetch(TDocumentFetchSettings Settings = TDocumentFetchSettings::FromInstallConfig());
    ~TDocumentFetch();
    TDocumentFetch(const TDocumentFetch&) = delete;
    TDocumentFetch& operator=(const TDocumentFetch&) = delete;

    // Only "https:" addresses; a status other than 2xx fails. Cancelled is asked while waiting.
    TDocumentFetchResult Get(const QString& Url, const std::function<bool()>& Cancelled = {});

private:
    struct Handles;
    TDocumentFetchSettings fSettings;
    std::unique_ptr<Handles> fHandles;
};

// At least four bytes, the first four "%PDF".
bool LooksLikePdf(const QByteArray& Bytes);

} // namespace telvaran
