/*
 * Answers questions about this workstation, formatting the stored set number and asking the system
 * afresh for the name and address.
 */
#include "core/Terminal.h"

#include "framework/IEVersion.h"
#include "platform/SystemInfo.h"

namespace telvaran {

QString TTerminal::SetNoStr() const {
    // 7 becomes "0007"; 12345 stays whole, since the width is only a minimum.
    return fSetNo < 0 ? QString() : QStringLiteral("%1").arg(fSetNo, 4, 10, QLatin1Char('0'));
}

QString TTerminal::ComputerName() const { return QString::fromStdString(GetComputerNameStr()); }

QString TTerminal::IPAddress() const {
    std::string host, address, error;
    if (!GetHostNameAndIP(host, address, error))
        return {};
    return QString::fromStdString(address);
}

QString TTerminal::IEVersion() const { return GetIEVersion(); }

TTerminal& Terminal() {
    static TTerminal terminal;
    return terminal;
}

} // namespace telvaran
