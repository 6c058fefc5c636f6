#pragma once

// The stores of a folder of their own, with the provider hosts of the installation set and every
// message dialog recorded and answered as the test says.
#include "StoreFixture.h"
#include "framework/Presenter.h"
#include "support/TempDir.h"
#include "support/qt/InstallConfigGuard.h"
#include "support/qt/TestPresenter.h"

#include <QString>
#include <vector>

namespace telvaran::test {

struct ShownDialog {
    TImageKind Image;
    QString Title;
    int CountDown;
};

class RecordingPresenter : public QuietPresenter {
public:
    std::vector<ShownDialog> Shown;
    TTaskButton Answer = TTaskButton::tbNone; // none: the default button

    TTaskButton RunTaskDialog(const TTaskDialogEx& Settings, QWidget*) override {
        Shown.push_back({Settings.ImageKind(), Settings.Title(), Settings.CountDown()});
        return Answer == TTaskButton::tbNone ? Settings.DefaultButton() : Answer;
    }
    QStringList Titles() const {
        QStringList titles;
        for (const ShownDialog& dialog : Shown)
            titles << dialog.Title;
        return titles;
    }
};

inline const char* kHotMailHost = "smtp-mail.example.net";
inline const char* kOffice365Host = "smtp.office.example.com";
inline const char* kGMailHost = "smtp.gmail.example.com";
inline const char* kYahooHost = "smtp.mail.yahoo.example.com";

class DialogFixture : public StoreFixture {
protected:
    DialogFixture() {
        InstallConfig config = CurrentInstallConfig();
        config.MailProviders = {kHotMailHost, kOffice365Host, kGMailHost, kYahooHost};
        UseInstallConfig(config);
    }

    // Adds a complete account as the store would hold it after an earlier save.
    void addAccount(const QString& name, bool isDefault = false, int type = 4,
                    const QString& host = QStringLiteral("smtp.example")) {
        TClientDataSet& mails = fStores.ClientDataSetEMails;
        mails.Append();
        mails.SetValue(QStringLiteral("HesapAdi"), name);
        mails.SetValue(QStringLiteral("VarSayilan"), isDefault);
        mails.SetValue(QStringLiteral("HesapTuru"), type);
        for (const char* field : {"AdSoyAd", "Kurulus", "EPostaAdr", "YanitAdr", "Kullanici", "Parola"})
            mails.SetValue(QString::fromLatin1(field), QString(name + QStringLiteral("-x")));
        mails.SetValue(QStringLiteral("SMTPSunucu"), host);
        mails.Post();
    }

    // The values of one field over the records, in store order.
    QStringList column(const TClientDataSet& set, const char* field) const {
        QStringList values;
        for (int i = 0; i < set.RecordCount(); ++i)
            values << set.ValueAt(i, QString::fromLatin1(field)).toString();
        return values;
    }

    EnvGuard fDialogs{"TELVARAN_DIALOGS", nullptr};
    InstallConfigGuard fConfig;
    RecordingPresenter fPresenter;
};

} // namespace telvaran::test
