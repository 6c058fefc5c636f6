/*
 * Finds a browser version, preferring the values in the machine's registry and otherwise running
 * the given browser with "--version" and picking the number out of its output. An empty string
 * means that neither gave a version.
 */
#include "framework/IEVersion.h"

#include "framework/Shell.h"
#include "platform/Registry.h"

#include <QProcess>
#include <QRegularExpression>

namespace telvaran {
namespace {

// "Chromium 120.0.6099.224 built on Debian" -> "120.0.6099.224"; "Firefox 115.6.0esr" -> "115.6.0".
QString browserVersion(const QString& browser, int timeoutMs) {
    if (browser.isEmpty())
        return {};
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(browser, {QStringLiteral("--version")});
    // Also false when the program could not be started. A browser still running at the timeout is
    // killed and given up to a second to end, so the process object is not destroyed while it
    // runs.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    static const QRegularExpression number(QStringLiteral("^\\d+(?:\\.\\d+)*"));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // The pattern is anchored at the token's start, so words are passed over and a suffix such as
    // "esr" is cut off.
    for (const QString& token : output.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (const auto match = number.match(token); match.hasMatch())
            return match.captured();
    return {};
}

} // namespace

QString GetIEVersion() {
    return GetIEVersion(ConfiguredBrowser());
}

QString GetIEVersion(const QString& Browser, int TimeoutMs) {
    const Registry machine(RegistryRoot::LocalMachine);
    constexpr const char* key = "\\SoftWare\\MicroSoft\\Internet Explorer";
    // The order decides: "Version" is read only when "svcVersion" is absent.
    for (const char* name : {"svcVersion", "Version"})
        if (const auto value = machine.readString(key, name))
            return QString::fromStdString(*value);
    return browserVersion(Browser, TimeoutMs);
}

} // namespace telvaran
