/*
 * Keeps the list of stored declarations and the state of the query that fills it, and tells the
 * window about changes through the optional functions in Ports. Open settles the accountant and
 * the filters, Show opens that accountant's firm store, and GridReQuery then walks the declaration
 * folder, taking titles from the firm store. During the walk pump hands control to the window at
 * intervals, so other methods can run in the middle of a query; fBusy and fCancel carry the state
 * between them. Replacing the list is bracketed by FilesAboutToChange and FilesChanged, while
 * changes inside the rows send FilesChanged alone.
 */
#include "declarations/FileManagerModel.h"

#include "declarations/DeclarationsTexts.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "govsites/DeclarationStore.h"
#include "mail/DataModuleStores.h"

#include <QDate>
#include <QDir>

namespace telvaran {

namespace {

// How often a query lets the window repaint.
constexpr qint64 kPumpEveryMs = 30;

// Calling an empty std::function throws, so the ports without arguments go through this check and
// may stay unset.
template <class F> void call(const F& Port) {
    if (Port)
        Port();
}

} // namespace

int CurrentYear() {
    return QDate::currentDate().year();
}

TFileManagerModel::TFileManagerModel(TDataModuleStores& Stores, QString StoreRoot)
    : fStores(Stores), fStoreRoot(std::move(StoreRoot)) {}

void TFileManagerModel::Open(const TFileManagerArgs& Args, int Year) {
    UserCode = Args.UserCode.trimmed();
    PassWord1 = Args.PassWord1.trimmed();
    PassWord2 = Args.PassWord2.trimmed();
    TClientDataSet& accountants = fStores.ClientDataSetAccountants;
    if (fStores.ClientDataSetAccountantsOpen() != TStoreLoad::Failed) {
        if (!UserCode.isEmpty()) {
            fStores.ClientDataSetAccountantsInsert(UserCode, PassWord1, PassWord2, QString(), QString());
        } else {
            // The first record ticked in VarSayilan wins and ends the search. When none is ticked
            // the three fields stay as the arguments left them, and CheckAccountant asks for an
            // accountant later.
            for (int i = 0; i < accountants.RecordCount(); ++i) {
                if (!accountants.ValueAt(i, QStringLiteral("VarSayilan")).toBool())
                    continue;
                UserCode = accountants.ValueAt(i, QStringLiteral("KullaniciKodu")).toString().trimmed();
                PassWord1 = accountants.ValueAt(i, QStringLiteral("Parola")).toString().trimmed();
                PassWord2 = accountants.ValueAt(i, QStringLiteral("Sifre")).toString().trimmed();
                break;
            }
        }
        fStores.ClientDataSetAccountantsClose();
    }
    Filters.Apply(Args, Year);
}

void TFileManagerModel::Show() {
    fStores.ClientDataSetFirmsOpen(UserCode);
    call(Ports.TaxpayersChanged);
}

void TFileManagerModel::Close() {
    call(Ports.FilesAboutToChange);
    Files.Rows.clear();
    Files.Current = -1;
    call(Ports.FilesChanged);
    // The ticks have to be cleared before the firm store is closed, because SetAllSelected returns
    // without doing anything on an inactive data set.
    SetAllSelected(TFileManagerTab::Taxpayers, false);
    fStores.ClientDataSetFirmsClose();
    call(Ports.TaxpayersChanged);
}

void TFileManagerModel::ChooseAccountant() {
    if (Ports.SelectAccountant)
        Ports.SelectAccountant(UserCode, PassWord1, PassWord2);
    call(Ports.FilesAboutToChange);
    Files.Rows.clear();
    Files.Current = -1;
    call(Ports.FilesChanged);
    fStores.ClientDataSetFirmsOpen(UserCode);
    call(Ports.TaxpayersChanged);
}

bool TFileManagerModel::CheckAccountant() {
    if (!UserCode.trimmed().isEmpty())
        return true;
    ShowWarning(text(declarations_texts::SelectAccountantFirst), QString(), 10);
    ChooseAccountant();
    return false;
}

QString TFileManagerModel::AccountantFolder() const {
    if (fStoreRoot.isEmpty() || !IsSafeNamePart(UserCode))
        return {};
    return QDir(fStoreRoot).filePath(UserCode);
}

QHash<QString, QString> TFileManagerModel::titles() const {
    QHash<QString, QString> result;
    const TClientDataSet& firms = fStores.ClientDataSetFirms;
    if (!firms.Active())
        return result;
    for (int i = 0; i < firms.RecordCount(); ++i) {
        const QString taxNo = firms.ValueAt(i, QStringLiteral("VergiNo")).toString();
        if (!result.contains(taxNo)) // the first record of a number, as a look-up finds it
            result.insert(taxNo, firms.ValueAt(i, QStringLiteral("Unvan")).toString());
    }
    return result;
}

QString TFileManagerModel::TitleOf(const QString& TaxNo) const {
    return titles().value(TaxNo);
}

void TFileManagerModel::LookUpTitles() {
    const QHash<QString, QString> known = titles();
    for (TSenderFile& row : Files.Rows)
        row.Unvan = known.value(row.VergiNo);
    call(Ports.FilesChanged);
}

bool TFileManagerModel::pump() {
    // The timer is invalid at the start of a query, so the first call pumps at once; after that a
    // call within 30 ms of the last pump only reports whether to go on. The path is shown before
    // the window repaints, and fCancel is read last, so a Cancel made during the pump takes effect
    // in this same call.
    if (!fSincePump.isValid() || fSincePump.elapsed() >= kPumpEveryMs) {
        if (Ports.Progress && !fLastPath.isEmpty())
            Ports.Progress(fLastPath);
        call(Ports.Pump);
        fSincePump.restart();
    }
    return !fCancel;
}

void TFileManagerModel::SetBusy(bool Busy) {
    fBusy = Busy;
    // The filter rules are applied again when work ends, before BusyChanged, so the window finds
    // their result in place when it refreshes its controls.
    if (!Busy)
        Filters.ApplyRules();
    if (Ports.BusyChanged)
        Ports.BusyChanged(Busy);
}

bool TFileManagerModel::GridReQuery(int Year) {
    // The window takes input while a query pumps, so a second query could be started from inside
    // the first; fBusy turns it away before the accountant is even checked.
    if (fBusy || !CheckAccountant())
        return false;
    Filters.ApplyQueryDefaults(Year);
    call(Ports.FiltersChanged);

    call(Ports.FilesAboutToChange);
    Files.Rows.clear();
    Files.Current = -1;
    call(Ports.FilesChanged);
    SetBusy(true);
    // A Cancel left over from earlier would otherwise end this query at its first pump.
    fCancel = false;
    fLastPath.clear();
    fSincePump.invalidate();

    // The titles are collected once into a hash, so a row costs one look-up instead of a pass over
    // the firm store.
    const QHash<QString, QString> known = titles();
    // Rows gather in a local list while Files stays empty, so a view repainting during the pump
    // never meets a list that is growing under it.
    QList<TSenderFile> rows;
    TStoreWalk walk;
    walk.Row = [&](TSenderFile&& row) {
        row.Unvan = known.value(row.VergiNo);
        // The path is copied before the row is moved away; pump shows it as progress later.
        fLastPath = row.DosyaAdi;
        rows.append(std::move(row));
        return true;
    };
    walk.Pump = [this] { return pump(); };
    const QString folder = AccountantFolder();
    // Without a usable folder there is nothing to read, which counts as a completed query with an
    // empty list.
    const bool completed = folder.isEmpty() || ReadDeclarationStore(folder, Filters.StoreFilter(), walk);

    call(Ports.FilesAboutToChange);
    Files.Rows = std::move(rows);
    Files.Current = Files.Rows.isEmpty() ? -1 : 0;
    call(Ports.FilesChanged);
    SetBusy(false);
    if (Ports.Progress)
        Ports.Progress(QString());
    call(Ports.FiltersChanged);
    return completed;
}

bool TFileManagerModel::GridReQuery2(int Year) {
    const TClientDataSet& firms = fStores.ClientDataSetFirms;
    if (!firms.Active() || firms.IsEmpty() || firms.RecNo() < 0)
        return false;
    const QString number = firms.AsString(QStringLiteral("VergiNo")).trimmed();
    if (number.size() == 10)
        Filters.SetVergiNo(number);
    else if (number.size() == 11)
        Filters.SetTCKimlikNo(number);
    call(Ports.FiltersChanged);
    return GridReQuery(Year);
}

void TFileManagerModel::SetAllSelected(TFileManagerTab Tab, bool Selected) {
    if (Tab == TFileManagerTab::Declarations) {
        for (TSenderFile& row : Files.Rows)
            row.Secim = Selected;
        call(Ports.FilesChanged);
        return;
    }
    TClientDataSet& firms = fStores.ClientDataSetFirms;
    if (!firms.Active())
        return;
    // Editing a record needs the cursor on it, so the user's position is remembered here and put
    // back after the loop.
    const int current = firms.RecNo();
    for (int i = 0; i < firms.RecordCount(); ++i) {
        // Records that already have the wanted tick are not edited or posted again.
        if (firms.ValueAt(i, QStringLiteral("Secim")).toBool() == Selected)
            continue;
        firms.MoveTo(i);
        firms.Edit();
        firms.SetValue(QStringLiteral("Secim"), Selected);
        firms.Post();
    }
    if (current >= 0)
        firms.MoveTo(current);
    call(Ports.TaxpayersChanged);
}

TFileManagerState TFileManagerModel::State(TFileManagerTab Tab) const {
    TFileManagerState state;
    state.Busy = fBusy;
    state.Tab = Tab;
    state.DeclarationRows = Files.Rows.size();
    const TClientDataSet& firms = fStores.ClientDataSetFirms;
    state.TaxpayerRows = firms.Active() ? firms.RecordCount() : 0;
    return state;
}

} // namespace telvaran
