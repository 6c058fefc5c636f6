#include "platform/TextFile.h"

#include <fstream>
#include <iterator>

namespace telvaran {

std::optional<std::string> readFileBytes(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> readTextFile(const std::string& nativePath, CodePage fallback) {
    const auto bytes = readFileBytes(nativePath);
    if (!bytes)
        return std::nullopt;
    return decodeText(*bytes, fallback).utf8;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

} // namespace telvaran
