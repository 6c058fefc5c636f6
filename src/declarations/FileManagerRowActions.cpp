/*
 * Carries out the file manager's actions on declarations and taxpayers, each starting from
 * ActionRows, which turns ticks and cursor into row numbers. Deleting asks first and then changes
 * both disk and list; printing and backing up clear the ticks as they go. The two back-ups only
 * collect pairs of file and entry name and leave the archive to WriteZip. Work on the taxpayers
 * moves the data set's cursor, so those functions note the current RecId first and put the cursor
 * back at the end.
 */
#include "declarations/FileManagerRowActions.h"

#include "declarations/DeclarationsTexts.h"
#include "framework/FileOps.h"
#include "framework/Messages.h"
#include "framework/Shell.h"
#include "framework/StringConversions.h"
#include "govsites/DeclarationStore.h"
#include "mail/ClientDataSet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

const QString kSecim = u"Secim"_s;
const QString kVergiNo = u"VergiNo"_s;

TTaskButton ask(const char16_t* Question) {
    return AskConfirmation(text(declarations_texts::FileManagerCaption), text(Question), TTaskButton::tbNo);
}

// The RecIds of the action's taxpayers: the records move while some are deleted.
QList<int> actionRecIds(const TClientDataSet& Firms) {
    QList<int> ids;
    for (int row : ActionRows(Firms))
        ids << Firms.ValueAt(row, u"RecId"_s).toInt();
    return ids;
}

// Leaves the cursor on Row when it had to clear a tick, so the caller restores the position
// afterwards.
void untick(TClientDataSet& Firms, int Row) {
    if (!Firms.ValueAt(Row, kSecim).toBool())
        return;
    Firms.MoveTo(Row);
    Firms.Edit();
    Firms.SetValue(kSecim, false);
    Firms.Post();
}

// The cursor back on its record, or on the first one when that record has gone.
void restoreCursor(TClientDataSet& Firms, int RecId) {
    // When the record has gone, the cursor's present position is limited to the rows that are
    // left: position 5 with 4 records gives row 3, and no position gives row 0. An empty data set
    // is left alone.
    const int row = Firms.IndexOfRecId(RecId);
    if (row >= 0)
        Firms.MoveTo(row);
    else if (!Firms.IsEmpty())
        Firms.MoveTo(std::min(Firms.RecNo() < 0 ? 0 : Firms.RecNo(), Firms.RecordCount() - 1));
}

int currentRecId(const TClientDataSet& Firms) {
    return Firms.RecNo() < 0 ? -1 : Firms.ValueAt(Firms.RecNo(), u"RecId"_s).toInt();
}

} // namespace

// The rows come out in ascending order, which DeleteDeclarations relies on when it walks them
// backwards. With rows 1 and 2 ticked and the cursor on row 0 the result is 1, 2; the current row
// counts only when nothing is ticked.
QList<int> ActionRows(const QList<bool>& Ticked, int Current) {
    QList<int> rows;
    for (int i = 0; i < Ticked.size(); ++i)
        if (Ticked[i])
            rows << i;
    if (rows.isEmpty() && Current >= 0 && Current < Ticked.size())
        rows << Current;
    return rows;
}

QList<int> ActionRows(const TSenderFileList& Files) {
    QList<bool> ticked;
    for (const TSenderFile& file : Files.Rows)
        ticked << file.Secim;
    return ActionRows(ticked, Files.Current);
}

QList<int> ActionRows(const TClientDataSet& Firms) {
    QList<bool> ticked;
    for (int i = 0; i < Firms.RecordCount(); ++i)
        ticked << Firms.ValueAt(i, kSecim).toBool();
    return ActionRows(ticked, Firms.RecNo());
}

QString TaxpayerFolder(const QString& StoreRoot, const QString& UserCode, const QString& VergiNo) {
    if (StoreRoot.isEmpty() || !IsSafeNamePart(UserCode) || !IsSafeNamePart(VergiNo))
        return {};
    return QDir(StoreRoot).filePath(UserCode + u'/' + VergiNo);
}

