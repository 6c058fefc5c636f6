/*
 * Converts template rows and their value translations to and from table bytes, and loads and saves
 * both files. Saving lays the cells out in the order of the field lists, while loading finds them
 * by field name through RowView, so a file with another field order still reads. The two files are
 * linked by number: a translation's RecNo is the place of its row in the template file, counted
 * from 1.
 */
#include "documents/TransferTemplate.h"

#include "documents/MemTableFile.h"
#include "platform/AtomicFile.h"

#include <algorithm>

namespace telvaran {

namespace {

// The field order must match the order in which TemplateFileBytes pushes a row's cells. The list
// is built on first use and then shared.
const std::vector<MemField>& templateFields() {
    static const std::vector<MemField> fields{{"Order", MemFieldType::Integer, 4},
                                              {"SrcFieldDesc", MemFieldType::String, kTemplateTextSize},
                                              {"SrcFieldName", MemFieldType::String, kTemplateTextSize},
                                              {"DstFieldName", MemFieldType::String, kTemplateTextSize},
                                              {"XMLSection", MemFieldType::Boolean, 2},
                                              {"ParentId", MemFieldType::Integer, 4}};
    return fields;
}

// ValuesFileBytes pushes its cells in this order, so a change here has to be made there as well.
const std::vector<MemField>& valueFields() {
    static const std::vector<MemField> fields{{"RecNo", MemFieldType::Integer, 4},
                                              {"SrcValue", MemFieldType::String, kValueTextSize},
                                              {"DstValue", MemFieldType::String, kValueTextSize}};
    return fields;
}

// Empty text is stored as no value, as the table does for a field never filled in.
MemValue textValue(const QString& text) {
    return text.isEmpty() ? MemValue{} : MemValue{text.toStdString()};
}

// A row's value by field name; the file's own field order decides where it is.
class RowView {
public:
    // Holds references, so the table and the row must outlive the view.
    RowView(const MemTable& table, const std::vector<MemValue>& row) : fTable(table), fRow(row) {}

