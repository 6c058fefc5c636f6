#pragma once

// The transfers of a chat on the transfer server, as the remote-assistance window's chats use them.
#include "vendorlink/ChatTransfers.h"
#include "vendorlink/RemoteChat.h"

#include <memory>

namespace telvaran {

class RemoteChatTransfers : public ChatTransferPort {
public:
    explicit RemoteChatTransfers(std::unique_ptr<ChatTransfers> transfers) : fTransfers(std::move(transfers)) {}

    void QueueUpload(const QString& localPath) override { fTransfers->QueueUpload(localPath); }
    void QueueDownload(const QString& fileName) override { fTransfers->QueueDownload(fileName); }
    void GetPutFiles() override { fTransfers->GetPutFiles(); }
    bool Running() const override { return fTransfers->Running(); }
    void Abort() override { fTransfers->Abort(); }

    // Its signals: progress for the chat's panel, results for the history.
    ChatTransfers& Transfers() const { return *fTransfers; }

private:
    std::unique_ptr<ChatTransfers> fTransfers;
};

} // namespace telvaran
