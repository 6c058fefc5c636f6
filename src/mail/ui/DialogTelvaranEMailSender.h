#pragma once

// The bulk sender's window: one message at a time with its account, subject, recipient, files and
// a preview of the body; "F9: Gönder" sends them all. The data and the sending are the logic's
// (TEMailSenderModel); this shows it and passes the user's changes on.
#include "framework/ui/DialogBar.h"
#include "mail/EMailSenderModel.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QTextBrowser;
class QToolButton;

namespace telvaran {

class TDialogTelvaranEMailSender : public TDialogTopBottomOkCancel {
    Q_OBJECT

public:
    TDialogTelvaranEMailSender(TDataModuleStores& stores, const QString& storeKey, TSenderFileList* files,
                               QWidget* owner = nullptr);
    ~TDialogTelvaranEMailSender() override;

    TEMailSenderModel& Model() { return fModel; }

    QComboBox* cxLookUpComboBoxHesapAdi = nullptr;
    QToolButton* cxButtonEMailManager = nullptr;
    QLineEdit* cxTextEditSubject = nullptr;
    QLineEdit* cxDBTextEditUnvan = nullptr;
    QComboBox* cxComboBoxEPosta = nullptr;
    QListWidget* cxListBoxEkler = nullptr;
    QTextBrowser* Preview = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* NavigatorLabel = nullptr;
    QAction* ListBoxReMove = nullptr;
    QAction* NavigateFirst = nullptr;
    QAction* NavigatePrior = nullptr;
    QAction* NavigateNext = nullptr;
    QAction* NavigateLast = nullptr;

public slots:
    void accept() override; // F9: Gönder
    void reject() override; // F10: Kapat, refused while sending

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showModel();
    void showSending();
    void updateActions();
    void openEMailManager();

    TEMailSenderModel fModel;
    bool fActivated = false;
    bool fShowing = false; // the window is putting the logic's values into its controls
};

} // namespace telvaran
