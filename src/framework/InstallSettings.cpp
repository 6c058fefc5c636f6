#include "framework/InstallSettings.h"

#include "framework/FrameworkTexts.h"
#include "framework/LocalLog.h"
#include "platform/AppDir.h"

#include <QCoreApplication>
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

InstallConfig LoadInstallConfig(const std::string& appDir) {
    InstallConfig config = InstallConfig::load(appDir);
    const QStringList messages = IgnoredSettingsMessages(config);
    if (messages.isEmpty())
        return config;
    // The log belongs to the main thread; a worker hands its lines over.
    QCoreApplication* app = QCoreApplication::instance();
    const auto log = [messages] {
        for (const QString& message : messages)
            LogToLocalLog(message);
    };
    if (!app || QThread::currentThread() == app->thread())
        log();
    else
        QMetaObject::invokeMethod(app, log, Qt::QueuedConnection);
    return config;
}

} // namespace telvaran
