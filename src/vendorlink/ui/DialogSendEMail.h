#pragma once

#include "framework/ui/DialogBar.h"
#include "vendorlink/SupportMail.h"

#include <QPointer>
#include <map>

class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace telvaran {

class TThread1;

// The e-mail window: the sender's name and contacts, subject, description and attachments; F9
// checks, fills the template and sends on TThread1 while the window shows a marquee. Opened
// modally, it fills itself once when first shown. Files dropped on it are appended to the
// attachments. While the look-ups run the window cannot be closed; closing it while it sends
// stops the send.
class TDialogSendEMail : public TDialogTopBottomOkCancel {
    Q_OBJECT

public:
    explicit TDialogSendEMail(QWidget* Owner = nullptr) : TDialogSendEMail(false, Owner) {}
    ~TDialogSendEMail() override;

    TSendEMail& Mail() { return fMail; }
    // The control of a one-line field; null for the description and for fields the window lacks.
    QLineEdit* Field(TMailField Field) const;
    QPlainTextEdit* DescriptionEdit() const { return cxMemoAciklama; }
    QListWidget* AttachmentList() const { return cxListBoxEkler; }
    QProgressBar* ProgressBar() const { return cxProgressBar; }
    QString ProgressText() const;
    // The opening look-ups run; the window waits for them.
    bool Waiting() const { return fWaiting; }
    // The opening look-ups are done and the fields show what they found.
    bool Activated() const { return fActivated; }
    bool Sending() const { return !fThread.isNull(); }
    // The last send ended (either way) and whether it succeeded.
    bool SendFinished() const { return fSendFinished; }
    bool SendSucceeded() const { return fSendSucceeded; }

    // Appends the local files among the paths (folders are left out).
    void DropFiles(const QStringList& Paths);
    // Copies the model into the controls, with the read-only marks.
    void ShowMail();

public slots:
    void accept() override; // F9: send; the window stays open
    void reject() override;

protected:
    TDialogSendEMail(bool Support, QWidget* Owner);

    // The groups' column; the support window adds its group here.
    QVBoxLayout* GroupsLayout() const { return fGroups; }
    // A one-line field with its label and hint in the form.
    QLineEdit* AddField(QFormLayout* Form, const char16_t* Label, TMailField Field, const char16_t* Hint);
    void AddGroup(QGroupBox* Group, int Position);

    // What the opening fills the empty fields from; the general window looks nothing up.
    virtual TSupportLookups Lookups() const { return {}; }
    virtual QString SupportAddress() const { return {}; }

    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Activate();
    void Send();
    void OnSent(bool Ok, const QString& Error);
    void ReadControls();
    void SetProgress(const QString& Text, bool Marquee);
    void ShowGroups(bool On);
    void RemoveAttachment();
    void StopSending();

    TSendEMail fMail;
    std::map<TMailField, QLineEdit*> fEdits;
    std::map<QObject*, QString> fHints;
    QVBoxLayout* fGroups = nullptr;
    QList<QGroupBox*> fGroupBoxes;
    QGroupBox* fProgressGroup = nullptr;
    QPlainTextEdit* cxMemoAciklama = nullptr;
    QListWidget* cxListBoxEkler = nullptr;
    QPushButton* ButtonRemove = nullptr;
    QProgressBar* cxProgressBar = nullptr;
    QLabel* cxLabelProgress = nullptr;
    QPointer<TThread1> fThread;
    QSize fSizeBeforeSending;
    bool fShown = false;
    bool fActivated = false;
    bool fWaiting = false;
    bool fClosing = false;
    bool fSendFinished = false;
    bool fSendSucceeded = false;
};

// The support window: adds the customer number, terminal number, remote-assistance id, reseller and
// recipient, fills the empty fields from the look-ups when it opens and puts the customer number
// before the subject.
class TDialogTelvaranSendEMail : public TDialogSendEMail {
    Q_OBJECT

public:
    TDialogTelvaranSendEMail(TSupportLookups Lookups, QString SupportAddress, QWidget* Owner = nullptr);

protected:
    TSupportLookups Lookups() const override { return fLookups; }
    QString SupportAddress() const override { return fSupportAddress; }

private:
    TSupportLookups fLookups;
    QString fSupportAddress;
};

} // namespace telvaran
