/*
 * Runs FTP listings, transfers and file commands over one libcurl handle that is kept between
 * calls, so the login is reused. A request starts with prepare(), which creates or resets the
 * handle and clears the previous outcome, then sets its own options and ends in perform(), which
 * turns a libcurl failure into fError and fAborted. The order matters: url() needs the handle that
 * prepare() makes, and options set before prepare() would be lost. Received bytes go through
 * WriteToSink into a string or a file, and listings are then parsed into FtpEntry values.
 */
#include "framework/FtpClient.h"

#include "framework/CurlTransfer.h"
#include "platform/AtomicFile.h"

#include <cstdio>
#include <ctime>
#include <curl/curl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {

namespace {

// Where received bytes go. A hostile server can send without end: past the caller's bound the
// write fails, which ends the transfer.
struct Sink {
    // Text wins when both targets are set; with Text null, File must be open, as the write goes
    // straight to it.
    std::string* Text = nullptr;
    std::FILE* File = nullptr;
    int64_t Limit = 0; // 0 = no bound
    int64_t Received = 0;
    bool Exceeded = false;
};

// Returning fewer bytes than were offered makes libcurl fail the transfer. A chunk that would
// cross the bound is refused whole: with Limit 100 and Received 90, a chunk of 10 is stored, while
// one of 20 stores nothing and sets Exceeded. That flag lets the caller tell this case from other
// write errors.
size_t WriteToSink(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<Sink*>(target);
    const size_t bytes = size * count;
    if (sink->Limit > 0 && sink->Received + static_cast<int64_t>(bytes) > sink->Limit) {
        sink->Exceeded = true;
        return 0;
    }
    sink->Received += static_cast<int64_t>(bytes);
    if (sink->Text) {
        sink->Text->append(data, bytes);
        return bytes;
    }
    // A short write, as on a full disk, also differs from the offered count and so ends the
    // transfer.
    return std::fwrite(data, 1, bytes, sink->File);
}

// Claims all bytes as handled. Without a write function of ours libcurl would print received data
// to standard output.
size_t IgnoreData(char*, size_t size, size_t count, void*) {
    return size * count;
}

std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 are where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "YYYYMMDDHHMMSS[.fff]" as UTC seconds.
std::optional<int64_t> ParseFtpTime(const std::string& value) {
    // Anything after the 14 digits is ignored, which is how a fraction is dropped. The digit check
    // below also keeps std::stoi from throwing.
    if (value.size() < 14)
        return std::nullopt;
    for (size_t i = 0; i < 14; ++i)
        if (!std::isdigit(static_cast<unsigned char>(value[i])))
            return std::nullopt;
    auto number = [&](size_t from, size_t length) { return std::stoi(value.substr(from, length)); };
    std::tm time{};
    // std::tm counts years from 1900 and months from 0: "20240229120000" gives tm_year 124, tm_mon
    // 1 and tm_mday 29, which timegm turns into 1709208000.
    time.tm_year = number(0, 4) - 1900;
    time.tm_mon = number(4, 2) - 1;
    time.tm_mday = number(6, 2);
    time.tm_hour = number(8, 2);
    time.tm_min = number(10, 2);
    time.tm_sec = number(12, 2);
    if (time.tm_mon > 11 || time.tm_mday < 1 || time.tm_mday > 31 || time.tm_hour > 23 || time.tm_min > 59 ||
        time.tm_sec > 60)
        return std::nullopt;
    // timegm reads the fields as UTC; mktime would shift the result by the local time zone.
    return static_cast<int64_t>(::timegm(&time));
}

// The reverse of ParseFtpTime, without a fraction: 0 becomes "19700101000000". An empty result
// means the time cannot be expressed as a calendar date, and setFileTime() checks for it.
std::string FormatFtpTime(int64_t seconds) {
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm time{};
    if (!::gmtime_r(&value, &time))
        return {};
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &time);
    return buffer;
}

// A name that would end a command line early and start another one of the peer's choosing.
bool BreaksCommandLine(const std::string& text) {
    // The explicit length 3 keeps the NUL in the search set; built from the literal alone, the
    // string would end before it.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

} // namespace

