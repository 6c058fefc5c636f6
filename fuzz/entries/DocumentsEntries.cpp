// The data files of cell definitions, the memory tables of transfer templates with their value
// translations, and workbooks.
#include "FuzzEntries.h"

#include "documents/CellDefinitionSplitter.h"
#include "documents/ExcelConnection.h"
#include "documents/MemTableFile.h"
#include "documents/TransferTemplate.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

namespace telvaran::fuzz {

namespace {

// Compares the std::string form of a splitter's result with its QString form, item by item and in
// order.
bool sameItems(const std::vector<std::string>& items, const QStringList& qtItems) {
    // The sizes must match before the loop, since one index serves both lists and a shorter
    // qtItems would be read past its end.
    if (qsizetype(items.size()) != qtItems.size())
        return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (QString::fromStdString(items[i]) != qtItems[qsizetype(i)])
            return false;
    return true;
}

// Rows compare value by value. Two MemValue variants are equal only if they hold the same type as
// well as the same value, so a number that comes back as text counts as a change.
bool sameTable(const MemTable& a, const MemTable& b) {
    return a.fields == b.fields && a.rows == b.rows;
}

} // namespace

void FuzzCellDefinition(std::string_view bytes) {
    // Both splitters run on any bytes, valid or not. Only the comparisons below need UTF-8,
    // because decoding bad bytes would put replacement characters into the QString form and the
    // results would differ for that reason alone.
    const std::vector<std::string> items = SplitCellDefinition(bytes);
    const std::vector<std::string> chartItems = SplitAtSemicolons(bytes);
    // Both forms of each splitter agree on text that is UTF-8.
    if (IsUtf8(bytes)) {
        // A leading byte-order mark stays a character, as it is in the std form.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString line = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        Require(sameItems(items, SplitCellDefinition(line)), "both cell splitters agree");
        Require(sameItems(chartItems, SplitAtSemicolons(line)), "both chart splitters agree");
        for (const std::string& item : items)
            Require(IsUtf8(item), "items of UTF-8 text are UTF-8");
    }
    const std::string file = WriteScratchFile("data.txt", bytes);
    const auto lines = ReadDataFileLines(file, CodePage::Cp1254);
    Require(lines.has_value(), "a written data file reads");
    for (const std::string& line : *lines) {
        Require(IsUtf8(line), "data file lines are UTF-8");
        Require(line.find('\n') == std::string::npos, "a line holds no line break");
        (void)SplitCellDefinition(line);
    }
}

void FuzzMemTable(std::string_view bytes) {
    // The same bytes are read under each code page, and each reading is written back with the page
    // it was read with, so a round trip does not mix encodings.
    for (const CodePage page : {CodePage::Cp1254, CodePage::Utf8}) {
        const auto table = ReadMemTable(bytes, page);
        if (!table)
            continue;
        for (const auto& row : table->rows) {
            Require(row.size() == table->fields.size(), "a row has one value per field");
            for (const MemValue& value : row)
                if (const auto* text = std::get_if<std::string>(&value))
                    Require(IsUtf8(*text), "texts read as UTF-8");
        }
        for (const MemField& field : table->fields)
            (void)table->fieldIndex(field.name);
        // What we write we read again, and a second pass changes nothing more.
        const auto once = ReadMemTable(WriteMemTable(*table, page), page);
        Require(once.has_value(), "a written table reads");
        const auto twice = ReadMemTable(WriteMemTable(*once, page), page);
        // The first reading is left out of the comparison, because the first write may bring
        // foreign input into the writer's own form. Testing twice first makes an empty result fail
        // instead of being dereferenced.
        Require(twice && sameTable(*once, *twice), "a table survives writing and reading");
    }
}

void FuzzTransferTemplate(std::string_view bytes) {
    if (const auto rows = TemplateFromBytes(bytes, CodePage::Cp1254)) {
        const auto once = TemplateFromBytes(TemplateFileBytes(*rows, CodePage::Cp1254), CodePage::Cp1254);
        Require(once.has_value(), "a written template reads");
        const auto twice = TemplateFromBytes(TemplateFileBytes(*once, CodePage::Cp1254), CodePage::Cp1254);
        // This compares optionals: once is known to hold a value, so an empty twice is unequal and
        // fails too.
        Require(twice == once, "a template survives writing and reading");
        auto sorted = *rows;
        SortByOrder(sorted);
    }
    if (const auto values = ValuesFromBytes(bytes, CodePage::Cp1254)) {
        const auto once = ValuesFromBytes(ValuesFileBytes(*values, CodePage::Cp1254), CodePage::Cp1254);
        Require(once.has_value(), "a written translation file reads");
        const auto twice = ValuesFromBytes(ValuesFileBytes(*once, CodePage::Cp1254), CodePage::Cp1254);
        Require(twice == once, "translations survive writing and reading");
    }
}

void FuzzWorkbook(std::string_view bytes) {
    const std::string file = WriteScratchFile("workbook.xls", bytes);
    ExcelConnection connection;
    connection.SetConnectionStringExcel(QString::fromStdString(file));
    if (!connection.Open())
        return;
    for (const QString& table : connection.Tables()) {
        // Declared inside the loop, so the query is destroyed before the next sheet and none is
        // left when Close runs.
        QSqlQuery query(connection.database());
        // Sheet names come out of the input and cannot be bound as a parameter, so they are quoted
        // before they go into the statement text.
        Require(query.exec(QStringLiteral("Select * From ") + ExcelConnection::QuoteIdentifier(table)),
                "every listed sheet can be queried");
        // Reading each cell as text makes the values themselves get converted, instead of only
        // stepping over the rows.
        while (query.next())
            for (int i = 0; i < query.record().count(); ++i)
                (void)query.value(i).toString();
    }
    connection.Close();
}

} // namespace telvaran::fuzz