    QString text(std::string_view name) const {
        const auto* value = find(name);
        const auto* text = value ? std::get_if<std::string>(value) : nullptr;
        return text ? QString::fromStdString(*text) : QString();
    }
    int integer(std::string_view name, int fallback) const {
        const auto* value = find(name);
        // A missing field, a cell without a value and a cell of another type give the fallback;
        // text and flag answer empty and false in those cases.
        const auto* number = value ? std::get_if<std::int32_t>(value) : nullptr;
        return number ? *number : fallback;
    }
    bool flag(std::string_view name) const {
        const auto* value = find(name);
        const auto* flag = value ? std::get_if<bool>(value) : nullptr;
        return flag && *flag;
    }

private:
    const MemValue* find(std::string_view name) const {
        const int index = fTable.fieldIndex(name);
        return index >= 0 && static_cast<std::size_t>(index) < fRow.size()
                   ? &fRow[static_cast<std::size_t>(index)]
                   : nullptr;
    }
    const MemTable& fTable;
    const std::vector<MemValue>& fRow;
};

std::optional<std::string> readFile(const QString& nativePath) {
    if (nativePath.isEmpty())
        return std::nullopt;
    return readWholeFile(nativePath.toStdString());
}

} // namespace

// RecId is not written: it follows from a row's position, so the order of the rows passed in
// decides their numbers on the next load.
std::string TemplateFileBytes(const std::vector<TemplateRow>& rows, CodePage ansi) {
    MemTable table{templateFields(), {}};
    for (const TemplateRow& row : rows)
        table.rows.push_back({std::int32_t{row.Order}, textValue(row.SrcFieldDesc),
                              textValue(row.SrcFieldName), textValue(row.DstFieldName), row.XMLSection,
                              std::int32_t{row.ParentId}});
    return WriteMemTable(table, ansi);
}

std::optional<std::vector<TemplateRow>> TemplateFromBytes(std::string_view bytes, CodePage ansi) {
    const auto table = ReadMemTable(bytes, ansi);
    if (!table)
        return std::nullopt;
    std::vector<TemplateRow> rows;
    int recId = 0;
    for (const auto& values : table->rows) {
        const RowView view(*table, values);
        TemplateRow row;
        row.Order = view.integer("Order", 0);
        row.SrcFieldDesc = view.text("SrcFieldDesc");
        row.SrcFieldName = view.text("SrcFieldName");
        row.DstFieldName = view.text("DstFieldName");
        row.XMLSection = view.flag("XMLSection");
        row.ParentId = view.integer("ParentId", 0);
        // Numbered in file order, before sorting: rows with Order 20 and 10 get RecId 1 and 2, and
        // after SortByOrder the row with RecId 2 stands first.
        row.RecId = ++recId;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Answers nullopt for an empty path or a file that cannot be read or decoded; a template without
// rows is an empty vector instead.
std::optional<std::vector<TemplateRow>> LoadTemplate(const QString& nativePath, CodePage ansi) {
    const auto bytes = readFile(nativePath);
    return bytes ? TemplateFromBytes(*bytes, ansi) : std::nullopt;
}

// An empty path gives false before anything is written.
bool SaveTemplate(const QString& nativePath, const std::vector<TemplateRow>& rows, CodePage ansi) {
    return !nativePath.isEmpty() &&
           writeFileAtomically(nativePath.toStdString(), TemplateFileBytes(rows, ansi), 0644);
}

std::string ValuesFileBytes(const std::vector<ValueRow>& rows, CodePage ansi) {
    MemTable table{valueFields(), {}};
    for (const ValueRow& row : rows)
        table.rows.push_back({std::int32_t{row.RecNo}, textValue(row.SrcValue), textValue(row.DstValue)});
    return WriteMemTable(table, ansi);
}

std::optional<std::vector<ValueRow>> ValuesFromBytes(std::string_view bytes, CodePage ansi) {
    const auto table = ReadMemTable(bytes, ansi);
    if (!table)
        return std::nullopt;
    std::vector<ValueRow> rows;
    for (const auto& values : table->rows) {
        const RowView view(*table, values);
        rows.push_back({view.integer("RecNo", 0), view.text("SrcValue"), view.text("DstValue")});
    }
    return rows;
}

std::optional<std::vector<ValueRow>> LoadValues(const QString& nativePath, CodePage ansi) {
    const auto bytes = readFile(nativePath);
    return bytes ? ValuesFromBytes(*bytes, ansi) : std::nullopt;
}

bool SaveValues(const QString& nativePath, const std::vector<ValueRow>& rows, CodePage ansi) {
    return !nativePath.isEmpty() &&
           writeFileAtomically(nativePath.toStdString(), ValuesFileBytes(rows, ansi), 0644);
}

QString ValuesFileName(const QString& templatePath) {
    // The extension is what follows the last "." of the file name (either slash ends the folder).
    const qsizetype slash = std::max(templatePath.lastIndexOf(u'/'), templatePath.lastIndexOf(u'\\'));
    const qsizetype dot = templatePath.lastIndexOf(u'.');
    // A dot counts if it comes after the last slash. "a.b/plan" has its dot at 1 and its slash at
    // 3, so it becomes "a.b/plan.Val"; "forms/plan.dat" becomes "forms/plan.Val". With neither
    // present both are -1 and the whole name is kept.
    const QString stem = dot > slash ? templatePath.left(dot) : templatePath;
    return stem + QStringLiteral(".Val");
}

// Stable, so rows with equal Order keep their sequence. TransferBuilder::Start relies on the
// result, as it takes the main sheet from the second row.
void SortByOrder(std::vector<TemplateRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TemplateRow& a, const TemplateRow& b) { return a.Order < b.Order; });
}

} // namespace telvaran