int DeleteDeclarations(TSenderFileList& Files) {
    const QList<int> rows = ActionRows(Files);
    if (rows.isEmpty() || ask(declarations_texts::DeleteDeclarationsQuestion) != TTaskButton::tbYes)
        return 0;
    const int current = Files.Current;
    int kept = current;
    // Going from the last row to the first keeps the smaller row numbers valid while rows are
    // removed.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        ForceDeleteFile(Files.Rows[*it].DosyaAdi);
        Files.Rows.removeAt(*it);
        // Each removed row above the cursor moves its row up by one: with the cursor on 3 and rows
        // 1 and 4 deleted, kept ends at 2. If the cursor's own row goes, kept turns negative and
        // stays so, as later steps can only lower it.
        if (*it < current)
            --kept;
        else if (*it == current)
            kept = -1;
    }
    // The cursor's row was deleted, so the cursor keeps its old number or takes the last row. With
    // five rows, cursor on 3 and rows 1 and 3 deleted, three rows remain and min(3, 2) gives 2,
    // the row that used to be 4.
    if (kept < 0)
        kept = std::min(current, static_cast<int>(Files.Rows.size()) - 1);
    Files.Current = Files.Rows.isEmpty() ? -1 : std::max(kept, 0);
    return static_cast<int>(rows.size());
}

bool DeleteTaxpayers(TClientDataSet& Firms, const QString& StoreRoot, const QString& UserCode) {
    if (!Firms.Active() || ActionRows(Firms).isEmpty() ||
        ask(declarations_texts::DeleteTaxpayersQuestion) != TTaskButton::tbYes)
        return false;
    // Asked only after a Yes to the first question; any other answer here still deletes the
    // records but keeps their folders.
    const bool withFiles = ask(declarations_texts::DeleteTaxpayerFilesQuestion) == TTaskButton::tbYes;
    const int current = currentRecId(Firms);
    // The ids are collected once before the loop, and each is turned back into a row just before
    // use, since every Delete shifts the rows behind it.
    for (int id : actionRecIds(Firms)) {
        const int row = Firms.IndexOfRecId(id);
        if (row < 0)
            continue;
        Firms.MoveTo(row);
        if (withFiles) {
            // The folder name comes from the current record's VergiNo, so it has to be worked out
            // before Delete removes that record. An empty result means no usable name, and nothing
            // is removed from disk.
            const QString folder = TaxpayerFolder(StoreRoot, UserCode, Firms.AsString(kVergiNo));
            if (!folder.isEmpty() && QFileInfo(folder).isDir())
                ForceDeleteDirectory(folder, true);
        }
        Firms.Delete();
    }
    Firms.Save();
    restoreCursor(Firms, current);
    return true;
}

int PrintDeclarations(TSenderFileList& Files, int PrinterIndex) {
    int printed = 0;
    // The row list is fixed before the loop starts, so clearing ticks inside it does not change
    // which files are taken. A tick is cleared even when its file is missing or does not print.
    for (int row : ActionRows(Files)) {
        TSenderFile& file = Files.Rows[row];
        file.Secim = false;
        if (QFileInfo(file.DosyaAdi).isFile() && PrintFile(file.DosyaAdi, PrinterIndex))
            ++printed;
    }
    return printed;
}

QString BackupFileName(const QString& NativeFolder, bool Taxpayers, const QString& TerminalNo) {
    // With Taxpayers set and terminal number "1" the name ends in Mukellefler1.ZIP.
    return QDir(NativeFolder).filePath((Taxpayers ? u"Mukellefler"_s : u"Beyannameler"_s) + TerminalNo + u".ZIP"_s);
}