// Owns both curl handles, and destroying it closes the cached control connection. Being defined
// here, it keeps curl's types out of the header.
struct FtpClient::Handle {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    ~Handle() {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }
};

// Turns "type=file;size=120; a b.txt" into an entry named "a b.txt" with Size 120. Lines without a
// space or without a name are skipped, and facts with other keys are ignored. Fact names and the
// type value are compared in lower case, since servers differ in their spelling.
std::vector<FtpEntry> ParseMlsd(const std::string& reply) {
    std::vector<FtpEntry> entries;
    std::istringstream lines(reply);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Names may hold spaces and ";": only the first space ends the facts.
        const auto space = line.find(' ');
        if (space == std::string::npos || space + 1 >= line.size())
            continue;
        FtpEntry entry;
        entry.Name = line.substr(space + 1);
        std::string type;
        std::istringstream facts(line.substr(0, space));
        std::string fact;
        while (std::getline(facts, fact, ';')) {
            const auto equals = fact.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = Lower(fact.substr(0, equals));
            const std::string value = fact.substr(equals + 1);
            if (key == "type")
                type = Lower(value);
            else if (key == "modify")
                entry.Modified = ParseFtpTime(value);
            else if (key == "size") {
                try {
                    // std::stoll throws on text that is no number or does not fit; the size then
                    // counts as not given, and the entry is still kept.
                    entry.Size = std::stoll(value);
                } catch (...) {
                    entry.Size = -1;
                }
            }
        }
        if (type == "cdir" || type == "pdir" || entry.Name == "." || entry.Name == "..")
            continue;
        // Whatever is not "dir", including an entry without a type fact, is reported as a file.
        entry.IsFolder = type == "dir";
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Opens no connection: the handles are made by the first prepare(), and the login happens in the
// first request.
FtpClient::FtpClient(FtpSettings settings) : fSettings(std::move(settings)) {
    curl_transfer::GlobalInit();
}

// Defined here rather than in the header because unique_ptr can only delete Handle where that type
// is complete.
FtpClient::~FtpClient() = default;

// Needs fHandle, so prepare() must have run. The path "UpDates/My File.txt" becomes
// "UpDates/My%20File.txt" after the host and port; with folder set it also gets a closing "/", by
// which libcurl knows a directory from a file. An empty path leaves just the root "/", the login
// folder.
std::string FtpClient::url(const std::string& path, bool folder) const {
    std::string result = "ftp://" + fSettings.Host + ":" + std::to_string(fSettings.Port) + "/";
    // Each part escaped on its own; raw spaces or UTF-8 make the URL malformed.
    std::string part;
    // Empty parts add nothing, so leading, doubled and trailing slashes in the path vanish instead
    // of producing empty URL segments.
    auto flush = [&](bool last) {
        if (!part.empty()) {
            char* escaped = curl_easy_escape(fHandle->easy, part.c_str(), static_cast<int>(part.size()));
            result += escaped ? escaped : "";
            curl_free(escaped);
            if (!last || folder)
                result += "/";
        }
        part.clear();
    };
    for (char c : path) {
        if (c == '/')
            flush(false);
        else
            part += c;
    }
    flush(true);
    return result;
}

// The reset also drops pointers to the last request's sink, file or command list, which no longer
// exist. fAbort is deliberately not cleared here: an abort that is still set stops the next
// request as well, until clearAbort().
void FtpClient::prepare() {
    if (!fHandle) {
        fHandle = std::make_unique<Handle>();
        fHandle->easy = curl_easy_init();
        fHandle->multi = curl_multi_init();
    }
    CURL* easy = fHandle->easy;
    // A reset keeps the logged-in connection in the handle's cache.
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_USERNAME, fSettings.User.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, fSettings.Password.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(fSettings.ConnectTimeoutSecs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(fSettings.ResponseTimeoutSecs));
    // A stalled transfer ends instead of hanging the worker for ever.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // With the default settings, a transfer that averages under one byte a second for 30 seconds
    // fails.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(fSettings.ResponseTimeoutSecs));
    curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 1L);
    if (fSettings.Active) {
        // "-": the address of our end of the control connection, a port the system picks.
        curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
        // Waiting for the server to connect back has a limit of its own, in milliseconds: 10
        // seconds become 10000.
        curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(fSettings.ConnectTimeoutSecs) * 1000L);
    }
    // Keeps libcurl from using signals for its timeouts, which is not safe in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Progress callbacks are off by default in libcurl; without this line onProgress would not
    // run, and neither progress reports nor its abort check would work.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &FtpClient::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &IgnoreData);
    if (fSettings.UseTls) {
        // Explicit TLS (AUTH TLS on the ftp:// port) for the login and every data connection; a
        // server that does not offer it, or whose certificate does not check out, is refused.
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_transfer::RequireVerifiedTls(easy, fSettings.CaBundle);
    }
    fAborted = false;
    fUploading = false;
    fTooLarge = false;
    fError.clear();
}

