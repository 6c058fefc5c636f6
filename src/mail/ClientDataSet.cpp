/*
 * Keeps the records of one store file in fRows and a cursor in fCurrent, while a record being
 * edited or appended lives apart in fBuffer. Open() fills the rows, Append() or Edit() fills the
 * buffer, SetValue() changes it, and Post() moves it back into the rows. Cursor moves post first,
 * so a pending edit is kept rather than lost. Rows reach the file only through Save(), which
 * Close() calls for a store tied to a file.
 */
#include "mail/ClientDataSet.h"

#include "mail/StoreFile.h"

#include <QFileInfo>

namespace telvaran {

TClientDataSet::TClientDataSet(const TStoreLayout& layout) : fLayout(layout) {}

// An unknown name asserts in debug builds; in release builds it gives -1, which the callers check
// before indexing a row.
int TClientDataSet::field(const QString& name) const {
    const int index = fLayout.IndexOf(name);
    Q_ASSERT_X(index >= 0, "TClientDataSet", qPrintable(name));
    return index;
}

bool TClientDataSet::HasField(const QString& name) const {
    return fLayout.IndexOf(name) >= 0;
}

// Builds one value per layout field in layout order, so a field's index in the layout is also its
// index in every row.
TClientDataSet::Row TClientDataSet::emptyRow() const {
    Row row;
    for (const TFieldDef& def : fLayout.Fields) {
        switch (def.Type) {
        case TFieldType::AutoInc:
        case TFieldType::Integer:
            row.emplace_back(0);
            break;
        case TFieldType::Boolean:
            row.emplace_back(false);
            break;
        case TFieldType::WideString:
            row.emplace_back(QString(QLatin1String("")));
            break;
        }
    }
    return row;
}

// The layout and the new-record handler survive, so the same object can be opened again on another
// file.
void TClientDataSet::reset() {
    fRows.clear();
    fBuffer.clear();
    fCurrent = -1;
    fEof = true;
    fNextRecId = 1;
    fFileName.clear();
    fState = TDataSetState::Inactive;
}

TStoreLoad TClientDataSet::Open(const QString& file) {
    Close(); // an open store is saved to its own file first
    reset();
    TStoreContents contents;
    TStoreLoad result = TStoreLoad::Loaded;
    switch (ReadStoreFile(file, fLayout, contents)) {
    case TStoreRead::Ok:
        break;
    case TStoreRead::Missing:
        result = TStoreLoad::Created;
        break;
    case TStoreRead::Damaged:
        RemoveStoreFile(file);
        contents = {};
        result = TStoreLoad::Replaced;
        break;
    case TStoreRead::Failed:
        // Opening it empty would overwrite the records at the next save.
        return TStoreLoad::Failed;
    }
    fRows = std::move(contents.Rows);
    fNextRecId = contents.NextRecId;
    // The path is made absolute so that a later change of the working directory cannot send the
    // save elsewhere.
    fFileName = QFileInfo(file).absoluteFilePath();
    fState = TDataSetState::Browse;
    First();
    return result;
}

// Writes fRows only: changes still in fBuffer are not part of the file until Post() has run.
bool TClientDataSet::Save() {
    if (!Active() || fFileName.isEmpty())
        return false;
    TStoreContents contents;
    contents.Rows = fRows;
    contents.NextRecId = fNextRecId;
    return WriteStoreFile(fFileName, fLayout, contents);
}

bool TClientDataSet::Close() {
    if (!Active())
        return true;
    // Posting comes before saving because Save() does not look at the edit buffer.
    if (fState != TDataSetState::Browse)
        Post();
    const bool saved = fFileName.isEmpty() || Save();
    reset();
    return saved;
}

void TClientDataSet::First() {
    Post();
    fCurrent = fRows.empty() ? -1 : 0;
    fEof = fRows.empty();
}

// On the last record the cursor stays where it is and only fEof turns true: with two rows, RecNo()
// goes 0, 1, 1, and Eof() is true after the second call.
void TClientDataSet::Next() {
    Post();
    if (fCurrent + 1 < RecordCount())
        ++fCurrent;
    else
        fEof = true;
}

bool TClientDataSet::MoveTo(int recNo) {
    Post();
    if (recNo < 0 || recNo >= RecordCount())
        return false;
    fCurrent = recNo;
    fEof = false;
    return true;
}

bool TClientDataSet::Locate(const QString& name, const QVariant& value) {
    Post(); // a pending edit is kept before the cursor moves
    const int index = field(name);
    if (index < 0)
        return false;
    for (int i = 0; i < RecordCount(); ++i)
        if (fRows[i][index] == value)
            return MoveTo(i);
    return false;
}

// Relies on the record number being the first field of the layout, as Post() does when it assigns
// one.
int TClientDataSet::IndexOfRecId(int recId) const {
    for (int i = 0; i < RecordCount(); ++i)
        if (fRows[i].front().toInt() == recId)
            return i;
    return -1;
}

void TClientDataSet::Append() {
    if (!Active())
        return;
    if (fState != TDataSetState::Browse)
        Post();
    // The new record stays out of fRows until Post(), so the handler below still sees IsEmpty() as
    // true for the first record. The state must be Insert before the handler runs, or its
    // SetValue() calls would be ignored.
    fBuffer = emptyRow();
    fState = TDataSetState::Insert;
    if (fOnNewRecord)
        fOnNewRecord(*this);
}

void TClientDataSet::Edit() {
    if (fState != TDataSetState::Browse || fCurrent < 0)
        return;
    fBuffer = fRows[fCurrent];
    fState = TDataSetState::Edit;
}

void TClientDataSet::Post() {
    if (fState == TDataSetState::Insert) {
        // The number is given out only here, so a cancelled append uses none up.
        fBuffer.front() = fNextRecId++;
        fRows.push_back(std::move(fBuffer));
        fCurrent = RecordCount() - 1;
        fEof = false;
    } else if (fState == TDataSetState::Edit) {
        fRows[fCurrent] = std::move(fBuffer);
    } else {
        return;
    }
    fBuffer.clear();
    fState = TDataSetState::Browse;
}

void TClientDataSet::Cancel() {
    if (fState != TDataSetState::Insert && fState != TDataSetState::Edit)
        return;
    // Append() never moved fCurrent, so dropping the buffer leaves the earlier record current
    // again.
    fBuffer.clear();
    fState = TDataSetState::Browse;
}

void TClientDataSet::Delete() {
    if (fState != TDataSetState::Browse)
        Cancel();
    if (fCurrent < 0)
        return;
    fRows.erase(fRows.begin() + fCurrent);
    // Of three rows, deleting index 1 keeps fCurrent at 1, now the former third row; deleting
    // index 2 steps back to 1. Deleting the only row gives -1.
    if (fCurrent >= RecordCount())
        fCurrent = RecordCount() - 1;
    fEof = fRows.empty();
}

// Reads the buffer during an edit, so callers see unposted changes; with no current record it
// gives the type's default, such as 0 or an empty text.
QVariant TClientDataSet::Value(const QString& name) const {
    const int index = field(name);
    if (index < 0)
        return {};
    if (fState == TDataSetState::Insert || fState == TDataSetState::Edit)
        return fBuffer[index];
    if (fCurrent < 0)
        return emptyRow()[index];
    return fRows[fCurrent][index];
}

void TClientDataSet::SetValue(const QString& name, const QVariant& value) {
    if (fState != TDataSetState::Insert && fState != TDataSetState::Edit)
        return;
    const int index = field(name);
    if (index < 0)
        return;
    const TFieldDef& def = fLayout.Fields[index];
    switch (def.Type) {
    case TFieldType::AutoInc:
        return; // assigned by the store
    case TFieldType::Integer:
        fBuffer[index] = value.toInt();
        return;
    case TFieldType::Boolean:
        fBuffer[index] = value.toBool();
        return;
    case TFieldType::WideString: {
        // A null text would reach the file as NULL, which its NOT NULL columns refuse.
        const QString text = value.toString().left(def.Size);
        fBuffer[index] = text.isNull() ? QString(QLatin1String("")) : text;
        return;
    }
    }
}

QVariant TClientDataSet::ValueAt(int recNo, const QString& name) const {
    const int index = field(name);
    if (recNo < 0 || recNo >= RecordCount() || index < 0)
        return {};
    return fRows[recNo][index];
}

} // namespace telvaran
