// Sends one message per taxpayer through the bulk sender, as "F9: Gönder" does, and prints the
// time the sending took. The program folder must hold the message template (Telvaran.HTM); the
// stores are made there: one plain account for 127.0.0.1:<port> without login, and one firm per
// file of <files-folder> named "<tax number>_<kind>_<type>.pdf".
// Usage: mailsender_bench <program-folder> <files-folder> <port>
#include "mail/DataModuleStores.h"
#include "mail/EMailSenderModel.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdio>

using namespace telvaran;

// Builds the sender's input from scratch and times a single Send call. The account record is
// written first and its store closed; then each PDF yields a firm record and a row in the file
// list. The model works from the stores, the shared key and that list, so all of them are filled
// before BuildMessageList runs.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <program-folder> <files-folder> <port>\n", argv[0]);
        return 2;
    }
    const QString appDir = QString::fromLocal8Bit(argv[1]);
    const QDir filesDir(QString::fromLocal8Bit(argv[2]));
    const QString key = QStringLiteral("bench");
    TDataModuleStores stores(appDir);

    stores.ClientDataSetEMailsOpen(key);
    TClientDataSet& mails = stores.ClientDataSetEMails;
    mails.Append();
    // This name is how Send picks the account further down; the two texts must stay equal.
    mails.SetValue(QStringLiteral("HesapAdi"), QStringLiteral("Bench"));
    mails.SetValue(QStringLiteral("VarSayilan"), true);
    mails.SetValue(QStringLiteral("AdSoyAd"), QStringLiteral("Ayşe YILMAZ"));
    mails.SetValue(QStringLiteral("Kurulus"), QStringLiteral("Işık Müşavirlik"));
    mails.SetValue(QStringLiteral("EPostaAdr"), QStringLiteral("ofis@example.test"));
    mails.SetValue(QStringLiteral("SMTPSunucu"), QStringLiteral("127.0.0.1"));
    // A port argument that is not a number becomes 0 here, without a message.
    mails.SetValue(QStringLiteral("SMTPKanali"), QString::fromLocal8Bit(argv[3]).toInt());
    mails.SetValue(QStringLiteral("BaglantiTuru"), 0);
    mails.Post();
    stores.ClientDataSetEMailsClose();

    stores.ClientDataSetFirmsOpen(key);
    TSenderFileList files;
    // Sorting by name gives the rows the same order on repeated runs over the same folder.
    for (const QString& name : filesDir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
        // Dropping the four characters of ".pdf" and splitting "1234567890_KDV_BYN.pdf" leaves
        // "1234567890", "KDV" and "BYN". A missing part reads as an empty string through value().
        const QStringList parts = name.chopped(4).split(u'_');
        const QString vergiNo = parts.value(0);
        TClientDataSet& firms = stores.ClientDataSetFirms;
        firms.Append();
        firms.SetValue(QStringLiteral("VergiNo"), vergiNo);
        firms.SetValue(QStringLiteral("Unvan"), QString(QStringLiteral("Mükellef ") + vergiNo));
        firms.SetValue(QStringLiteral("EPosta1"), QString(QStringLiteral("m") + vergiNo + QStringLiteral("@example.test")));
        firms.Post();
        files.Rows.append(TSenderFile{true, parts.value(1), vergiNo, QStringLiteral("Mükellef ") + vergiNo,
                           QStringLiteral("Ocak 2024"), {}, parts.value(2), filesDir.filePath(name)});
    }

    // The list is passed by address, so it has to stay alive as long as the model uses it.
    TEMailSenderModel model(stores, key, &files);
    model.BuildMessageList();
    model.Subject = QStringLiteral("Ocak 2024 beyannameleriniz");
    // The clock starts after the message list is built, so the printed seconds cover sending
    // alone.
    const auto start = std::chrono::steady_clock::now();
    const bool sent = model.Send(QStringLiteral("Bench"));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("seconds=%.3f messages=%lld ok=%d\n", took.count(), static_cast<long long>(model.Messages().size()),
                sent ? 1 : 0);
    return sent ? 0 : 1;
}
