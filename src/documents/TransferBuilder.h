#pragma once

#include "documents/TransferTemplate.h"
#include "platform/CodePage.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace telvaran {

class ExcelConnection;

// A node of the result tree: element name ("Saha"), value ("Değer", empty for sections) and the
// template row's Order ("Sıra").
struct ResultNode {
    QString name;
    QString value;
    int order = 0;
    ResultNode* parent = nullptr;
    std::vector<std::unique_ptr<ResultNode>> children;

    ResultNode* add(const QString& name, const QString& value, int order);
};

// The rows of one worksheet query, held in memory so that the row number and count are known the
// way the builder's walk needs them. Row numbers run from 1; -1 when there is no row.
class SheetQuery;

// Builds the result tree of a transfer: for each row of the main sheet the template is walked,
// sections become nodes, fields take the mapped cell's (translated) value, and a section whose
// name ends with "@" repeats the template rows after it once per row of the child sheet that
// belongs to the current key. Runs on the thread that owns the connection.
class TransferBuilder {
public:
    enum class Status { Ok, MainIdEmpty, RecordsUnreadable };

    TransferBuilder(ExcelConnection& connection, QString valuesFile, CodePage ansi);
    ~TransferBuilder();

    // Sorts the template by Order, takes the main sheet from the second row's mapping and reads
    // the main sheet.
    Status Start(std::vector<TemplateRow> rows);
    int MainRowCount() const;
    // Walks the template for main row `index` (from 0).
    void BuildRow(int index);
    // Closes every query.
    void Finish();

    const ResultNode& Tree() const { return fRoot; }

private:
    void ResetRowState();
    ResultNode* FindParent(int parentId) const;
    QString LookUp(const QString& mapping);
    QString Translate(int recId, const QString& value);
    SheetQuery* ChildQuery(const QString& sheet);

    ExcelConnection& fConnection;
    QString fValuesFile;
    CodePage fAnsi;
    std::vector<TemplateRow> fRows;
    ResultNode fRoot;
    QString fMainSheet;
    std::map<QString, std::unique_ptr<SheetQuery>> fQueries;
    SheetQuery* fMain = nullptr;

    // Per main row.
    bool fRepeatMode = false;
    bool fAdvanceChild = false;
    std::size_t fRepeatStart = 0;
    ResultNode* fRepeatNode = nullptr;
    ResultNode* fFirstNode = nullptr;
    ResultNode* fPreviousNode = nullptr;
    SheetQuery* fChild = nullptr;
    // Kept across main rows.
    QString fKeyValue;
    QString fKeyColumn;

    // The translation file, read again whenever it changes on disk.
    struct ValuesCache;
    std::unique_ptr<ValuesCache> fValues;
};

// An element name as written: without a final "@"; after "Pp", "Pn", "Pa", "Pg", "Yp", "Yn" or "Ya"
// zeros are inserted until the name has five characters.
QString TransferElementName(const QString& nodeName);

// The XML of the tree: root "Personeller" in Windows-1254, each top-level node under it; a node
// without children carries one attribute named like itself holding its value. nullopt with the
// offending name when a name cannot be an XML name.
struct TransferXml {
    std::optional<std::string> bytes;
    QString badName;
};
TransferXml TransferXmlBytes(const ResultNode& root);

} // namespace telvaran
