#include "core/InstallationId.h"

#include "platform/Registry.h"

namespace telvaran {

QUuid LoadOrCreateInstallationId() {
    static constexpr const char* key = "\\SoftWare\\Telvaran";
    Registry registry(RegistryRoot::CurrentUser);
    if (const auto stored = registry.readString(key, "GUId")) {
        const QUuid id = QUuid::fromString(QString::fromStdString(*stored));
        if (!id.isNull())
            return id;
    }
    const QUuid id = QUuid::createUuid();
    if (!registry.writeString(key, "GUId", id.toString(QUuid::WithBraces).toUpper().toStdString()))
        return {};
    return id;
}

} // namespace telvaran
