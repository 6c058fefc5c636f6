/*
 * Cuts lines of cell definitions into items. One scanner, split, serves both public forms, and its
 * flag decides whether blanks end an item or belong to it. The QString overloads convert to UTF-8,
 * call the std::string form and convert back.
 */
#include "documents/CellDefinitionSplitter.h"

#include "platform/TextFile.h"

namespace telvaran {

namespace {

bool isBlank(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

// `pos` stands on the opening quote; on return it stands after the closing one (or at the end
// when the quote is never closed: the rest of the line is the item then).
std::string takeQuoted(std::string_view line, std::size_t& pos) {
    std::string item;
    ++pos;
    while (pos < line.size()) {
        if (line[pos] == '"') {
            // A doubled quote stays inside the item: "a""b" gives a"b.
            if (pos + 1 < line.size() && line[pos + 1] == '"') {
                item += '"';
                pos += 2;
                continue;
            }
            ++pos;
            return item;
        }
        item += line[pos++];
    }
    return item;
}

// With blanksSeparate, the line A1 5;;"x;y" gives A1, 5, an empty item and x;y; without it the
// first item is A1 5. Text directly after a closing quote starts a new item.
std::vector<std::string> split(std::string_view line, bool blanksSeparate) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    const auto skipBlanks = [&] {
        while (blanksSeparate && pos < line.size() && isBlank(line[pos]))
            ++pos;
    };
    skipBlanks();
    while (pos < line.size()) {
        if (line[pos] == '"') {
            items.push_back(takeQuoted(line, pos));
        } else {
            const std::size_t start = pos;
            while (pos < line.size() && line[pos] != ';' && !(blanksSeparate && isBlank(line[pos])))
                ++pos;
            items.emplace_back(line.substr(start, pos - start));
        }
        skipBlanks();
        if (pos < line.size() && line[pos] == ';') {
            ++pos;
            // The loop ends with the line, so the empty item after a last ";" has to be added
            // here. Blanks after that ";" prevent it.
            if (pos == line.size())
                items.emplace_back();
            skipBlanks();
        }
    }
    return items;
}

QStringList toQt(const std::vector<std::string>& items) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items)
        list.append(QString::fromStdString(item));
    return list;
}

} // namespace

std::vector<std::string> SplitCellDefinition(std::string_view line) {
    // Only one is dropped: "a;b;" gives two items, "a;b;;" gives three.
    if (!line.empty() && line.back() == ';')
        line.remove_suffix(1);
    return split(line, true);
}

QStringList SplitCellDefinition(const QString& line) {
    // The temporary string lives until the whole expression is done, so the view stays valid
    // during the split.
    return toQt(SplitCellDefinition(std::string_view(line.toStdString())));
}

std::vector<std::string> SplitAtSemicolons(std::string_view line) {
    return split(line, false);
}

QStringList SplitAtSemicolons(const QString& line) {
    return toQt(SplitAtSemicolons(std::string_view(line.toStdString())));
}

std::optional<std::vector<std::string>> ReadDataFileLines(const std::string& nativePath,
                                                          CodePage ansiCodePage) {
    const auto text = readTextFile(nativePath, ansiCodePage);
    if (!text)
        return std::nullopt;
    return splitLines(*text);
}

} // namespace telvaran
