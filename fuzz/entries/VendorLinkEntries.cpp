// What the vendor's servers send: the update checksum list, package entry names, release notes and
// the assistance link's frames and messages.
#include "FuzzEntries.h"

#include "vendorlink/AssistanceFrame.h"
#include "vendorlink/AssistanceMessages.h"
#include "vendorlink/ReleaseNoteText.h"
#include "vendorlink/UpdateCheck.h"
#include "vendorlink/UpdateUnpack.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <limits>

namespace telvaran::fuzz {

void FuzzChecksumList(std::string_view bytes) {
    const std::string file = WriteScratchFile("CRC.Ini", bytes);
    for (const auto& [code, value] : ReadChecksums(file)) {
        Require(!code.trimmed().isEmpty(), "a listed module has a code");
        Require(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max(),
                "a checksum is a signed 32-bit number");
    }
}

void FuzzUpdateEntryName(std::string_view bytes) {
    const std::string name(bytes);
    if (!SafeEntryName(name))
        return;
    std::string relative = name;
    // Backslashes count as separators too: "a\..\..\b" becomes "a/../../b", which from /target
    // ends at /b, gives the relative path ../b and fails.
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const std::filesystem::path root("/target");
    // An absolute name replaces root in this join, so it fails too: /x gives ../x. The paths are
    // only compared as text, and /target need not exist.
    const auto at = (root / relative).lexically_normal();
    const auto rel = at.lexically_relative(root);
    Require(!rel.empty() && *rel.begin() != "..", "a safe entry name stays inside the target folder");
}

void FuzzReleaseNotes(std::string_view bytes) {
    // fromUtf8 turns malformed bytes into replacement characters, so input that is not UTF-8 still
    // reaches the converter.
    const QString plain = RichTextToPlain(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    Require(!plain.contains(u'\n') && !plain.contains(u'\r'), "a title is one line");
    Require(plain == plain.trimmed(), "a title has no blanks around it");
}

namespace {

// Feeds the stream to one decoder in steps of piece bytes and collects the texts in order. For a
// stream with content piece must be above zero, or the loop would not advance; mid() cuts the last
// step short at the end.
std::vector<QString> decodeInPieces(const QByteArray& stream, qsizetype piece, bool& broken) {
    AssistanceFrameDecoder decoder;
    std::vector<QString> texts;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        decoder.Append(stream.mid(at, piece));
        // Drained after each Append, since one piece can complete several frames or none.
        while (const auto text = decoder.Next())
            texts.push_back(*text);
    }
    broken = decoder.Broken();
    return texts;
}

} // namespace

void FuzzAssistanceFrames(std::string_view bytes) {
    if (bytes.empty())
        return;
    // The first byte picks the size of the pieces the stream arrives in.
    const qsizetype piece = 1 + static_cast<unsigned char>(bytes[0]) % 17;
    // The byte that picks the size is not part of the stream. A first byte of 35 gives 1 + 35 % 17
    // = 2, and the sizes run from 1 to 17.
    const QByteArray stream(bytes.data() + 1, qsizetype(bytes.size() - 1));
    bool brokenWhole = false;
    bool brokenPieces = false;
    const auto whole = decodeInPieces(stream, stream.size() ? stream.size() : 1, brokenWhole);
    const auto pieces = decodeInPieces(stream, piece, brokenPieces);
    Require(whole == pieces && brokenWhole == brokenPieces, "frames do not depend on how the bytes arrive");
    for (const QString& text : whole) {
        Require(!text.isEmpty(), "keep-alives are not messages");
        const QByteArray frame = EncodeAssistanceFrame(text);
        AssistanceFrameDecoder again;
        again.Append(frame);
        const auto back = again.Next();
        // HasPartial must be false as well, so that the encoded frame leaves no bytes waiting in
        // the decoder.
        Require(back && *back == text && !again.HasPartial(), "a message reads back from its frame");
        (void)ParseAssistanceMessage(text);
    }
}

void FuzzAssistanceMessage(std::string_view bytes) {
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const MessageFields fields(text);
    // The index is one past the last field, so an input with no fields at all is covered by the
    // same check.
    Require(fields[fields.size()].isEmpty(), "a field beyond the end is empty");
    (void)ParseAssistanceMessage(text);
}

} // namespace telvaran::fuzz
