/*
 * Ties three record sets to files in one folder: one accountant file, plus a mail-account and a
 * firm file named after an accountant's key. The constructor installs the defaults for new
 * records, the open methods choose the file from the key, and the insert methods update or append
 * a record in the set that is already open. Inserts change memory only; the file is written when
 * the set is saved or closed, at the latest when this object or the Qt application goes.
 */
#include "mail/DataModuleStores.h"

#include "framework/StringConversions.h"
#include "mail/StoreFile.h"
#include "platform/AppDir.h"

#include <QCoreApplication>

namespace telvaran {

namespace {

// The first accountant or mail account of an empty store is the default one.
void defaultWhenFirst(TClientDataSet& set) {
    // Runs before the new record is posted, so the set is empty exactly when this record will be
    // its first.
    set.SetValue(QStringLiteral("VarSayilan"), set.IsEmpty());
}

TStoreLoad reopen(TClientDataSet& set, const QString& file) {
    set.Close();
    return set.Open(file);
}

} // namespace

TDataModuleStores::TDataModuleStores() : TDataModuleStores(qstr(AppDir())) {}

TDataModuleStores::TDataModuleStores(QString appDir)
    : ClientDataSetAccountants(AccountantLayout()), ClientDataSetEMails(EMailLayout()),
      ClientDataSetFirms(FirmLayout()), fAppDir(std::move(appDir)) {
    // The handlers are set before any store is opened, and they outlast closing and reopening.
    ClientDataSetAccountants.SetOnNewRecord(defaultWhenFirst);
    ClientDataSetEMails.SetOnNewRecord([](TClientDataSet& set) {
        defaultWhenFirst(set);
        set.SetValue(QStringLiteral("HesapTuru"), OtherAccountType);
        set.SetValue(QStringLiteral("SMTPKanali"), 25);
    });
    ClientDataSetFirms.SetOnNewRecord(
        [](TClientDataSet& set) { set.SetValue(QStringLiteral("Aktif"), true); });
}

// Whatever is open is saved when the program ends.
TDataModuleStores::~TDataModuleStores() {
    ClientDataSetAccountants.Close();
    ClientDataSetEMails.Close();
    ClientDataSetFirms.Close();
}

// Never destroyed with the other statics: by then Qt's SQL connections may be gone. What is open
// is saved when the application object goes.
TDataModuleStores& TDataModuleStores::Instance() {
    static TDataModuleStores* instance = [] {
        auto* stores = new TDataModuleStores();
        // The post routine runs when the QCoreApplication is destroyed. It takes a plain function
        // pointer, so the lambda cannot capture the object and fetches it through Instance().
        qAddPostRoutine([] {
            TDataModuleStores& self = Instance();
            self.ClientDataSetAccountants.Close();
            self.ClientDataSetEMails.Close();
            self.ClientDataSetFirms.Close();
        });
        return stores;
    }();
    return *instance;
}

QString TDataModuleStores::storeFile(const QString& extension) const {
    // With the extension ".Mus" this gives "<folder>/Telvaran.Mus"; with the key "123" the mail
    // accounts lie in "<folder>/Telvaran.123.Pst".
    return fAppDir + QStringLiteral("/Telvaran") + extension;
}

QString TDataModuleStores::AccountantStoreFile() const {
    return storeFile(QStringLiteral(".Mus"));
}
QString TDataModuleStores::EMailStoreFile(const QString& key) const {
    return storeFile(QLatin1Char('.') + key.trimmed() + QStringLiteral(".Pst"));
}
QString TDataModuleStores::FirmStoreFile(const QString& key) const {
    return storeFile(QLatin1Char('.') + key.trimmed() + QStringLiteral(".Unv"));
}

// The key becomes part of a file name: a "/" would turn it into a path, as in "../x", and a null
// character would end the native path early. Keys are judged trimmed, just as the file names are
// built.
bool TDataModuleStores::IsStoreKey(const QString& key) {
    const QString trimmed = key.trimmed();
    return !trimmed.isEmpty() && !trimmed.contains(u'/') && !trimmed.contains(QChar(0));
}

void TDataModuleStores::DeleteAccountantStoreFiles(const QString& userCode) const {
    if (!IsStoreKey(userCode))
        return;
    RemoveStoreFile(FirmStoreFile(userCode));
    RemoveStoreFile(EMailStoreFile(userCode));
}

TStoreLoad TDataModuleStores::ClientDataSetAccountantsOpen() {
    return reopen(ClientDataSetAccountants, AccountantStoreFile());
}

TStoreLoad TDataModuleStores::ClientDataSetEMailsOpen(const QString& userCode) {
    // Closing comes before the key check, so a refused key leaves the set closed instead of still
    // showing the previous accountant's records.
    ClientDataSetEMails.Close();
    if (!IsStoreKey(userCode))
        return TStoreLoad::Failed;
    return ClientDataSetEMails.Open(EMailStoreFile(userCode));
}

TStoreLoad TDataModuleStores::ClientDataSetFirmsOpen(const QString& userCode) {
    ClientDataSetFirms.Close();
    if (!IsStoreKey(userCode))
        return TStoreLoad::Failed;
    return ClientDataSetFirms.Open(FirmStoreFile(userCode));
}

// Matches on the trimmed code, since Locate() compares exactly. The set must be open already; the
// checks come before Locate(), which would post a pending edit.
bool TDataModuleStores::ClientDataSetAccountantsInsert(QString userCode, QString passWord1, QString passWord2,
                                                       QString firstName, QString lastName) {
    userCode = userCode.trimmed();
    passWord1 = passWord1.trimmed();
    passWord2 = passWord2.trimmed();
    firstName = firstName.trimmed();
    lastName = lastName.trimmed();
    TClientDataSet& set = ClientDataSetAccountants;
    if (userCode.isEmpty() || passWord1.isEmpty() || passWord2.isEmpty() || !set.Active())
        return false;
    if (set.Locate(QStringLiteral("KullaniciKodu"), userCode))
        set.Edit();
    else
        set.Append();
    set.SetValue(QStringLiteral("KullaniciKodu"), userCode);
    set.SetValue(QStringLiteral("Parola"), passWord1);
    set.SetValue(QStringLiteral("Sifre"), passWord2);
    // An empty name is skipped: an existing record keeps its stored name, and a new one keeps the
    // empty text from Append().
    if (!firstName.isEmpty())
        set.SetValue(QStringLiteral("Ad"), firstName);
    if (!lastName.isEmpty())
        set.SetValue(QStringLiteral("SoyAd"), lastName);
    set.Post();
    return true;
}

// The tax number decides between update and append: a second call with the same number replaces
// the title and leaves RecordCount() unchanged.
bool TDataModuleStores::ClientDataSetFirmsInsert(QString taxNo, QString firmName) {
    taxNo = taxNo.trimmed();
    firmName = firmName.trimmed();
    TClientDataSet& set = ClientDataSetFirms;
    if (taxNo.isEmpty() || firmName.isEmpty() || !set.Active())
        return false;
    if (set.Locate(QStringLiteral("VergiNo"), taxNo))
        set.Edit();
    else
        set.Append();
    set.SetValue(QStringLiteral("VergiNo"), taxNo);
    set.SetValue(QStringLiteral("Unvan"), firmName);
    set.Post();
    return true;
}

} // namespace telvaran
