/*
 * Turns worksheet rows into a tree of result nodes, guided by the template, and writes that tree
 * as XML. Start sorts the template and loads the main sheet, BuildRow walks the template for one
 * main row, and Finish drops the queries while the tree stays readable. A cell is fetched by
 * LookUp, passed through Translate and hung under the node that FindParent chooses. BuildRow and
 * LookUp share the repeat flags: BuildRow asks for another pass, LookUp moves the child sheet on
 * and ends the repeat.
 */
#include "documents/TransferBuilder.h"

#include "documents/ExcelConnection.h"
#include "documents/XmlDocument.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

namespace telvaran {

// The node lives on the heap, so the returned pointer stays good when the children vector grows;
// the builder keeps such pointers during a walk.
ResultNode* ResultNode::add(const QString& nodeName, const QString& nodeValue, int nodeOrder) {
    auto node = std::make_unique<ResultNode>();
    node->name = nodeName;
    node->value = nodeValue;
    node->order = nodeOrder;
    node->parent = this;
    children.push_back(std::move(node));
    return children.back().get();
}

class SheetQuery {
public:
    SheetQuery(QSqlDatabase db, QString sql, bool keyed)
        : fDb(std::move(db)), fSql(std::move(sql)), fKeyed(keyed) {}

    // Rows and position are cleared first, so after a failure Value answers empty text and not the
    // cells of the former key.
    bool Run(const QString& param) {
        fParam = param;
        fRows.clear();
        fRecNo = -1;
        // Prepared once; a child query runs again for every new key.
        if (!fPrepared) {
            fQuery = QSqlQuery(fDb);
            fQuery.setForwardOnly(true);
            if (!fQuery.prepare(fSql))
                return false;
            fPrepared = true;
        }
        QSqlQuery& query = fQuery;
        if (fKeyed)
            query.bindValue(0, param);
        if (!query.exec())
            return false;
        const QSqlRecord record = query.record();
        fColumns.clear();
        for (int c = 0; c < record.count(); ++c)
            fColumns << record.fieldName(c);
        while (query.next()) {
            QStringList row;
            for (int c = 0; c < record.count(); ++c)
                row << query.value(c).toString();
            fRows.push_back(std::move(row));
        }
        query.finish();
        First();
        return true;
    }
    void First() { fRecNo = fRows.empty() ? -1 : 1; }
    // Past the last row the position stays on it, as a dataset at its end does.
    void Next() {
        if (fRecNo > 0 && fRecNo < Count())
            ++fRecNo;
    }
    void Go(int recNo) { fRecNo = fRows.empty() ? -1 : recNo; }
    int RecNo() const { return fRecNo; }
    int Count() const { return static_cast<int>(fRows.size()); }
    const QString& Param() const { return fParam; }
    bool Keyed() const { return fKeyed; }
    QString Value(const QString& column) const {
        const qsizetype index = fColumns.indexOf(column);
        if (index < 0 || fRecNo < 1)
            return {};
        return fRows[static_cast<std::size_t>(fRecNo - 1)].value(index);
    }
    bool HasMore() const { return fRecNo > 0 && fRecNo < Count(); }

private:
    QSqlDatabase fDb;
    QSqlQuery fQuery;
    bool fPrepared = false;
    QString fSql;
    bool fKeyed;
    QString fParam;
    QStringList fColumns;
    std::vector<QStringList> fRows;
    int fRecNo = -1;
};

struct TransferBuilder::ValuesCache {
    QDateTime modified;
    // No file has this size, so the first Translate loads the table even when the file is missing.
    qint64 size = -1;
    bool exists = false;
    std::vector<ValueRow> rows;
};

TransferBuilder::TransferBuilder(ExcelConnection& connection, QString valuesFile, CodePage ansi)
    : fConnection(connection), fValuesFile(std::move(valuesFile)), fAnsi(ansi),
      fValues(std::make_unique<ValuesCache>()) {}

// Defined here because unique_ptr must see SheetQuery and ValuesCache whole to delete them, and
// the header merely declares them.
TransferBuilder::~TransferBuilder() = default;

TransferBuilder::Status TransferBuilder::Start(std::vector<TemplateRow> rows) {
    fRows = std::move(rows);
    SortByOrder(fRows);
    // The second row in Order names the main sheet: "Staff$.Id" gives "Staff$". Fewer than two
    // rows count as an empty mapping.
    const QString mapping = fRows.size() > 1 ? fRows[1].DstFieldName : QString();
    if (mapping.isEmpty())
        return Status::MainIdEmpty;
    fMainSheet = mapping.section(u'.', 0, 0);
    if (!fConnection.Open())
        return Status::RecordsUnreadable;
    auto main = std::make_unique<SheetQuery>(
        fConnection.database(),
        QStringLiteral("Select * From ") + ExcelConnection::QuoteIdentifier(fMainSheet), false);
    if (!main->Run({}))
        return Status::RecordsUnreadable;
    // Borrowed from the map that owns it. Its entry there lets LookUp find the main sheet without
    // building a keyed query.
    fMain = main.get();
    fQueries[fMainSheet] = std::move(main);
    return Status::Ok;
}

int TransferBuilder::MainRowCount() const {
    return fMain ? fMain->Count() : 0;
}

// fMain and fChild point into fQueries, so they must be cleared with it.
void TransferBuilder::Finish() {
    fQueries.clear();
    fMain = nullptr;
    fChild = nullptr;
}

void TransferBuilder::ResetRowState() {
    fRepeatMode = false;
    fAdvanceChild = false;
    fRepeatStart = 0;
    fRepeatNode = nullptr;
    fFirstNode = nullptr;
    fPreviousNode = nullptr;
    fChild = nullptr;
}

// Searches from the current main row's first section node on, so a section of an earlier main row
// with the same Order is not picked. Without a match the previous row's node serves, or the root.
ResultNode* TransferBuilder::FindParent(int parentId) const {
    ResultNode* found = nullptr;
    if (fFirstNode != nullptr) {
        // Depth-first from the main row's first node to the end of the tree.
        const ResultNode* top = fFirstNode;
        while (top->parent != &fRoot)
            top = top->parent;
        std::size_t start = fRoot.children.size();
        while (start > 0 && fRoot.children[start - 1].get() != top)
            --start;
        bool started = false;
        const std::function<void(ResultNode*)> visit = [&](ResultNode* node) {
            started = started || node == fFirstNode;
            // A later match replaces an earlier one: in the second pass of a repeat, fields with
            // ParentId 5 join the Order 5 section made in that pass.
            if (started && node->order == parentId)
                found = node;
            for (const auto& child : node->children)
                visit(child.get());
        };
        for (std::size_t i = start > 0 ? start - 1 : 0; i < fRoot.children.size(); ++i)
            visit(fRoot.children[i].get());
    }
    if (found == nullptr)
        found = fPreviousNode;
    return found != nullptr ? found : const_cast<ResultNode*>(&fRoot);
}

// A node counts as below itself, so sections directly under the repeat node belong to the repeat.
static bool isBelow(const ResultNode* node, const ResultNode* ancestor) {
    for (; node != nullptr; node = node->parent)
        if (node == ancestor)
            return true;
    return false;
}

// The index must lie between 0 and MainRowCount() - 1, as Go does not check it. With three child
// rows, the first pass over the repeated rows reads child row 1 and two jumps back read rows 2 and
// 3; on row 3 LookUp ends the repeat and the walk runs on to the end.
void TransferBuilder::BuildRow(int index) {
    if (fMain == nullptr)
        return;
    fMain->Go(index + 1);
    ResetRowState();
    std::size_t t = 0;
    while (true) {
        if (t >= fRows.size()) {
            if (fRepeatMode && fChild != nullptr && fChild->HasMore()) {
                t = fRepeatStart;
                fAdvanceChild = true;
                continue;
            }
            break;
        }
        const TemplateRow& row = fRows[t];
        ResultNode* parent = FindParent(row.ParentId);
        if (row.XMLSection) {
            ResultNode* node = nullptr;
            if (!fRepeatMode) {
                node = parent->add(row.SrcFieldDesc, {}, row.Order);
                // The marked section is made once and the rows after it repeat. Which child sheet
                // drives the repeat is settled later, in LookUp.
                if (row.SrcFieldDesc.endsWith(u'@')) {
                    fRepeatStart = t + 1;
                    fRepeatNode = node;
                    fRepeatMode = true;
                }
            } else if (!isBelow(parent, fRepeatNode) && fChild != nullptr && fChild->HasMore()) {
                // A section outside the repeat node ends the repeated rows. While child rows
                // remain it is put off, and it gets its node after the last one.
                t = fRepeatStart;
                fAdvanceChild = true;
                continue;
            } else {
                node = parent->add(row.SrcFieldDesc, {}, row.Order);
            }
            if (fFirstNode == nullptr)
                fFirstNode = node;
            fPreviousNode = node;
        } else {
            if (!row.DstFieldName.isEmpty()) {
                if (row.SrcFieldName == QLatin1String("Id")) {
                    // Child sheets are searched by this column and value, so the "Id" row has to
                    // come before rows mapped to a child sheet.
                    fKeyColumn = row.DstFieldName.section(u'.', 1);
                    const QString key = LookUp(row.DstFieldName);
                    if (!key.isEmpty())
                        fKeyValue = key;
                }
                // The translation is matched against the untrimmed cell and its result trimmed. A
                // translation to "?" therefore drops the field.
                const QString value = Translate(row.RecId, LookUp(row.DstFieldName)).trimmed();
                if (!value.isEmpty() && value != QLatin1String("?"))
                    parent->add(row.SrcFieldName, value, row.Order);
            }
            fPreviousNode = parent;
        }
        ++t;
    }
}

SheetQuery* TransferBuilder::ChildQuery(const QString& sheet) {
    // Child sheets are searched by key once per main row; an index keeps that from scanning.
    const QString table = ExcelConnection::QuoteIdentifier(sheet);
    const QString column = ExcelConnection::QuoteIdentifier(fKeyColumn);
    QSqlQuery(fConnection.database())
        .exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                  .arg(ExcelConnection::QuoteIdentifier(QStringLiteral("key:") + sheet + u':' + fKeyColumn),
                       table, column));
    // The key column is part of the SQL text because a bound parameter can stand for a value but
    // not for a column name.
    auto query = std::make_unique<SheetQuery>(
        fConnection.database(), QStringLiteral("Select * From %1 Where %2 = ?").arg(table, column), true);
    query->Run(fKeyValue);
    SheetQuery* result = query.get();
    fQueries[sheet] = std::move(query);
    return result;
}

