/*
 * Holds a chat's highlight flag, line count and transfers; the lines themselves are handed out by
 * signal and not kept.
 */
#include "vendorlink/RemoteChat.h"

namespace telvaran {

RemoteChat::RemoteChat(QString assistGuid, QString assistName, QObject* parent)
    : QObject(parent), Assist_GUId(std::move(assistGuid)), Assist_Name(std::move(assistName)) {}

RemoteChat::~RemoteChat() = default;

void RemoteChat::SetHighlighted(bool on) {
    if (fHighlighted != on) {
        fHighlighted = on;
        emit HighlightChanged(on);
    }
}

void RemoteChat::Add(const ChatLine& line) {
    // Counted before the signal, so a slot that asks HistoryEmpty already gets false.
    ++fLines;
    emit LineAdded(line);
}

void RemoteChat::SetTransfer(std::unique_ptr<ChatTransferPort> transfer) { fTransfer = std::move(transfer); }

} // namespace telvaran