// A static function because libcurl takes a plain function pointer; prepare() passes the client as
// self. Any result other than 0 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK,
// which perform() records in fAborted.
int FtpClient::onProgress(void* self, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow) {
    auto* client = static_cast<FtpClient*>(self);
    if (client->fAbort || (client->fAbortCheck && client->fAbortCheck()))
        return 1;
    if (client->fProgress) {
        // libcurl reports both directions on each call, so fUploading picks the pair that belongs
        // to the running transfer.
        if (client->fUploading)
            client->fProgress(ulNow, ulTotal);
        else
            client->fProgress(dlNow, dlTotal);
    }
    return 0;
}

bool FtpClient::perform() {
    CURL* easy = fHandle->easy;
    // Short polls let an abort from another thread take effect between callbacks too.
    const CURLcode result = curl_transfer::Perform(
        easy, fHandle->multi, [this] { return fAbort || (fAbortCheck && fAbortCheck()); });
    if (result == CURLE_ABORTED_BY_CALLBACK)
        fAborted = true;
    if (result != CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        // The server's last reply code is appended when there is one, such as " (550)"; a failure
        // before any reply leaves it at 0 and adds nothing.
        fError = std::string(curl_easy_strerror(result)) + (code ? " (" + std::to_string(code) + ")" : "");
        return false;
    }
    return true;
}

// Asks for plain names, so a server without MLSD still counts as connected. The listing limit
// applies here too: a login folder whose listing exceeds it makes this return false.
bool FtpClient::connect() {
    return fetchListing("", Kind::Names).has_value();
}

// The next request logs in again through prepare(). fNoMlsd survives, so a server once found to
// lack MLSD is not asked again.
void FtpClient::disconnect() {
    fHandle.reset();
}

