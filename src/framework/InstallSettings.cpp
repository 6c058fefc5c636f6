/*
 * Loads the settings of a program folder, reports the ones that were set aside, and holds one
 * process-wide copy for the rest of the program. Loading does not publish: LoadInstallConfig logs
 * and returns a config, but CurrentInstallConfig goes on returning the previous one until
 * UseInstallConfig is given the new one. The shared copy is read and replaced under one mutex and
 * handed out by value, so a caller's copy does not change when the settings are replaced.
 */
#include "framework/InstallSettings.h"

#include "framework/FrameworkTexts.h"
#include "framework/LocalLog.h"
#include "platform/AppDir.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

namespace telvaran {

QStringList IgnoredSettingsMessages(const InstallConfig& config) {
    QStringList messages;
    for (const IgnoredSetting& ignored : config.Ignored) {
        const QString prefix = ignored.Why == IgnoredSetting::Reason::NotAbsolute
                                   ? framework_texts::SettingIgnoredNotAbsolute()
                                   : framework_texts::SettingIgnoredFileNotTrusted();
        messages << prefix + QString::fromStdString(ignored.Section + "/" + ignored.Key);
    }
    return messages;
}

InstallConfig LoadInstallConfig() {
    return LoadInstallConfig(AppDir());
}

namespace {

QMutex gCurrentLock;
InstallConfig& current() {
    static InstallConfig config;
    return config;
}

} // namespace

InstallConfig CurrentInstallConfig() {
    QMutexLocker lock(&gCurrentLock);
    return current();
}

void UseInstallConfig(InstallConfig config) {
    QMutexLocker lock(&gCurrentLock);
    current() = std::move(config);
}

InstallConfig LoadInstallConfig(const std::string& appDir) {
    InstallConfig config = InstallConfig::load(appDir);
    LogIgnoredSettings(config);
    return config;
}

void LogIgnoredSettings(const InstallConfig& config) {
    const QStringList messages = IgnoredSettingsMessages(config);
    if (messages.isEmpty())
        return;
    // The log belongs to the main thread; a worker hands its lines over.
    QCoreApplication* app = QCoreApplication::instance();
    // The messages are captured by value because the queued call can run after this function has
    // returned.
    const auto log = [messages] {
        for (const QString& message : messages)
            LogToLocalLog(message);
    };
    // Without an application object there is no thread to queue to, so the lines are written on
    // the calling one.
    if (!app || QThread::currentThread() == app->thread())
        log();
    else
        QMetaObject::invokeMethod(app, log, Qt::QueuedConnection);
}

} // namespace telvaran
