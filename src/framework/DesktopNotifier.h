#pragma once

#include <QObject>
#include <QString>

namespace telvaran {

// Desktop notifications over D-Bus (org.freedesktop.Notifications), for sessions without a tray
// that could show a balloon. Each new notification replaces the previous one, as a balloon does.
// Sends asynchronously; without a session bus or notification service nothing happens.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject* Parent = nullptr);

    // IconName: a freedesktop icon name ("dialog-information", ...) or empty.
    void Notify(const QString& Title, const QString& Text, const QString& IconName, int TimeOutMs);

signals:
    // The user clicked the notification last sent.
    void Clicked();

private slots:
    void OnActionInvoked(uint Id, const QString& Action);

private:
    uint fLastId = 0;
    bool fSubscribed = false;
};

} // namespace telvaran
