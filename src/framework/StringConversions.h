#pragma once

// The three conversions every file needs between Qt's strings, UTF-8 std::string (platform,
// settings files) and the UTF-16 literals of the texts headers.
#include <QString>

#include <string>

namespace telvaran {

inline QString text(const char16_t* utf16) {
    return QString::fromUtf16(utf16);
}

inline QString qstr(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

inline std::string str(const QString& text) {
    return text.toStdString();
}

} // namespace telvaran
