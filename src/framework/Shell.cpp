/*
 * Opens checked web addresses in a browser and prints files through CUPS. Both forms of
 * OpenURLInIE end in the one with two arguments, which hands on only what BrowserAddress returns.
 * PrintFile and PrinterNames each fetch the printer list anew, so an index is good only while that
 * list stays the same.
 */
#include "framework/Shell.h"

#include "framework/FrameworkTexts.h"
#include "framework/InstallSettings.h"
#include "framework/LocalLog.h"
#include "platform/AppDir.h"
#include "platform/InstallConfig.h"
#include "platform/Process.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cups/cups.h>

namespace telvaran {

QString ConfiguredBrowser() {
    return QFile::decodeName(CurrentInstallConfig().Web.Browser.c_str());
}

bool OpenURLInIE(const QString& URL) {
    return OpenURLInIE(URL, ConfiguredBrowser());
}

QByteArray BrowserAddress(const QString& URL) {
    // Strict parsing and the encoded form: nothing the browser could read as an option (it trims
    // its arguments before it looks for them), and no local file or script address.
    const QUrl address(URL.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // The scheme alone is not enough: "http:/page" names no host and gives an empty result.
    if (!address.isValid() || (scheme != u"http" && scheme != u"https") || address.host().isEmpty())
        return {};
    return address.toEncoded(QUrl::FullyEncoded);
}

bool OpenURLInIE(const QString& URL, const QString& Browser) {
    const QByteArray address = BrowserAddress(URL);
    if (address.isEmpty()) {
        LogToLocalLog(framework_texts::AddressRefused() + URL);
        return false;
    }
    // An empty browser setting fails without a log line, unlike a refused address.
    if (Browser.isEmpty())
        return false;
    const std::vector<std::string> arguments{"--start-maximized", address.toStdString()};
    return RunProcess(QFile::encodeName(Browser).toStdString(), arguments, false) == 0;
}

bool PrintFile(const QString& File, int PrinterIndex) {
    if (!QFileInfo(File).isFile() || PrinterIndex < -1)
        return false;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    // With two printers, index 2 fails the count test and leaves dest null, as does -1 when there
    // is no default printer.
    const cups_dest_t* dest = PrinterIndex == -1     ? cupsGetDest(nullptr, nullptr, count, dests)
                              : PrinterIndex < count ? &dests[PrinterIndex]
                                                     : nullptr;
    int job = 0;
    if (dest) {
        const QByteArray path = QFile::encodeName(File);
        const QByteArray title = QFile::encodeName(QFileInfo(File).fileName());
        job =
            cupsPrintFile(dest->name, path.constData(), title.constData(), dest->num_options, dest->options);
    }
    // dest points into this array, so it can be freed only after the job has been handed over.
    cupsFreeDests(count, dests);
    // cupsPrintFile returns 0 on failure, and job is still 0 when no printer was found.
    return job > 0;
}

QStringList PrinterNames(int* Default) {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    QStringList names;
    int found = -1;
    for (int i = 0; i < count; ++i) {
        // Each instance is an entry of its own: "lp" and "lp/draft" take two indices.
        names << QString::fromUtf8(dests[i].instance ? QByteArray(dests[i].name) + '/' + dests[i].instance
                                                     : QByteArray(dests[i].name));
        if (dests[i].is_default && found < 0)
            found = i;
    }
    cupsFreeDests(count, dests);
    if (Default)
        *Default = found;
    return names;
}

} // namespace telvaran
