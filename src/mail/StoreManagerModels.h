#pragma once

// The two managers without widgets: the mail-account manager over one accountant's accounts and
// the accountant manager, which also hands the chosen accountant back to its caller. The windows
// show Grid() sorted as they like and hand their order to Delete().
#include "mail/DataModuleStores.h"
#include "mail/StoreGridModel.h"

#include <QString>
#include <vector>

namespace telvaran {

class TEMailManagerModel {
public:
    // UseExistingConnection false: the manager opens the store of UserCode itself and closes
    // (saves) it at the end. True: it works on the store the caller holds open (the sender) and
    // leaves it open, saved, with the caller's current record current again.
    TEMailManagerModel(TDataModuleStores& stores, QString userCode, bool useExistingConnection);

    StoreGridModel& Grid() { return fGrid; }
    // The window became active (first shown, or back from the editor): an own store is reloaded,
    // so the editor's changes are saved and read back.
    void Activate();
    // The window closes.
    void Close();

    bool HasRecords() const; // "&Düzenle..." and "&Sil..." are enabled
    void SetCurrent(int recId);
    int CurrentRecId() const;
    QString CurrentName() const; // the account "&Düzenle..." opens
    // "&Sil...": asks, then deletes the current account; a deleted default passes to the first
    // account of `gridOrder` (RecIds). True when it deleted.
    bool Delete(const std::vector<int>& gridOrder);

    TClientDataSet& Set() { return fStores.ClientDataSetEMails; }

private:
    TDataModuleStores& fStores;
    const QString fUserCode;
    const bool fUseExisting;
    StoreGridModel fGrid;
    int fCallersRecId = -1;
};

// What the accountant manager hands back: the chosen accountant, or what came in while that
// accountant still exists, or nothing.
struct TAccountantChoice {
    QString UserCode;
    QString PassWord1;
    QString PassWord2;
};

class TAccountantManagerModel {
public:
    // Reloads the accountant store from its file.
    TAccountantManagerModel(TDataModuleStores& stores, TAccountantChoice incoming);

    StoreGridModel& Grid() { return fGrid; }
    // Makes the incoming accountant current, when there is one.
    void Activate();
    // The window closes, chosen ("S&eç", double-click) or not; saves and closes the store.
    TAccountantChoice Close(bool chosen);

    bool HasRecords() const; // "S&eç", "&Düzenle...", "&Sil..." are enabled
    void SetCurrent(int recId);
    int CurrentRecId() const;
    QString CurrentCode() const;
    const QString& IncomingCode() const { return fIncoming.UserCode; }
    // "&Sil...": asks, deletes the current accountant and its firm and mail-account store files,
    // and passes a deleted default on as the mail-account manager does. True when it deleted.
    bool Delete(const std::vector<int>& gridOrder);

    TClientDataSet& Set() { return fStores.ClientDataSetAccountants; }

private:
    TDataModuleStores& fStores;
    const TAccountantChoice fIncoming;
    StoreGridModel fGrid;
    bool fClosed = false;
};

} // namespace telvaran
