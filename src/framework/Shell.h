#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace telvaran {

// The browser program of the installation ("Web/Browser" of Telvaran.Conf, default "chromium").
QString ConfiguredBrowser();

// The address as the browser gets it: trimmed, parsed strictly, http or https with a host, fully
// encoded. Empty for anything else (an option in disguise, a file, script or data address).
QByteArray BrowserAddress(const QString& URL);

// Starts the browser (the configured one, or Browser) with BrowserAddress(URL), maximised, without
// waiting; never through a shell. A refused address starts nothing and goes to the local log.
bool OpenURLInIE(const QString& URL);
bool OpenURLInIE(const QString& URL, const QString& Browser);

// Prints a document through CUPS without showing anything: PrinterIndex -1 is the default
// printer, otherwise an index into the printer list (as cupsGetDests orders it). True when a job
// was queued; false for a missing file, an unknown printer or an unreachable print server.
bool PrintFile(const QString& File, int PrinterIndex);

// The print server's printers in the order PrintFile counts them ("name" or "name/instance");
// Default gets the default printer's index, -1 when there is none. Empty when the server cannot
// be reached.
QStringList PrinterNames(int* Default = nullptr);

} // namespace telvaran
