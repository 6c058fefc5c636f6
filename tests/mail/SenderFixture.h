/*
 * Gives the mail tests a ready base and small helpers to add to it. The constructor writes the
 * template and opens the firm store, which stays open, so addFirm can be called at any time after.
 * saveAccount opens and closes the account store on each call. addFile both writes a file and
 * appends its row to fFiles, the list that the tests hand to the model by pointer.
 */
#pragma once

// The bulk sender's surroundings: stores of a folder of their own with one mail account, the firm
// store of the accountant, declaration files on disk, the message template beside the program and
// the file manager's list of them.
#include "DialogFixture.h"
#include "mail/EMailSenderModel.h"
#include "mail/SenderFiles.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <string>

namespace telvaran::test {

// Declarations in a block, other files in theirs, the title and the office outside.
inline const char* kSenderTemplate = "<html><body>\r\n"
                                     "<p>Sayın @Unvan@,</p>\r\n"
                                     "@BeyannameDosyalari@\r\n"
                                     "<p>Ekteki beyannameleriniz:</p>\r\n"
                                     "<li>@Beyanname@ @Donem@ @Tur@ @DosyaAdi@</li><!-- @Yinele@ -->\r\n"
                                     "@BeyannameDosyalari@\r\n"
                                     "@DigerDosyalar@\r\n"
                                     "<p>Diğer dosyalar:</p>\r\n"
                                     "<li>@DosyaAdi@</li><!-- @Yinele@ -->\r\n"
                                     "@DigerDosyalar@\r\n"
                                     "<p>@Kurulus@ - @AdSoyAd@</p>\r\n"
                                     "</body></html>\r\n";

class SenderFixture : public DialogFixture {
protected:
    const QString fUserCode = QStringLiteral("12345678901");

    // Done in the constructor and not in SetUp, so a derived fixture can override SetUp without
    // calling this class and already add firms there.
    SenderFixture() {
        writeTemplate(kSenderTemplate);
        fStores.ClientDataSetFirmsOpen(fUserCode);
    }

    // Replaces an existing template. The file is opened without text mode, so the CRLF line ends
    // arrive on disk as given.
    void writeTemplate(const std::string& content) {
        QFile file(appDir() + QStringLiteral("/Telvaran.HTM"));
        file.open(QIODevice::WriteOnly);
        file.write(content.data(), static_cast<qint64>(content.size()));
    }

    // A mail account in the accountant's store, saved to its file.
    void saveAccount(const QString& name, const QString& host, int port, int connectionType, bool isDefault = true,
                     const QString& key = {}) {
        // An empty key stands for the accountant's own store. isDefault is true unless said
        // otherwise, so a test adding a second account passes false to keep one default.
        fStores.ClientDataSetEMailsOpen(key.isEmpty() ? fUserCode : key);
        TClientDataSet& mails = fStores.ClientDataSetEMails;
        mails.Append();
        mails.SetValue(QStringLiteral("HesapAdi"), name);
        mails.SetValue(QStringLiteral("VarSayilan"), isDefault);
        mails.SetValue(QStringLiteral("AdSoyAd"), QStringLiteral("Ayşe YILMAZ"));
        mails.SetValue(QStringLiteral("Kurulus"), QStringLiteral("Işık Müşavirlik"));
        mails.SetValue(QStringLiteral("EPostaAdr"), QStringLiteral("ofis@example.test"));
        mails.SetValue(QStringLiteral("Kullanici"), QStringLiteral("tester"));
        mails.SetValue(QStringLiteral("Parola"), QStringLiteral("secret"));
        mails.SetValue(QStringLiteral("SMTPSunucu"), host);
        mails.SetValue(QStringLiteral("SMTPKanali"), port);
        mails.SetValue(QStringLiteral("BaglantiTuru"), connectionType);
        mails.Post();
        fStores.ClientDataSetEMailsClose();
    }

    void addFirm(const QString& vergiNo, const QString& unvan, const QStringList& addresses) {
        TClientDataSet& firms = fStores.ClientDataSetFirms;
        firms.Append();
        firms.SetValue(QStringLiteral("VergiNo"), vergiNo);
        firms.SetValue(QStringLiteral("Unvan"), unvan);
        // The fields count from 1: four addresses fill EPosta1 to EPosta4, blank ones included. An
        // empty list sets none of them.
        for (int i = 0; i < addresses.size(); ++i)
            firms.SetValue(QStringLiteral("EPosta%1").arg(i + 1), addresses[i]);
        firms.Post();
    }

    // A declaration file on disk and its ticked row in the file list.
    QString addFile(const QString& vergiNo, const QString& unvan, const QString& kind, const QString& type,
                    bool ticked = true, const QString& period = QStringLiteral("Ocak 2024")) {
        // Gives names such as 1111111111_KDV1_B.pdf. A second call with the same taxpayer, kind
        // and type would overwrite the file and add another row with the same path.
        const QString path = filePath(vergiNo + QLatin1Char('_') + kind + QLatin1Char('_') + type + QStringLiteral(".pdf"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray("%PDF-1.4 " + path.toUtf8()));
        // Rows keep the order of the calls, which the tests rely on as the order of selection.
        fFiles.Rows.append(TSenderFile{ticked, kind, vergiNo, unvan, period, {}, type, path});
        return path;
    }

    // Forms the path without creating anything, so a test can also name a file that isn't there.
    QString filePath(const QString& name) const { return QString::fromStdString((fFilesDir.path() / name.toStdString()).string()); }

    // Yields an empty text when fewer messages were shown, so a comparison fails instead of
    // reading past the end.
    QString messageTitle(int i) const { return i < static_cast<int>(fPresenter.Shown.size()) ? fPresenter.Shown[static_cast<std::size_t>(i)].Title : QString(); }

    // Has to outlive the model, which holds a pointer to it and clears the ticks of the rows it
    // takes.
    TSenderFileList fFiles;
    TempDir fFilesDir;
};

} // namespace telvaran::test
