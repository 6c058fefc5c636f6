/*
 * Turns messages and their records into fixed byte layouts and back, and carries one message at a
 * time over a Unix stream socket. SendCopyData connects, sends header and record as one buffer,
 * then blocks until the four result bytes arrive or the connection ends. The records are built
 * from the text field and integer helpers, and each decoder checks the total size first, because
 * getU32 indexes without a check of its own.
 */
#include "platform/CopyData.h"

#include "platform/CodePage.h"
#include "platform/SessionLock.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace telvaran {

namespace CopyData {
namespace {

void putU32(std::string& out, std::uint32_t value) {
    // Shifting byte by byte keeps the layout independent of the host's byte order: 1025 (0x0401)
    // goes out as 01 04 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller must make sure that four bytes exist from offset on.
std::uint32_t getU32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    // The cast to unsigned char comes first because a signed char of 0xFF would widen to all ones
    // and spoil the higher bytes.
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

bool isHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

std::size_t recordSizeFor(std::uint32_t code) {
    switch (code) {
    case ShowWait:
    case WaitHeader:
    case WaitInfo:
    case WaitPosition:
    case WaitMaximum:
        return WaitRecordSize;
    case Run:
        return RunRecordSize;
    default:
        return 0;
    }
}

std::string encodeTextField(std::string_view utf8) {
    std::string units = encode(utf8, CodePage::Utf16LE);
    // 255 units take 510 bytes, which leaves two zero bytes in the 512-byte field as the ending.
    if (units.size() > MaxTextUnits * 2) {
        units.resize(MaxTextUnits * 2);
        // Do not leave half of a surrogate pair at the cut.
        const unsigned last = static_cast<unsigned char>(units[units.size() - 2]) |
                              static_cast<unsigned char>(units[units.size() - 1]) << 8;
        // A low surrogate at the end means its pair fitted whole. With 254 letters and then an
        // emoji, unit 255 is the high half, so it goes and 508 bytes remain.
        if (isHighSurrogate(last))
            units.resize(units.size() - 2);
    }
    units.resize(TextFieldSize, '\0');
    return units;
}

std::string decodeTextField(std::string_view field) {
    std::size_t units = 0;
    // Both bytes of a unit must be zero to end the text, since "A" is 41 00 and has a zero byte of
    // its own. The size test needs a full unit, which leaves out an odd last byte.
    while (units < MaxReadTextUnits && 2 * units + 1 < field.size() &&
           (field[2 * units] != '\0' || field[2 * units + 1] != '\0'))
        ++units;
    return decode(field.substr(0, 2 * units), CodePage::Utf16LE);
}

std::string encodeHeader(const Header& header) {
    std::string out;
    putU32(out, header.code);
    putU32(out, header.cbData);
    return out;
}

std::optional<Header> decodeHeader(std::string_view bytes) {
    if (bytes.size() != HeaderSize)
        return std::nullopt;
    return Header{getU32(bytes, 0), getU32(bytes, 4)};
}

std::string encodeMessage(std::uint32_t code, std::string_view data) {
    std::string out = encodeHeader({code, static_cast<std::uint32_t>(data.size())});
    out.append(data);
    return out;
}

std::string encodeResult(std::int32_t result) {
    std::string out;
    // The cast keeps the bit pattern: -1 travels as FF FF FF FF and decodeResult turns it back
    // into -1.
    putU32(out, static_cast<std::uint32_t>(result));
    return out;
}

std::optional<std::int32_t> decodeResult(std::string_view bytes) {
    // A peer that closed early leaves fewer than four bytes, and a partial number must not pass as
    // a result.
    if (bytes.size() != ResultSize)
        return std::nullopt;
    return static_cast<std::int32_t>(getU32(bytes, 0));
}

} // namespace CopyData

std::string RunRecord::encode() const {
    std::string out = CopyData::encodeTextField(TerminalNo);
    out += CopyData::encodeTextField(Folder);
    // The single wait byte after two 512-byte fields makes the record 1025 bytes long.
    out.push_back(Wait ? '\1' : '\0');
    return out;
}

std::optional<RunRecord> RunRecord::decode(std::string_view bytes) {
    if (bytes.size() < CopyData::RunRecordSize)
        return std::nullopt;
    RunRecord record;
    record.TerminalNo = CopyData::decodeTextField(bytes.substr(0, CopyData::TextFieldSize));
    record.Folder = CopyData::decodeTextField(bytes.substr(CopyData::TextFieldSize, CopyData::TextFieldSize));
    // Index 1024, the last byte of the record, which the size check above guarantees.
    record.Wait = bytes[2 * CopyData::TextFieldSize] != '\0';
    return record;
}

std::string WaitRecord::encode() const {
    std::string out = CopyData::encodeTextField(Header);
    out += CopyData::encodeTextField(Information);
    out += CopyData::encodeResult(Position); // same little-endian i32 form
    out += CopyData::encodeResult(Maximum);
    return out;
}

std::optional<WaitRecord> WaitRecord::decode(std::string_view bytes) {
    if (bytes.size() < CopyData::WaitRecordSize)
        return std::nullopt;
    constexpr std::size_t field = CopyData::TextFieldSize;
    WaitRecord record;
    record.Header = CopyData::decodeTextField(bytes.substr(0, field));
    record.Information = CopyData::decodeTextField(bytes.substr(field, field));
    // The size check leaves exactly four bytes for each number, at offsets 1024 and 1028, so
    // decodeResult has a value to dereference.
    record.Position = *CopyData::decodeResult(bytes.substr(2 * field, 4));
    record.Maximum = *CopyData::decodeResult(bytes.substr(2 * field + 4, 4));
    return record;
}

std::string CopyDataSocketPath() {
    const std::string folder = runtimeDir();
    // Without the test an unusable folder would yield a path in the root folder.
    return folder.empty() ? std::string() : folder + "/TFormTelvaran";
}

namespace {

// A connected stream socket to the tray window, or -1 when nothing listens there.
int connectToWindow() {
    const std::string path = CopyDataSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its ending zero must fit in sun_path; a longer one is refused, as a shortened
    // path would name a different socket.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int rc;
    do
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a receiver that went away must not kill the sender with SIGPIPE.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // send() may accept only part of the buffer, so the rest goes out in the next round.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

} // namespace

int SendCopyData(std::uint32_t code, const std::string& bytes, bool& windowFound) {
    windowFound = false;
    const int fd = connectToWindow();
    if (fd < 0)
        return 0;
    // Set as soon as the connection stands, so a caller can tell a 0 caused by a failed send or a
    // missing answer from having no window at all.
    windowFound = true;
    int result = 0;
    if (sendAll(fd, CopyData::encodeMessage(code, bytes)))
        result = CopyData::decodeResult(CopyData::receiveUpTo(fd, CopyData::ResultSize)).value_or(0);
    ::close(fd);
    return result;
}

// Judged by connecting, not by looking for the socket file: a file left behind by a program that
// has ended refuses the connection and counts as no window.
bool CopyDataWindowExists() {
    const int fd = connectToWindow();
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::string CopyData::receiveUpTo(int fd, std::size_t size) {
    // The buffer starts at full size and is trimmed to what arrived, so callers must compare the
    // length with what they asked for.
    std::string bytes(size, '\0');
    std::size_t have = 0;
    while (have < size) {
        const ssize_t got = ::recv(fd, bytes.data() + have, size - have, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed its side; an error ends the loop the same way, and the bytes
        // received so far are kept.
        if (got <= 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

} // namespace telvaran
