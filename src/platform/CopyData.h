#pragma once

// The hand-over messages between the launcher (and other senders) and the tray program's main window.
// On Windows these were WM_COPYDATA messages to the window of class "TFormTelvaran"; here the window is the
// Unix stream socket runtimeDir()/TFormTelvaran and one message is one connection:
//
//   sender   -> u32 code, u32 cbData, cbData bytes of record
//   receiver -> i32 result, written only after the message has been handled completely
//
// All integers are little-endian. Because the answer comes only when the handling is over, a sender that
// waits for it blocks exactly as the Windows blocking send did. The records keep their Windows layout byte
// for byte; texts are UTF-16LE in fixed 512-byte fields.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvaran {

namespace CopyData {

// Message codes; the receiver looks at the low byte only.
enum Code : std::uint32_t {
    Close = 0,        // end without asking
    ShowWait = 1,     // open the wait window with header and information
    WaitHeader = 2,   // change the wait window's header
    WaitInfo = 3,     // change the wait window's information text
    WaitPosition = 4, // set the progress position
    WaitMaximum = 5,  // set the progress maximum
    CloseWait = 6,    // close the wait window
    Run = 7,          // run the command file (run record)
    NetworkExit = 8,  // network-wide exit, then close
};

constexpr std::size_t TextFieldSize = 512;    // bytes of one UTF-16 text field
constexpr std::size_t MaxTextUnits = 255;     // UTF-16 units written, leaving room for the ending zero
constexpr std::size_t MaxReadTextUnits = 256; // units read when a field has no ending zero
constexpr std::size_t RunRecordSize = 1025;
constexpr std::size_t WaitRecordSize = 1032;
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t ResultSize = 4;
// Larger announced records are refused: none of ours comes near, and the receiver must not be made to
// buffer whatever a peer claims.
constexpr std::uint32_t MaxDataSize = 64 * 1024;

// The record size a sender uses for a code: 1032 for 1-5, 1025 for 7, 0 otherwise.
std::size_t recordSizeFor(std::uint32_t code);

// UTF-8 text -> one 512-byte field: UTF-16LE, at most 255 units (never a split surrogate pair), then zeros.
std::string encodeTextField(std::string_view utf8);
// A field (normally 512 bytes) -> UTF-8: the units up to the first zero, at most 256; broken UTF-16 becomes
// U+FFFD. A trailing odd byte is ignored.
std::string decodeTextField(std::string_view field);

struct Header {
    std::uint32_t code = 0;
    std::uint32_t cbData = 0;
};

std::string encodeHeader(const Header& header);
// nullopt unless exactly HeaderSize bytes are given.
std::optional<Header> decodeHeader(std::string_view bytes);
// Header and record of one message as sent.
std::string encodeMessage(std::uint32_t code, std::string_view data);

// Reads `size` bytes from a socket; fewer when the peer closes first.
std::string receiveUpTo(int fd, std::size_t size);

std::string encodeResult(std::int32_t result);
std::optional<std::int32_t> decodeResult(std::string_view bytes);

} // namespace CopyData

// Code 7: run the command file of `TerminalNo` in `Folder`; `Wait` keeps the sender blocked until every
// command has run. Texts are UTF-8 here.
struct RunRecord {
    std::string TerminalNo;
    std::string Folder;
    bool Wait = false;

    std::string encode() const; // RunRecordSize bytes
    // nullopt when fewer than RunRecordSize bytes are given; extra bytes are ignored. Any non-zero wait
    // byte counts as waiting.
    static std::optional<RunRecord> decode(std::string_view bytes);
};

// Codes 1-5: the wait window's texts and progress.
struct WaitRecord {
    std::string Header;
    std::string Information;
    std::int32_t Position = 0;
    std::int32_t Maximum = 0;

    std::string encode() const; // WaitRecordSize bytes
    static std::optional<WaitRecord> decode(std::string_view bytes);
};

// Full path of the tray window's socket; empty when the run-time folder is unusable.
std::string CopyDataSocketPath();

// Sends one message to the tray window and waits, without time limit, for its answer. windowFound is false
// (and 0 is returned) when nothing listens; a receiver that closes the connection without answering also
// gives 0. Plain POSIX, so the launcher stays free of Qt.
int SendCopyData(std::uint32_t code, const std::string& bytes, bool& windowFound);

// True when the tray window's socket accepts a connection (the window exists). The connection is closed
// again at once without sending anything.
bool CopyDataWindowExists();

} // namespace telvaran
