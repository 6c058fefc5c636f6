#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace telvaran {

struct FtpSettings {
    std::string Host;
    int Port = 21;
    std::string User;
    std::string Password; // clear text; never logged
    // TLS on the control and data connections (AUTH TLS), the server's certificate and name
    // checked; off for the vendor's plain servers ("Transfer/Tls" of Telvaran.Conf).
    bool UseTls = false;
    // PEM file replacing the trusted CAs when TLS is used; empty = the system's.
    std::string CaBundle;
    // Active mode: the server connects back to the address of our end of the control connection
    // (EPRT/PORT); off = passive.
    bool Active = false;
    int ConnectTimeoutSecs = 10;
    int ResponseTimeoutSecs = 30;
};

struct FtpEntry {
    std::string Name;
    bool IsFolder = false;
    int64_t Size = -1; // -1 when the server's listing gives none
    // Last change, seconds since 1970 UTC; none when the server's listing gives none.
    std::optional<int64_t> Modified;
};

// One FTP session over libcurl, passive unless the settings ask for active mode. Paths are relative to the login folder, with "/"
// between the parts ("UpDates/CRC.Ini"); an empty folder is the login folder itself. The control
// connection is kept between calls. Transfers run through a multi handle with a short poll: the plain
// easy interface stalls about a second on reused passive connections, and the loop checks the abort
// flag anyway. Calls return false/nullopt on failure; errorText() says why.
class FtpClient {
public:
    // Bytes done and total (total 0 when unknown); called on the transferring thread.
    using ProgressFn = std::function<void(int64_t Done, int64_t Total)>;

    explicit FtpClient(FtpSettings settings);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    void setProgress(ProgressFn progress) { fProgress = std::move(progress); }
    // Bytes a listing may have before list() gives up; 0 = no bound.
    void setListingLimit(int64_t maxBytes) { fListingLimit = maxBytes; }
    // Polled during transfers; true stops the running transfer.
    void setAbortCheck(std::function<bool()> check) { fAbortCheck = std::move(check); }

    // Stops the running transfer from any thread; the client stays usable after clearAbort().
    void abort() { fAbort = true; }
    void clearAbort() { fAbort = false; }
    bool aborted() const { return fAborted; }

    // Logs in (a listing of the login folder's names); false when the server refuses.
    bool connect();
    // Drops the control connection.
    void disconnect();

    // The folder's entries without "." and "..": MLSD where the server has it, else the names alone.
    std::optional<std::vector<FtpEntry>> list(const std::string& folder);
    // Size of a remote file (SIZE); nullopt when it does not exist.
    std::optional<int64_t> fileSize(const std::string& path);
    // Last change of a remote file (MDTM), seconds since 1970 UTC; nullopt when it does not exist.
    std::optional<int64_t> fileTime(const std::string& path);
    // Downloads into localFile (replaced, never written through a link at its name); a failed
    // transfer leaves no partial local file. A file longer than maxBytes (0 = no bound) is cut off
    // and fails. A private file is readable by this user only; otherwise it gets the umask's mode.
    bool download(const std::string& path, const std::string& localFile, int64_t maxBytes = 0,
                  bool privateFile = false);
    // Uploads localFile, replacing the remote file. An aborted upload leaves the server's partial file.
    bool upload(const std::string& localFile, const std::string& path);
    // Sets a remote file's last change (MFMT), seconds since 1970 UTC.
    bool setFileTime(const std::string& path, int64_t modified);
    // Deletes a remote file (DELE).
    bool remove(const std::string& path);
    // Creates a remote folder (MKD); its parent must exist.
    bool makeFolder(const std::string& path);

    const std::string& errorText() const { return fError; }
    // The last listing or download failed because it went past its bound.
    bool tooLarge() const { return fTooLarge; }

private:
    struct Handle;
    enum class Kind { Names, Machine };
    std::string url(const std::string& path, bool folder) const;
    void prepare();
    bool perform();
    std::optional<std::string> fetchListing(const std::string& folder, Kind kind);
    bool command(const std::string& path, const std::string& verb, const std::string& argument = {});
    static int onProgress(void* self, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);

    FtpSettings fSettings;
    std::unique_ptr<Handle> fHandle;
    ProgressFn fProgress;
    std::function<bool()> fAbortCheck;
    std::atomic<bool> fAbort{false};
    bool fAborted = false;
    bool fUploading = false;
    bool fNoMlsd = false;
    bool fTooLarge = false;
    int64_t fListingLimit = 0;
    std::string fError;
};

// Parses one MLSD reply: "fact=value;...; name" lines; skips the folder itself and its parent.
// "modify" is read as UTC (YYYYMMDDHHMMSS, fractions of a second dropped).
std::vector<FtpEntry> ParseMlsd(const std::string& reply);

} // namespace telvaran
