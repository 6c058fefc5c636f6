/*
 * Builds the command's key table once, on first use, and serves the same table to the registration
 * and to the reader, so both work from one set of keys.
 */
#include "mail/SenderCommand.h"

#include "core/CommandContext.h"
#include "core/CommandKeys.h"

namespace telvaran {

const CommandKeyTable& SenderCommandKeys() {
    static const CommandKeyTable table = [] {
        CommandKeyTable t;
        t.Word = QStringLiteral("EPostaGonder2");
        t.ThroughCommandKey = true;
        t.Keys = {{QStringLiteral("KullaniciKodu"), {}},
                  {QStringLiteral("KaynakDosya"), {}, false, KeyPathRole::Source}};
        t.Summary = QStringLiteral("Beyannameleri mükelleflere e-posta ile gönderme penceresini açar.");
        return t;
    }();
    return table;
}

void RegisterMailCommandKeys() {
    RegisterCommandKeys(SenderCommandKeys());
}

TSenderCommandArgs ReadSenderCommandArgs(const CommandContext& context) {
    // The values are looked up by the key names of the table, so a key renamed there must be
    // renamed here too.
    const TableKeyValues values = SenderCommandKeys().read(context);
    return {values.value(QStringLiteral("KullaniciKodu")), values.value(QStringLiteral("KaynakDosya"))};
}

} // namespace telvaran
