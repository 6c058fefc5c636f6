#pragma once

#include <QString>

namespace telvaran {

// This workstation as the vendor sees it.
class TTerminal {
public:
    int SetNo() const { return fSetNo; }
    void setSetNo(int value) { fSetNo = value; }
    // SetNo as four digits with leading zeros; empty while unset (negative).
    QString SetNoStr() const;
    QString ComputerName() const;
    // First IPv4 address the machine's own host name resolves to; empty when it does not resolve.
    QString IPAddress() const;
    QString IEVersion() const;

private:
    int fSetNo = -1;
};

// The one terminal object of the process.
TTerminal& Terminal();

} // namespace telvaran
