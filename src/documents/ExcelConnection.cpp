#include "documents/ExcelConnection.h"

#include "documents/DocumentsTexts.h"
#include "documents/WorkbookFileCheck.h"
#include "framework/FormatSettings.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QVariant>
#include <freexl.h>
#include <memory>

namespace telvaran {

namespace {

QString connectionName() {
    static QAtomicInt counter;
    return QStringLiteral("telvaran-excel-%1").arg(counter.fetchAndAddRelaxed(1));
}

struct Workbook {
    const void* handle = nullptr;
    ~Workbook() {
        if (handle)
            freexl_close(handle);
    }
};

// A date, date-time or time cell as FreeXL spells it (ISO); a time alone falls on the day the
// serial dates count from, as it does in the workbook.
QDateTime cellDateTime(int type, const QString& iso) {
    if (type == FREEXL_CELL_TIME)
        return {QDate(1899, 12, 30), QTime::fromString(iso, QStringLiteral("HH:mm:ss"))};
    if (type == FREEXL_CELL_DATE)
        return {QDate::fromString(iso, QStringLiteral("yyyy-MM-dd")), QTime(0, 0)};
    return QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Cells are kept as the text the workbook driver of the office programs gave the transfer:
// templates' translation files are keyed on it and the sibling programs read it from the XML.
// Numbers and dates are therefore spelled by the regional settings.
QVariant cellValue(const void* handle, unsigned row, unsigned short column) {
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK)
        return {};
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return FloatToStr(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return FloatToStr(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const QString iso = QString::fromUtf8(cell.value.text_value);
        const QDateTime moment = cellDateTime(cell.type, iso);
        return moment.isValid() ? DateTimeToStr(moment) : iso;
    }
    default:
        return {};
    }
}

QString cellText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

ExcelConnection::ExcelConnection() : fConnectionName(connectionName()) {}

ExcelConnection::~ExcelConnection() {
    Close();
    QSqlDatabase::removeDatabase(fConnectionName);
}

void ExcelConnection::SetConnectionStringExcel(const QString& fileName) {
    if (fileName.isEmpty())
        return;
    const bool wasOpen = IsOpen();
    Close();
    fFileName = fileName;
    if (wasOpen)
        Open();
}

bool ExcelConnection::IsOpen() const {
    return QSqlDatabase::contains(fConnectionName) && QSqlDatabase::database(fConnectionName, false).isOpen();
}

QSqlDatabase ExcelConnection::database() const {
    return QSqlDatabase::database(fConnectionName, false);
}

void ExcelConnection::Close() {
    if (QSqlDatabase::contains(fConnectionName))
        QSqlDatabase::database(fConnectionName, false).close();
    fTables.clear();
}

bool ExcelConnection::Open() {
    if (IsOpen())
        return true;
    fError.clear();
    QSqlDatabase db = QSqlDatabase::contains(fConnectionName)
                          ? QSqlDatabase::database(fConnectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fConnectionName);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open() || !Load()) {
        if (fError.isEmpty())
            fError = QString::fromUtf16(documents_texts::WorkbookNotRead).replace(u'|', fFileName);
        db.close();
        fTables.clear();
        return false;
    }
    return true;
}

QString ExcelConnection::QuoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

namespace {

// The workbook library reads past its buffers on some damaged files, so it only gets files that
// passed the check, and reads a private copy of the checked bytes: a workbook saved over meanwhile
// cannot slip past. Null when the workbook cannot be read or fails the check.
std::unique_ptr<QTemporaryFile> checkedCopy(const QString& fileName) {
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    if (!IsReadableWorkbookFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return nullptr;
    auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/telvaran-workbook-XXXXXX.xls"));
    if (!copy->open() || copy->write(bytes) != bytes.size() || !copy->flush())
        return nullptr;
    return copy;
}

} // namespace

bool ExcelConnection::Load() {
    const std::unique_ptr<QTemporaryFile> copy = checkedCopy(fFileName);
    Workbook book;
    if (!copy || freexl_open(QFile::encodeName(copy->fileName()).constData(), &book.handle) != FREEXL_OK)
        return false;
    unsigned sheets = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        return false;

    QSqlDatabase db = database();
    db.transaction();
    for (unsigned short index = 0; index < sheets; ++index) {
        const char* rawName = nullptr;
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(book.handle, index, &rawName) != FREEXL_OK ||
            freexl_select_active_worksheet(book.handle, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(book.handle, &rows, &columns) != FREEXL_OK)
            return false;
        const QString table = QString::fromUtf8(rawName) + u'$';

        QStringList names;
        QSet<QString> seen;
        for (unsigned short c = 0; c < columns; ++c) {
            // The driver allows no "." in a column name and writes "#" for it.
            QString name = rows > 0 ? cellText(cellValue(book.handle, 0, c)).trimmed() : QString();
            name.replace(u'.', u'#');
            if (name.isEmpty() || seen.contains(name.toLower()))
                name = QStringLiteral("F%1").arg(c + 1);
            seen.insert(name.toLower());
            names << QuoteIdentifier(name) + QStringLiteral(" TEXT");
        }
        QSqlQuery query(db);
        // A sheet without columns still lists, as an empty one-column table.
        const QString columnList = names.isEmpty() ? QStringLiteral("\"F1\" TEXT") : names.join(u',');
        if (!query.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(table), columnList)))
            return false;
        fTables << table;
        if (names.isEmpty())
            continue;

        QStringList marks;
        for (qsizetype c = 0; c < names.size(); ++c)
            marks << QStringLiteral("?");
        if (!query.prepare(
                QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(QuoteIdentifier(table), marks.join(u','))))
            return false;
        for (unsigned r = 1; r < rows; ++r) {
            QVariantList values;
            bool empty = true;
            for (unsigned short c = 0; c < columns; ++c) {
                values << cellValue(book.handle, r, c);
                empty = empty && (values.last().isNull() || cellText(values.last()).isEmpty());
            }
            // Rows that only carry formatting are not records.
            if (empty)
                continue;
            for (qsizetype c = 0; c < values.size(); ++c)
                query.bindValue(static_cast<int>(c), values[c]);
            if (!query.exec())
                return false;
        }
    }
    return db.commit();
}

} // namespace telvaran