// Returns the raw reply: MLSD lines for Machine, bare names for Names. An empty folder gives an
// empty string, which is a success and differs from nullopt.
std::optional<std::string> FtpClient::fetchListing(const std::string& folder, Kind kind) {
    prepare();
    std::string reply;
    Sink sink;
    sink.Text = &reply;
    sink.Limit = fListingLimit;
    curl_easy_setopt(fHandle->easy, CURLOPT_URL, url(folder, true).c_str());
    curl_easy_setopt(fHandle->easy, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(fHandle->easy, CURLOPT_WRITEDATA, &sink);
    if (kind == Kind::Machine)
        curl_easy_setopt(fHandle->easy, CURLOPT_CUSTOMREQUEST, "MLSD");
    else
        curl_easy_setopt(fHandle->easy, CURLOPT_DIRLISTONLY, 1L);
    if (!perform()) {
        // Replaces the general write error that perform() has stored, and must come after
        // prepare(), which clears fTooLarge.
        if (sink.Exceeded) {
            fTooLarge = true;
            fError = "listing longer than " + std::to_string(sink.Limit) + " bytes";
        }
        return std::nullopt;
    }
    return reply;
}

std::optional<std::vector<FtpEntry>> FtpClient::list(const std::string& folder) {
    if (!fNoMlsd) {
        if (auto reply = fetchListing(folder, Kind::Machine))
            return ParseMlsd(*reply);
        // After an abort or an oversized listing a second attempt by names would be wrong: the
        // caller wanted to stop, or the bound was already hit.
        if (fAborted || fTooLarge)
            return std::nullopt;
        // The handle still holds the reply code of the failed MLSD, because only the next
        // prepare() resets it.
        long code = 0;
        curl_easy_getinfo(fHandle->easy, CURLINFO_RESPONSE_CODE, &code);
        // 500/502: the server lacks MLSD; any other failure (missing folder) is the answer.
        if (code != 500 && code != 502)
            return std::nullopt;
        fNoMlsd = true;
    }
    // Entries made this way carry a name only: IsFolder stays false, Size -1 and Modified empty,
    // even for folders.
    auto reply = fetchListing(folder, Kind::Names);
    if (!reply)
        return std::nullopt;
    std::vector<FtpEntry> entries;
    std::istringstream lines(*reply);
    std::string line;
    while (std::getline(lines, line)) {
        // Trimming also removes the "\r" that getline leaves at the end of each line.
        line = Trim(line);
        // Some servers answer NLST with paths; only the last part is the name.
        const auto slash = line.find_last_of('/');
        // "pub/a.txt" becomes "a.txt"; a line ending in "/" becomes empty and is skipped below.
        if (slash != std::string::npos)
            line = line.substr(slash + 1);
        if (line.empty() || line == "." || line == "..")
            continue;
        FtpEntry entry;
        entry.Name = line;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<int64_t> FtpClient::fileSize(const std::string& path) {
    prepare();
    curl_easy_setopt(fHandle->easy, CURLOPT_URL, url(path, false).c_str());
    // Asks about the file without transferring its content.
    curl_easy_setopt(fHandle->easy, CURLOPT_NOBODY, 1L);
    if (!perform())
        return std::nullopt;
    curl_off_t size = -1;
    curl_easy_getinfo(fHandle->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    // libcurl gives -1 when the size is unknown, so a request that succeeded can still yield
    // nullopt.
    if (size < 0)
        return std::nullopt;
    return static_cast<int64_t>(size);
}

std::optional<int64_t> FtpClient::fileTime(const std::string& path) {
    prepare();
    curl_easy_setopt(fHandle->easy, CURLOPT_URL, url(path, false).c_str());
    curl_easy_setopt(fHandle->easy, CURLOPT_NOBODY, 1L);
    // libcurl only asks the server for the time when this is set; otherwise the value read below
    // stays -1.
    curl_easy_setopt(fHandle->easy, CURLOPT_FILETIME, 1L);
    if (!perform())
        return std::nullopt;
    curl_off_t time = -1;
    curl_easy_getinfo(fHandle->easy, CURLINFO_FILETIME_T, &time);
    if (time < 0)
        return std::nullopt;
    return static_cast<int64_t>(time);
}

// Splits the path so that the URL enters the folder and the command names just the last part:
// removing "UpDates/Old/a.txt" goes to folder "UpDates/Old" and sends "DELE a.txt". setFileTime()
// puts its stamp in between, as in "MFMT 20240229120000 a.txt". A path without "/" works in the
// login folder, and one ending in "/" has no name and is refused before anything is sent.
bool FtpClient::command(const std::string& path, const std::string& verb, const std::string& argument) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || BreaksCommandLine(name)) {
        fError = "unusable name: " + name;
        return false;
    }
    prepare();
    // After the folder's CWD, so the name is relative to it: commands sent before it run wherever the
    // reused connection was left.
    std::string line = verb + " " + (argument.empty() ? std::string() : argument + " ") + name;
    curl_slist* commands = curl_slist_append(nullptr, line.c_str());
    curl_easy_setopt(fHandle->easy, CURLOPT_URL, url(folder, true).c_str());
    curl_easy_setopt(fHandle->easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(fHandle->easy, CURLOPT_POSTQUOTE, commands);
    const bool ok = perform();
    // The handle outlives this call and does not own the list, so it is detached before the list
    // is freed.
    curl_easy_setopt(fHandle->easy, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(commands);
    return ok;
}

bool FtpClient::setFileTime(const std::string& path, int64_t modified) {
    const std::string stamp = FormatFtpTime(modified);
    if (stamp.empty()) {
        fError = "unusable time";
        return false;
    }
    return command(path, "MFMT", stamp);
}

bool FtpClient::remove(const std::string& path) {
    return command(path, "DELE");
}

bool FtpClient::makeFolder(const std::string& path) {
    return command(path, "MKD");
}

bool FtpClient::download(const std::string& path, const std::string& localFile, int64_t maxBytes,
                         bool privateFile) {
    prepare();
    // Into a side file first: a failed transfer must not leave half a file under the real name. Its name is
    // new and random, so a link planted beside the target is never written through.
    const SideFile side = createSideFile(localFile + ".", ".part");
    const std::string& part = side.path;
    // On success the stream owns the descriptor, and fclose closes both. If fdopen fails the
    // descriptor is still ours, so it is closed and the side file removed by hand.
    std::FILE* file = side.fd >= 0 ? ::fdopen(side.fd, "wb") : nullptr;
    if (!file) {
        if (side.fd >= 0) {
            ::close(side.fd);
            ::unlink(part.c_str());
        }
        fError = "cannot write " + localFile + ".part";
        return false;
    }
    Sink sink;
    sink.File = file;
    sink.Limit = maxBytes;
    curl_easy_setopt(fHandle->easy, CURLOPT_URL, url(path, false).c_str());
    curl_easy_setopt(fHandle->easy, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(fHandle->easy, CURLOPT_WRITEDATA, &sink);
    bool ok = perform();
    // A file of exactly maxBytes passes; the first chunk that would go beyond it sets Exceeded.
    if (sink.Exceeded) {
        fTooLarge = true;
        fError = path + " longer than " + std::to_string(maxBytes) + " bytes";
    }
    // The downloaded file gets the mode any new file of the user gets; a private one keeps 0600.
    if (ok && !privateFile && ::fchmod(::fileno(file), static_cast<mode_t>(modeUnderUmask(0666))) != 0) {
        ok = false;
        fError = "cannot write " + part;
    }
    // fclose flushes the last buffered bytes, so a full disk may show up only here. It stands
    // first in the condition so that the file is closed after a failed transfer too.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        fError = "cannot write " + part;
    }
    std::error_code error;
    if (ok) {
        // The side file's name starts with localFile, so both lie in one directory and the rename
        // replaces the target in one step. Mode and content are complete by then, and a link at
        // the target name is itself replaced, not followed.
        std::filesystem::rename(part, localFile, error);
        if (error) {
            fError = "cannot write " + localFile;
            ok = false;
        }
    }
    // Reached by every failure after the side file was opened, a failed rename included. Passing
    // error keeps remove from throwing.
    if (!ok)
        std::filesystem::remove(part, error);
    return ok;
}

bool FtpClient::upload(const std::string& localFile, const std::string& path) {
    prepare();
    std::FILE* file = std::fopen(localFile.c_str(), "rb");
    if (!file) {
        fError = "cannot read " + localFile;
        return false;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(localFile, error);
    // Must follow prepare(), which resets it; it makes onProgress report the upload counters.
    fUploading = true;
    curl_easy_setopt(fHandle->easy, CURLOPT_URL, url(path, false).c_str());
    curl_easy_setopt(fHandle->easy, CURLOPT_UPLOAD, 1L);
    // No read function is set, so libcurl reads the FILE* with its default, fread. The file
    // therefore has to stay open until perform() returns.
    curl_easy_setopt(fHandle->easy, CURLOPT_READDATA, file);
    // If the size cannot be determined the upload still runs, only without a total known in
    // advance.
    if (!error)
        curl_easy_setopt(fHandle->easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    const bool ok = perform();
    std::fclose(file);
    return ok;
}

} // namespace telvaran
