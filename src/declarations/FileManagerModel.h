#pragma once

// The file manager's logic without its window: the accountant and passwords, the filters, the
// list of stored declarations (which the bulk sender takes over as its files) and the
// accountant's taxpayers in the firm store. Long work keeps the window alive through the Pump
// port and can be cancelled.
#include "declarations/FileManagerActions.h"
#include "declarations/FileManagerFilters.h"
#include "mail/SenderFiles.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <functional>

namespace telvaran {

class TDataModuleStores;

// What the logic asks of the window. Every port may be empty (a test of logic).
struct TFileManagerPorts {
    // The accountant manager: in the current code and passwords, out the chosen ones.
    std::function<bool(QString& UserCode, QString& PassWord1, QString& PassWord2)> SelectAccountant;
    // Lets the window repaint and take input while the store is read.
    std::function<void()> Pump;
    // The busy state changed: the window disables or enables its controls and refreshes actions.
    std::function<void(bool Busy)> BusyChanged;
    // The status bar's progress text (empty: cleared).
    std::function<void(const QString& Text)> Progress;
    // The declarations list is about to change wholesale / has changed.
    std::function<void()> FilesAboutToChange;
    std::function<void()> FilesChanged;
    // The firm store was reopened or changed behind the taxpayers list.
    std::function<void()> TaxpayersChanged;
    // The filters changed by the logic (defaults of a query, a taxpayer's number).
    std::function<void()> FiltersChanged;
};

class TFileManagerModel {
public:
    // StoreRoot: the declaration store's root ("Zent_Beyannameler", native).
    TFileManagerModel(TDataModuleStores& Stores, QString StoreRoot);

    TFileManagerPorts Ports;
    TFileManagerFilters Filters;
    TSenderFileList Files;

    // The accountant (command keys "KullaniciKodu", "Parola", "Sifre").
    QString UserCode;
    QString PassWord1;
    QString PassWord2;

    TDataModuleStores& Stores() { return fStores; }
    const QString& StoreRoot() const { return fStoreRoot; }

    // Takes the arguments: a given accountant is recorded in the accountant store, else the store's
    // default accountant is used; then the filters.
    void Open(const TFileManagerArgs& Args, int CurrentYear);
    // The window is shown: the accountant's firm store is opened.
    void Show();
    // The window closes: the list is dropped, the taxpayers' ticks are cleared and the firm store
    // is saved and closed.
    void Close();

    // The accountant button: the accountant manager, then the chosen accountant's taxpayers.
    void ChooseAccountant();
    // Searching, importing and downloading need an accountant: without one the user is warned,
    // chooses one, the list is emptied and the taxpayers reloaded, and the action ends (false).
    bool CheckAccountant();

    // GridReQuery: reads the accountant's store into the list by the filters. False when the
    // precondition stopped it or it was cancelled (the rows read so far are kept).
    bool GridReQuery(int CurrentYear);
    // GridReQuery2: the current taxpayer's number becomes the tax (10 characters) or identity (11)
    // filter, then GridReQuery.
    bool GridReQuery2(int CurrentYear);
    // Stops a running query at the next entry.
    void Cancel() { fCancel = true; }

    // GridSelectAll / GridUnSelectAll on the list of the tab; the firm store's ticks are posted.
    void SetAllSelected(TFileManagerTab Tab, bool Selected);

    bool ProcessRunning() const { return fBusy; }
    void SetBusy(bool Busy);
    TFileManagerState State(TFileManagerTab Tab) const;

    // The accountant's folder of the store; empty when the code cannot name one.
    QString AccountantFolder() const;
    // The taxpayer's title in the firm store; empty when not found or the store is closed.
    QString TitleOf(const QString& TaxNo) const;
    // Looks the titles of the list up again (after the firm store changed).
    void LookUpTitles();

private:
    bool pump();
    QHash<QString, QString> titles() const;

    TDataModuleStores& fStores;
    QString fStoreRoot;
    bool fBusy = false;
    bool fCancel = false;
    QElapsedTimer fSincePump;
    QString fLastPath;
};

// The year of today (local), the last item of the year lists.
int CurrentYear();

} // namespace telvaran
