#include "mail/SenderCommand.h"

#include "core/CommandContext.h"

namespace telvaran {

TSenderCommandArgs ReadSenderCommandArgs(const CommandContext& context) {
    const QString userCode = QStringLiteral("KullaniciKodu");
    const QString sourceFile = QStringLiteral("KaynakDosya");
    const CommandKeyValues values = context.ReadCommandKeys(context.keySection(), {userCode, sourceFile});
    return {values.value(userCode), values.value(sourceFile)};
}

} // namespace telvaran
