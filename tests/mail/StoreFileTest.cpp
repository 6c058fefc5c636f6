#include "mail/StoreFile.h"

#include "StoreFixture.h"
#include "platform/DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace telvaran {
namespace {

class StoreFileTest : public test::StoreFixture {
protected:
    TClientDataSet& accountants() { return fStores.ClientDataSetAccountants; }
    TClientDataSet& firms() { return fStores.ClientDataSetFirms; }
};

// A text set to nothing (a null string, as an empty edit may give) is saved as an empty text;
// before, the file refused it and the records of the store were lost at its close.
TEST_F(StoreFileTest, NullTextIsSavedAsEmpty) {
    fStores.ClientDataSetEMailsOpen(QStringLiteral("K"));
    TClientDataSet& mails = fStores.ClientDataSetEMails;
    mails.Append();
    mails.SetValue(QStringLiteral("HesapAdi"), QStringLiteral("iş"));
    mails.SetValue(QStringLiteral("SMTPSunucu"), QString());
    mails.SetValue(QStringLiteral("Parola"), QVariant());
    mails.Post();
    EXPECT_TRUE(fStores.ClientDataSetEMailsClose());
    fStores.ClientDataSetEMailsOpen(QStringLiteral("K"));
    ASSERT_EQ(mails.RecordCount(), 1);
    EXPECT_EQ(mails.AsString(QStringLiteral("HesapAdi")), QStringLiteral("iş"));
    EXPECT_TRUE(mails.AsString(QStringLiteral("SMTPSunucu")).isEmpty());
}

// A store of an earlier version with clear passwords: read as they stand, protected at the next
// save, and the same clear values when read again.
TEST_F(StoreFileTest, ClearPasswordsAreProtectedAtTheNextSave) {
    const QString file = fStores.AccountantStoreFile();
    rawQuery(file, QStringLiteral("CREATE TABLE Accountants (RecId INTEGER PRIMARY KEY, VarSayilan BOOLEAN, "
                                  "KullaniciKodu VARCHAR(20), Parola VARCHAR(40), Sifre VARCHAR(40), "
                                  "SMSSifre VARCHAR(20), Ad VARCHAR(40))"));
    rawQuery(file,
             QStringLiteral("INSERT INTO Accountants VALUES (5, 1, '111', 'gizli1', 'gizli2', '', 'Ali')"));

    ASSERT_EQ(fStores.ClientDataSetAccountantsOpen(), TStoreLoad::Loaded);
    ASSERT_EQ(accountants().RecordCount(), 1);
    EXPECT_EQ(accountants().AsString(QStringLiteral("Parola")), QStringLiteral("gizli1"));
    EXPECT_EQ(accountants().AsString(QStringLiteral("GSM1")), QString()); // a column the old file lacks
    fStores.ClientDataSetAccountantsClose();

    const auto stored =
        rawQuery(file, QStringLiteral("SELECT RecId, Parola, Sifre, SMSSifre, Ad, KullaniciKodu "
                                      "FROM Accountants"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0].toInt(), 5);
    for (int column : {1, 2}) {
        const std::string value = stored[0][column].toString().toStdString();
        EXPECT_TRUE(DataProtection::isProtected(value)) << value;
        EXPECT_EQ(value.find("gizli"), std::string::npos);
    }
    EXPECT_EQ(stored[0][3].toString(), QString()); // an empty secret stays empty
    EXPECT_EQ(stored[0][4].toString(), QStringLiteral("Ali"));
    EXPECT_EQ(stored[0][5].toString(), QStringLiteral("111"));

    fStores.ClientDataSetAccountantsOpen();
    EXPECT_EQ(accountants().AsString(QStringLiteral("Parola")), QStringLiteral("gizli1"));
    EXPECT_EQ(accountants().AsString(QStringLiteral("Sifre")), QStringLiteral("gizli2"));
    fStores.ClientDataSetAccountantsInsert(QStringLiteral("222"), QStringLiteral("p"), QStringLiteral("s"),
                                           {}, {});
    EXPECT_EQ(accountants().AsInteger(QStringLiteral("RecId")), 6);
}

// Without a usable key a secret cannot be protected: the save fails and the file keeps what it
// held, rather than taking the password in the clear.
TEST_F(StoreFileTest, NoKeyNoSaveInTheClear) {
    fStores.ClientDataSetAccountantsOpen();
    fStores.ClientDataSetAccountantsInsert(QStringLiteral("1"), QStringLiteral("eski"),
                                           QStringLiteral("eski"), {}, {});
    ASSERT_TRUE(fStores.ClientDataSetAccountantsClose());

    test::TempDir keys;
    keys.write("key", "short");
    const test::EnvGuard guard("TELVARAN_REGISTRY_DIR", keys.path().c_str());
    fStores.ClientDataSetAccountantsOpen();
    fStores.ClientDataSetAccountantsInsert(QStringLiteral("2"), QStringLiteral("yenigizli"),
                                           QStringLiteral("s"), {}, {});
    EXPECT_FALSE(fStores.ClientDataSetAccountantsClose());

    const auto stored = rawQuery(fStores.AccountantStoreFile(),
                                 QStringLiteral("SELECT KullaniciKodu, Parola FROM Accountants"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0].toString(), QStringLiteral("1"));
    EXPECT_FALSE(stored[0][1].toString().contains(QStringLiteral("gizli")));
}

// A value protected for another user cannot be read here, and saving must not lose or re-wrap it.
TEST_F(StoreFileTest, UnreadableProtectedValueIsKeptAsStored) {
    const QString foreign = QStringLiteral("DP1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    fStores.ClientDataSetFirmsOpen(QStringLiteral("K"));
    fStores.ClientDataSetFirmsClose();
    const QString file = fStores.FirmStoreFile(QStringLiteral("K"));
    rawQuery(
        file,
        QStringLiteral("INSERT INTO Firms (RecId, VergiNo, IVDParola) VALUES (1, '9', '%1')").arg(foreign));
    fStores.ClientDataSetFirmsOpen(QStringLiteral("K"));
    ASSERT_EQ(firms().RecordCount(), 1);
    fStores.ClientDataSetFirmsClose();
    EXPECT_EQ(rawQuery(file, QStringLiteral("SELECT IVDParola FROM Firms"))[0][0].toString(), foreign);
}

TEST_F(StoreFileTest, DamagedFileIsReplacedByAnEmptyStore) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"garbage", std::string(4096, '\x5a')},
        {"an older binary format",
         std::string("\x96\x19\xE0\xBD\x01\x00\x00\x00", 8) + std::string(200, '\0')},
        {"a database without our table", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = fStores.EMailStoreFile(QStringLiteral("K"));
        QFile::remove(file);
        if (c.bytes.empty())
            rawQuery(file, QStringLiteral("CREATE TABLE Other (x)"));
        else
            fDir.write("Telvaran.K.Pst", c.bytes);
        QFile(file).setPermissions(QFileDevice::ReadOwner); // read-only files go as well

        EXPECT_EQ(fStores.ClientDataSetEMailsOpen(QStringLiteral("K")), TStoreLoad::Replaced);
        EXPECT_TRUE(fStores.ClientDataSetEMails.Active());
        EXPECT_TRUE(fStores.ClientDataSetEMails.IsEmpty());
        EXPECT_FALSE(QFileInfo::exists(file));

        fStores.ClientDataSetEMails.Append();
        fStores.ClientDataSetEMails.SetValue(QStringLiteral("HesapAdi"), QStringLiteral("yeni"));
        fStores.ClientDataSetEMailsClose();
        EXPECT_EQ(fStores.ClientDataSetEMailsOpen(QStringLiteral("K")), TStoreLoad::Loaded);
        EXPECT_EQ(fStores.ClientDataSetEMails.AsString(QStringLiteral("HesapAdi")), QStringLiteral("yeni"));
        fStores.ClientDataSetEMailsClose();
    }
}