QString TransferBuilder::LookUp(const QString& mapping) {
    const QString sheet = mapping.section(u'.', 0, 0);
    const QString column = mapping.section(u'.', 1);
    SheetQuery* query = nullptr;
    const auto found = fQueries.find(sheet);
    if (found != fQueries.end()) {
        query = found->second.get();
        if (query != fMain) {
            if (fRepeatMode)
                fChild = query;
            if (query->Param() != fKeyValue) {
                query->Run(fKeyValue);
            } else if (fRepeatMode && fAdvanceChild) {
                // The first child lookup after a jump back uses up the request, so the pass's
                // other fields read the same row.
                fAdvanceChild = false;
                query->Next();
                // On the last child row repeat mode ends, so the walk passes the end of the
                // repeated rows without another jump.
                if (query->RecNo() == -1 || query->RecNo() == query->Count())
                    fRepeatMode = false;
            }
        }
    } else {
        query = ChildQuery(sheet);
        if (fRepeatMode)
            fChild = query;
    }
    return query->Value(column);
}

// A file that is missing or unreadable gives an empty table, and values then pass unchanged. With
// duplicate entries the first one counts.
QString TransferBuilder::Translate(int recId, const QString& value) {
    const QFileInfo info(fValuesFile);
    ValuesCache& cache = *fValues;
    if (info.exists() != cache.exists || info.lastModified() != cache.modified || info.size() != cache.size) {
        cache.exists = info.exists();
        cache.modified = info.lastModified();
        cache.size = info.size();
        cache.rows = LoadValues(fValuesFile, fAnsi).value_or(std::vector<ValueRow>{});
    }
    for (const ValueRow& row : cache.rows)
        if (row.RecNo == recId && row.SrcValue == value)
            return row.DstValue;
    return value;
}

