/*
 * Sends messages to the desktop's notification service and reports a click on the latest one.
 * Notify subscribes to the service's action signal before it sends, and the reply, which comes
 * later, brings the id kept in fLastId. That id makes the next message replace this one and lets
 * OnActionInvoked ignore actions on other notifications.
 */
#include "framework/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace telvaran {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QObject* Parent) : QObject(Parent) {}

void DesktopNotifier::Notify(const QString& Title, const QString& Text, const QString& IconName,
                             int TimeOutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // A failed subscription is tried again at the next message; a successful one is not repeated.
    if (!fSubscribed) {
        // QDBusConnection offers only the string-based form for bus signals.
        fSubscribed = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                  SLOT(OnActionInvoked(uint, QString)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // An id of 0 asks for a new notification, any other for a replacement. The "default" action is
    // the one invoked by a click on the notification itself.
    call << QStringLiteral("Telvaran") << fLastId << IconName << Title << Text
         << QStringList{QStringLiteral("default"), QString()} << QVariantMap{} << TimeOutMs;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        // After an error the previous id stays in use.
        if (!reply.isError())
            fLastId = reply.value();
        finished->deleteLater();
    });
}

void DesktopNotifier::OnActionInvoked(uint Id, const QString& Action) {
    if (Id == fLastId && Action == u"default")
        emit Clicked();
}

} // namespace telvaran
