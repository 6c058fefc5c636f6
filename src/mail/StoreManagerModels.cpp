/*
 * Runs the two managers' work on the shared client data sets: opening, reloading, choosing,
 * deleting and closing. Records are followed by RecId rather than by row, since rows shift with
 * sorting, deletion and reloading. A window calls Activate, then works on records, then calls
 * Close, and the grid is refreshed after reloads, deletions and closing so that its row count
 * matches the set. The accountant manager reads its result before the store closes, and the
 * mail-account manager puts the caller's record back before it saves.
 */
#include "mail/StoreManagerModels.h"

#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "mail/MailTexts.h"
#include "mail/StoreDefaults.h"

namespace telvaran {

using namespace Qt::StringLiterals;

namespace {

// Gives -1 for a closed store or one with no current record.
int currentRecId(const TClientDataSet& set) {
    return set.Active() && set.RecNo() >= 0 ? set.ValueAt(set.RecNo(), u"RecId"_s).toInt() : -1;
}

// An id that is no longer there leaves the current record as it is.
void moveToRecId(TClientDataSet& set, int recId) {
    if (const int at = set.IndexOfRecId(recId); at >= 0)
        set.MoveTo(at);
}

bool confirmed(const char16_t* question) {
    // Anything but Yes counts as a refusal.
    return AskConfirmation(text(question), QString(), TTaskButton::tbNo) == TTaskButton::tbYes;
}

} // namespace

TEMailManagerModel::TEMailManagerModel(TDataModuleStores& stores, QString userCode, bool useExistingConnection)
    : fStores(stores), fUserCode(std::move(userCode)), fUseExisting(useExistingConnection),
      fGrid(stores.ClientDataSetEMails, EMailManagerColumns()) {}

void TEMailManagerModel::Activate() {
    if (!fUseExisting) {
        // Has to be read before the store is opened again, which loads the records anew.
        const int current = currentRecId(Set());
        fStores.ClientDataSetEMailsOpen(fUserCode);
        moveToRecId(Set(), current);
    } else {
        // Every activation, also the one after an editor closed: the account just edited is the
        // one the caller goes on with.
        fCallersRecId = currentRecId(Set());
    }
    fGrid.Refresh();
}

void TEMailManagerModel::Close() {
    if (!fUseExisting) {
        fStores.ClientDataSetEMailsClose();
    } else if (Set().Active()) {
        // The user may have moved to other accounts meanwhile, so the caller's record is made
        // current again first.
        moveToRecId(Set(), fCallersRecId);
        Set().Save();
    }
    fGrid.Refresh();
}

bool TEMailManagerModel::HasRecords() const {
    return fStores.ClientDataSetEMails.Active() && !fStores.ClientDataSetEMails.IsEmpty();
}

void TEMailManagerModel::SetCurrent(int recId) {
    moveToRecId(Set(), recId);
}

int TEMailManagerModel::CurrentRecId() const {
    return currentRecId(fStores.ClientDataSetEMails);
}

QString TEMailManagerModel::CurrentName() const {
    return HasRecords() ? fStores.ClientDataSetEMails.AsString(u"HesapAdi"_s) : QString();
}

bool TEMailManagerModel::Delete(const std::vector<int>& gridOrder) {
    if (!HasRecords() || !confirmed(mail_texts::DeleteEMailQuestion))
        return false;
    DeleteKeepingDefault(Set(), gridOrder);
    fGrid.Refresh();
    return true;
}

TAccountantManagerModel::TAccountantManagerModel(TDataModuleStores& stores, TAccountantChoice incoming)
    : fStores(stores), fIncoming(std::move(incoming)), fGrid(stores.ClientDataSetAccountants, AccountantManagerColumns()) {
    fStores.ClientDataSetAccountantsOpen();
}

void TAccountantManagerModel::Activate() {
    if (!fIncoming.UserCode.isEmpty() && HasRecords())
        Set().Locate(u"KullaniciKodu"_s, fIncoming.UserCode);
    fGrid.Refresh();
}

TAccountantChoice TAccountantManagerModel::Close(bool chosen) {
    TAccountantChoice result = fIncoming;
    // A second call touches nothing and returns the incoming choice, not the first call's result,
    // so the caller has to keep that one.
    if (fClosed)
        return result;
    fClosed = true;
    TClientDataSet& set = Set();
    if (chosen && HasRecords()) {
        // Copied out now, because the set is closed further down.
        result = {set.AsString(u"KullaniciKodu"_s), set.AsString(u"Parola"_s), set.AsString(u"Sifre"_s)};
    } else {
        // The incoming accountant may have been deleted or given another code meanwhile; the
        // comparison is exact, case included. When it is found, the passwords handed back are
        // those that came in, not the stored ones.
        bool exists = false;
        for (int i = 0; i < set.RecordCount() && !exists; ++i)
            exists = set.ValueAt(i, u"KullaniciKodu"_s).toString() == fIncoming.UserCode;
        if (!exists)
            result = {};
    }
    fStores.ClientDataSetAccountantsClose();
    fGrid.Refresh();
    return result;
}

bool TAccountantManagerModel::HasRecords() const {
    return fStores.ClientDataSetAccountants.Active() && !fStores.ClientDataSetAccountants.IsEmpty();
}

void TAccountantManagerModel::SetCurrent(int recId) {
    moveToRecId(Set(), recId);
}

int TAccountantManagerModel::CurrentRecId() const {
    return currentRecId(fStores.ClientDataSetAccountants);
}

QString TAccountantManagerModel::CurrentCode() const {
    return HasRecords() ? fStores.ClientDataSetAccountants.AsString(u"KullaniciKodu"_s) : QString();
}

bool TAccountantManagerModel::Delete(const std::vector<int>& gridOrder) {
    if (!HasRecords() || !confirmed(mail_texts::DeleteAccountantQuestion))
        return false;
    // Taken before the deletion, after which the current record is no longer the deleted one.
    const QString code = CurrentCode();
    DeleteKeepingDefault(Set(), gridOrder);
    // Another record with the same code still owns these files.
    bool stillUsed = false;
    for (int i = 0; i < Set().RecordCount() && !stillUsed; ++i)
        stillUsed = Set().ValueAt(i, u"KullaniciKodu"_s).toString() == code;
    // With two records coded A1, deleting the first finds the other and keeps the files; deleting
    // the second finds none and removes them.
    if (!stillUsed)
        fStores.DeleteAccountantStoreFiles(code);
    fGrid.Refresh();
    return true;
}

} // namespace telvaran
