#pragma once

// The three local stores of the workstation, kept beside the program: the accountants
// ("Telvaran.Mus"), the mail accounts of one accountant ("Telvaran.<key>.Pst") and the firms of
// one accountant ("Telvaran.<key>.Unv"). One instance per process; the windows, the site
// commands, the file manager and the sender navigate its record sets directly.
#include "mail/ClientDataSet.h"

#include <QString>

namespace telvaran {

class TDataModuleStores {
public:
    // The stores of the program's folder.
    TDataModuleStores();
    explicit TDataModuleStores(QString appDir);
    ~TDataModuleStores();
    TDataModuleStores(const TDataModuleStores&) = delete;
    TDataModuleStores& operator=(const TDataModuleStores&) = delete;

    // Made on first use.
    static TDataModuleStores& Instance();

    TClientDataSet ClientDataSetAccountants;
    TClientDataSet ClientDataSetEMails;
    TClientDataSet ClientDataSetFirms;

    // Opening a store that is open saves and closes it first. The mail-account and firm stores stay
    // closed when the trimmed key is empty.
    TStoreLoad ClientDataSetAccountantsOpen();
    TStoreLoad ClientDataSetEMailsOpen(const QString& userCode);
    TStoreLoad ClientDataSetFirmsOpen(const QString& userCode);
    // False when the save failed; the store is closed either way.
    bool ClientDataSetAccountantsClose() { return ClientDataSetAccountants.Close(); }
    bool ClientDataSetEMailsClose() { return ClientDataSetEMails.Close(); }
    bool ClientDataSetFirmsClose() { return ClientDataSetFirms.Close(); }

    // Adds the accountant or updates the one with this user code (empty names keep the stored
    // ones). False, changing nothing, when the code or a password is empty or the store is closed.
    bool ClientDataSetAccountantsInsert(QString userCode, QString passWord1, QString passWord2,
                                        QString firstName, QString lastName);
    // Adds the firm or updates the title of the one with this tax number. False, changing nothing,
    // when either is empty or the store is closed.
    bool ClientDataSetFirmsInsert(QString taxNo, QString firmName);

    // The folder the stores (and the sender's message template) lie in.
    const QString& AppFolder() const { return fAppDir; }
    QString AccountantStoreFile() const;
    // An accountant's code names files beside the program ("Telvaran.<key>.Pst"): a code that is
    // empty or would reach into another folder names none, and its stores stay closed.
    static bool IsStoreKey(const QString& key);
    QString EMailStoreFile(const QString& key) const;
    QString FirmStoreFile(const QString& key) const;
    // Removes an accountant's firm and mail-account store files; missing or stubborn files are skipped.
    void DeleteAccountantStoreFiles(const QString& userCode) const;

private:
    QString storeFile(const QString& extension) const;

    const QString fAppDir;
};

} // namespace telvaran