QString TransferElementName(const QString& nodeName) {
    QString name = nodeName.endsWith(u'@') ? nodeName.chopped(1) : nodeName;
    static const QStringList padded{QStringLiteral("Pp"), QStringLiteral("Pn"), QStringLiteral("Pa"),
                                    QStringLiteral("Pg"), QStringLiteral("Yp"), QStringLiteral("Yn"),
                                    QStringLiteral("Ya")};
    for (const QString& prefix : padded) {
        if (name.startsWith(prefix)) {
            // "Pp7" becomes "Pp07", then "Pp007"; "Pp12@" gives "Pp012". Names of five or more
            // characters stay as they are.
            while (name.size() < 5)
                name.insert(2, u'0');
            break;
        }
    }
    return name;
}

TransferXml TransferXmlBytes(const ResultNode& root) {
    XmlDocument document(QStringLiteral("Personeller"));
    QString badName;
    const std::function<bool(const ResultNode&, XmlDocument::Node)> write = [&](const ResultNode& node,
                                                                                XmlDocument::Node parent) {
        const QString name = TransferElementName(node.name);
        if (!XmlDocument::isValidName(name)) {
            // This is the name after TransferElementName, so it can differ from the template's
            // text.
            badName = name;
            return false;
        }
        const XmlDocument::Node element = document.addElement(parent, name);
        // A section that got no children is written this way too, with an empty value.
        if (node.children.empty())
            document.setAttribute(element, name, node.value);
        for (const auto& child : node.children)
            if (!write(*child, element))
                return false;
        return true;
    };
    for (const auto& node : root.children)
        if (!write(*node, document.root()))
            return {std::nullopt, badName};
    return {document.serialise("Windows-1254"), {}};
}

} // namespace telvaran
