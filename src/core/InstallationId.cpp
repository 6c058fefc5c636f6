#include "core/InstallationId.h"

#include "platform/Registry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace telvaran {

namespace {

constexpr const char* kKey = "\\SoftWare\\Telvaran";
constexpr const char* kValue = "GUId";

// The id handed out while the hive could not be written, and the timer that retries it.
QUuid gPending;
QPointer<QTimer> gRetry;

QUuid stored(const Registry& registry) {
    const auto text = registry.readString(kKey, kValue);
    return text ? QUuid::fromString(QString::fromStdString(*text)) : QUuid();
}

bool write(Registry& registry, const QUuid& id) {
    return registry.writeString(kKey, kValue, id.toString(QUuid::WithBraces).toUpper().toStdString());
}

void armRetry(std::chrono::milliseconds every) {
    if (!QCoreApplication::instance())
        return;
    if (!gRetry) {
        gRetry = new QTimer(QCoreApplication::instance());
        QObject::connect(gRetry, &QTimer::timeout, gRetry, [] {
            if (StorePendingInstallationId())
                gRetry->stop();
        });
    }
    gRetry->start(every);
}

} // namespace

bool StorePendingInstallationId() {
    if (gPending.isNull())
        return true;
    Registry registry(RegistryRoot::CurrentUser);
    if (stored(registry).isNull() && !write(registry, gPending))
        return false;
    gPending = QUuid();
    return true;
}

QUuid LoadOrCreateInstallationId(std::chrono::milliseconds retry) {
    if (!gPending.isNull()) {
        const QUuid id = gPending;
        StorePendingInstallationId();
        return id;
    }
    Registry registry(RegistryRoot::CurrentUser);
    if (const QUuid id = stored(registry); !id.isNull())
        return id;
    const QUuid id = QUuid::createUuid();
    if (!write(registry, id)) {
        // The vendor's tables key the installation by this id: a null one would merge every
        // workstation that cannot write its hive into one.
        gPending = id;
        armRetry(retry);
    }
    return id;
}

} // namespace telvaran
