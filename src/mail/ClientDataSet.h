#pragma once

// An in-memory record set loaded from and saved to one store file, with a current record and the
// browse/insert/edit states that the windows and the senders navigate. The file is a SQLite
// database written in one transaction per save, so a process killed while saving leaves the last
// saved records readable.
#include "mail/StoreLayouts.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace telvaran {

enum class TDataSetState { Inactive, Browse, Insert, Edit };

// What opening a store file found.
enum class TStoreLoad {
    Loaded,   // the file's records
    Created,  // no file: an empty store
    Replaced, // the file was damaged: deleted, and the store starts empty
    Failed,   // the file could not be read for another reason (busy, no access): the store stays closed
};

class TClientDataSet {
public:
    explicit TClientDataSet(const TStoreLayout& layout);

    const TStoreLayout& Layout() const { return fLayout; }
    // Field names are those of the layout (any letter case); an unknown one reads as nothing.
    bool HasField(const QString& name) const;
    bool Active() const { return fState != TDataSetState::Inactive; }
    TDataSetState State() const { return fState; }
    // Where Close() saves; empty when the store is not tied to a file.
    const QString& FileName() const { return fFileName; }

    // Called on Append(), after the type defaults are set (booleans false, numbers 0, texts empty),
    // to set a store's own new-record values.
    void SetOnNewRecord(std::function<void(TClientDataSet&)> handler) { fOnNewRecord = std::move(handler); }

    // Loads `file` (an absent file gives an empty store) and ties the store to it. A damaged file is
    // deleted and the store starts empty. An open store is closed (saved) first.
    TStoreLoad Open(const QString& file);
    // Writes the records to the file in one transaction; false (file unchanged) on failure.
    bool Save();
    // Posts a pending edit, saves when tied to a file, and drops the records; false when the save
    // failed (the file keeps what it held).
    bool Close();

    int RecordCount() const { return static_cast<int>(fRows.size()); }
    bool IsEmpty() const { return fRows.empty(); }

    // Cursor. RecNo is 0-based; -1 on an empty store.
    void First();
    void Next();
    bool Eof() const { return fEof; }
    int RecNo() const { return fCurrent; }
    bool MoveTo(int recNo);
    // Makes the first record whose field equals value (exact, case-sensitive) current.
    bool Locate(const QString& field, const QVariant& value);
    // The position of the record with that RecId; -1 when none.
    int IndexOfRecId(int recId) const;

    // Editing. Append() adds a record at the end and makes it current; Edit() edits the current one.
    // Post() keeps the changes, Cancel() drops them (and the appended record).
    void Append();
    void Edit();
    void Post();
    void Cancel();
    // Deletes the current record; the next one (or the new last one) becomes current.
    void Delete();

    QVariant Value(const QString& field) const;
    bool AsBoolean(const QString& field) const { return Value(field).toBool(); }
    int AsInteger(const QString& field) const { return Value(field).toInt(); }
    QString AsString(const QString& field) const { return Value(field).toString(); }
    // Sets a field of the record being edited or appended; texts are cut to the field's width.
    void SetValue(const QString& field, const QVariant& value);

    // A field of any record, without moving the cursor.
    QVariant ValueAt(int recNo, const QString& field) const;

private:
    using Row = std::vector<QVariant>;

    int field(const QString& name) const;
    Row emptyRow() const;
    void reset();

    const TStoreLayout& fLayout;
    std::function<void(TClientDataSet&)> fOnNewRecord;
    QString fFileName;
    TDataSetState fState = TDataSetState::Inactive;
    std::vector<Row> fRows;
    int fCurrent = -1;
    bool fEof = true;
    Row fBuffer; // the record while it is edited or appended
    int fNextRecId = 1;
};

} // namespace telvaran