// A file that is fine but cannot be read now must not be emptied by the next save: the store
// stays closed and the file keeps its records.
TEST_F(StoreFileTest, UnreadableFileIsLeftAlone) {
    fStores.ClientDataSetFirmsOpen(QStringLiteral("K"));
    fStores.ClientDataSetFirmsInsert(QStringLiteral("1"), QStringLiteral("kalır"));
    fStores.ClientDataSetFirmsClose();
    const QString file = fStores.FirmStoreFile(QStringLiteral("K"));

    struct Case {
        const char* name;
        std::function<void()> hold;
        std::function<void()> release;
    };
    const QString holder = QStringLiteral("holder");
    std::vector<Case> cases = {
        {"locked by another copy while it saves",
         [&] {
             QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
             db.setDatabaseName(file);
             ASSERT_TRUE(db.open());
             ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
         },
         [&] {
             {
                 QSqlDatabase db = QSqlDatabase::database(holder, false);
                 QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                 db.close();
             }
             QSqlDatabase::removeDatabase(holder);
         }},
    };
    if (geteuid() != 0) // root reads every file
        cases.push_back(
            {"no read access", [&] { QFile(file).setPermissions(QFileDevice::Permissions()); },
             [&] { QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hold();
        EXPECT_EQ(fStores.ClientDataSetFirmsOpen(QStringLiteral("K")), TStoreLoad::Failed);
        EXPECT_FALSE(firms().Active());
        EXPECT_FALSE(fStores.ClientDataSetFirmsInsert(QStringLiteral("2"), QStringLiteral("x")));
        fStores.ClientDataSetFirmsClose();
        c.release();
        ASSERT_EQ(fStores.ClientDataSetFirmsOpen(QStringLiteral("K")), TStoreLoad::Loaded);
        ASSERT_EQ(firms().RecordCount(), 1);
        EXPECT_EQ(firms().AsString(QStringLiteral("Unvan")), QStringLiteral("kalır"));
        fStores.ClientDataSetFirmsClose();
    }
}

// A child saves a growing firm store over and over and is killed while a save is half written
// (its rollback journal exists). The store must open with every record of a committed save.
TEST_F(StoreFileTest, KillDuringSaveLosesNothingCommitted) {
    constexpr int kFirst = 3000;
    const QString file = fStores.FirmStoreFile(QStringLiteral("K"));
    const std::filesystem::path journal = QString(file + QStringLiteral("-journal")).toStdString();
    fStores.ClientDataSetFirmsOpen(QStringLiteral("K"));
    for (int i = 0; i < kFirst; ++i)
        fStores.ClientDataSetFirmsInsert(QString::number(i),
                                         QStringLiteral("Firma %1 Ticaret Ltd.Şti.").arg(i));
    fStores.ClientDataSetFirmsClose();

    int killedMidSave = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TDataModuleStores stores(appDir());
            stores.ClientDataSetFirmsOpen(QStringLiteral("K"));
            for (int i = 0;; ++i) {
                stores.ClientDataSetFirmsInsert(QStringLiteral("c%1-%2").arg(round).arg(i),
                                                QStringLiteral("x"));
                stores.ClientDataSetFirms.Save();
            }
        }
        // Wait until a save is under way, then let it get some rows in before the kill.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(journal) && std::chrono::steady_clock::now() < deadline) {
        }
        usleep(static_cast<useconds_t>(round * 2000));
        const bool journalAtKill = std::filesystem::exists(journal);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        killedMidSave += journalAtKill ? 1 : 0;

        ASSERT_EQ(fStores.ClientDataSetFirmsOpen(QStringLiteral("K")), TStoreLoad::Loaded);
        ASSERT_GE(firms().RecordCount(), kFirst);
        for (int i = 0; i < kFirst; i += 499) {
            ASSERT_TRUE(firms().Locate(QStringLiteral("VergiNo"), QString::number(i))) << i;
            EXPECT_EQ(firms().AsString(QStringLiteral("Unvan")),
                      QStringLiteral("Firma %1 Ticaret Ltd.Şti.").arg(i));
        }
        // Record numbers stay unique and ascending.
        for (int i = 1; i < firms().RecordCount(); ++i)
            ASSERT_LT(firms().ValueAt(i - 1, QStringLiteral("RecId")).toInt(),
                      firms().ValueAt(i, QStringLiteral("RecId")).toInt());
        fStores.ClientDataSetFirmsClose();
        EXPECT_FALSE(std::filesystem::exists(journal));
    }
    EXPECT_GT(killedMidSave, 0) << "no kill hit a save in progress";
}

} // namespace
} // namespace telvaran