bool WriteZip(const QString& ZipPath, const QList<TZipSource>& Sources,
              const std::function<void(int Percent)>& Progress) {
    ForceDeleteFile(ZipPath);
    int error = 0;
    zip_t* archive = zip_open(str(ZipPath).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    QSet<QString> entries;
    int added = 0;
    for (const TZipSource& source : Sources) {
        const QFileInfo info(source.File);
        // Links are not followed: a taxpayer's folder holds the store's own files only.
        if (info.isSymLink() || !info.isFile() || entries.contains(source.Entry))
            continue;
        // Length -1 means up to the end of the file. libzip reads the contents only in zip_close,
        // so the source files must still be there at that point.
        zip_source_t* data = zip_source_file(archive, str(source.File).c_str(), 0, -1);
        if (!data)
            continue;
        // On success the archive takes over the source object; on failure it still belongs to this
        // function and must be freed here. Entry names already used were filtered out above, so
        // the first source of a name is the one stored.
        const zip_int64_t index = zip_file_add(archive, str(source.Entry).c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            continue;
        }
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), info.lastModified().toSecsSinceEpoch(), 0);
        entries.insert(source.Entry);
        ++added;
    }
    // Discarding closes the archive without writing anything, so no file appears when all sources
    // were skipped.
    if (added == 0) {
        zip_discard(archive);
        return false;
    }
    // Lives on the stack and is handed to libzip by address; that holds because the callback runs
    // inside zip_close, before this function returns.
    struct ProgressState {
        const std::function<void(int)>* report;
        int last = -1;
    } state{&Progress};
    if (Progress)
        zip_register_progress_callback_with_state(
            archive, 0.01,
            [](zip_t*, double done, void* data) {
                auto* s = static_cast<ProgressState*>(data);
                const int percent = static_cast<int>(done * 100.0);
                // The fraction is cut to whole percents and a repeated value is dropped: 0.502 and
                // 0.508 both give 50 and are reported once.
                if (percent != s->last) {
                    s->last = percent;
                    (*s->report)(percent);
                }
            },
            nullptr, &state);
    // This is where the archive is really written. A failed zip_close leaves the handle open, so
    // it still has to be discarded to be released.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        ForceDeleteFile(ZipPath);
        return false;
    }
    return true;
}

bool BackupDeclarations(TSenderFileList& Files, const QString& ZipPath,
                        const std::function<void(int Percent)>& Progress) {
    QList<TZipSource> sources;
    for (int row : ActionRows(Files)) {
        TSenderFile& file = Files.Rows[row];
        file.Secim = false;
        if (QFileInfo(file.DosyaAdi).isFile())
            sources.append({file.DosyaAdi, QFileInfo(file.DosyaAdi).fileName()});
    }
    return WriteZip(ZipPath, sources, Progress);
}

bool BackupTaxpayers(TClientDataSet& Firms, const QString& StoreRoot, const QString& UserCode,
                     const QString& ZipPath, const std::function<void(int Percent)>& Progress) {
    if (!Firms.Active())
        return false;
    const int current = currentRecId(Firms);
    QList<TZipSource> sources;
    for (int row : ActionRows(Firms)) {
        // Row numbers come from a list made before the loop, so unticking one record does not drop
        // the others from the back-up.
        const QString number = Firms.ValueAt(row, kVergiNo).toString();
        untick(Firms, row);
        const QString folder = TaxpayerFolder(StoreRoot, UserCode, number);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        const QDir base(folder);
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        // A directory walk gives no fixed order; sorting makes the order of entries in the archive
        // repeatable.
        files.sort();
        // The entry is the number plus the path below the taxpayer's folder: sub/a.xml under
        // 1234567890 becomes 1234567890/sub/a.xml.
        for (const QString& file : files)
            sources.append({file, number + u'/' + base.relativeFilePath(file)});
    }
    restoreCursor(Firms, current);
    return WriteZip(ZipPath, sources, Progress);
}

void ReportFileMade(bool Made, const QString& Path) {
    const QString caption = text(declarations_texts::FileManagerCaption);
    if (Made)
        ShowInformation(caption, text(declarations_texts::FileCreated) + u'\n' + Path, 10);
    else
        ShowWarning(caption, text(declarations_texts::FileNotMade) + u'\n' + Path, 10);
}

TListTable ListOfModel(const QAbstractItemModel& Model, const QStringList& FieldNames, int TickColumn) {
    TListTable table;
    QList<int> columns;
    for (int column = 0; column < Model.columnCount(); ++column) {
        if (column == TickColumn)
            continue;
        columns << column;
        // FieldNames is indexed by the model's own column number, tick column included. A column
        // beyond its end gets a made-up name, such as Alan5 for column 5.
        table.FieldNames << FieldNames.value(column, u"Alan%1"_s.arg(column));
        table.Captions << Model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    for (int row = 0; row < Model.rowCount(); ++row) {
        QStringList values;
        // The cells follow the same column list as the names and captions, so the three stay
        // aligned although the tick column is left out.
        for (int column : columns)
            values << Model.index(row, column).data(Qt::DisplayRole).toString();
        table.Rows.append(values);
    }
    return table;
}

} // namespace telvaran
