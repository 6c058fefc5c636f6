/*
 * Runs the e-mail window from opening to the end of a send, with fMail as the model behind the
 * controls. The first show posts Activate, which fills fMail from the look-ups and copies it into
 * the fields. Pressing F9 leads to Send, which reads the fields back, checks them, builds the
 * message and starts a TThread1. The result returns to OnSent, which either leaves only closing to
 * do or brings the form back for another try. The flags fWaiting, fClosing and fSendFinished
 * decide which of these steps may still act.
 */
#include "vendorlink/ui/DialogSendEMail.h"

#include "core/CoreTexts.h"
#include "framework/FrameworkTexts.h"
#include "framework/InstallSettings.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/ui/CloseBox.h"
#include "framework/ui/RichHint.h"
#include "platform/InstallConfig.h"
#include "vendorlink/SupportMailSend.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace telvaran {

namespace vt = vendorlink_texts;
using namespace Qt::StringLiterals;

namespace {

// A folder counts as a local file URL here, so dragging one is accepted and DropFiles sorts it out
// later. Null data or data without URLs gives an empty list, which the drag handlers take as a
// refusal.
QStringList localFiles(const QMimeData* Data) {
    QStringList files;
    if (Data && Data->hasUrls())
        for (const QUrl& url : Data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

QGroupBox* group(const char16_t* Title, const QString& Name) {
    auto* box = new QGroupBox(text(Title));
    box->setObjectName(Name);
    return box;
}

} // namespace

// Lookups() and SupportAddress() are not asked here: during a base constructor a virtual call
// would reach the base versions, which return empty values. Activate asks for them once the window
// is shown.
TDialogSendEMail::TDialogSendEMail(bool Support, QWidget* Owner)
    : TDialogTopBottomOkCancel(Owner), fMail(Support) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(Support ? u"TDialogTelvaranSendEMail"_s : u"TDialogSendEMail"_s);
    setWindowTitle(text(vt::SupportMailCaption));
    SetHeading(text(vt::SupportMailCaption), text(vt::SupportMailText));
    setAcceptDrops(true);

    fGroups = new QVBoxLayout(ClientArea());
    fGroups->setContentsMargins(0, 0, 0, 0);

    auto* name = group(vt::SupportMailGroupCompany, u"cxGroupBoxUnvan"_s);
    auto* nameForm = new QFormLayout(name);
    AddField(nameForm, vt::SupportMailLabelCompany, TMailField::Company, vt::SupportMailHintCompany);
    AddGroup(name, -1);

    auto* contact = group(vt::SupportMailGroupContact, u"cxGroupBoxIletisim"_s);
    auto* contactForm = new QFormLayout(contact);
    AddField(contactForm, vt::SupportMailLabelPhone1, TMailField::Phone1, vt::SupportMailHintPhone);
    AddField(contactForm, vt::SupportMailLabelPhone2, TMailField::Phone2, vt::SupportMailHintPhone);
    AddField(contactForm, vt::SupportMailLabelGSM1, TMailField::GSM1, vt::SupportMailHintGSM);
    AddField(contactForm, vt::SupportMailLabelGSM2, TMailField::GSM2, vt::SupportMailHintGSM);
    AddField(contactForm, vt::SupportMailLabelEMail1, TMailField::EMail1, vt::SupportMailHintEMail);
    AddField(contactForm, vt::SupportMailLabelEMail2, TMailField::EMail2, vt::SupportMailHintEMail);
    AddGroup(contact, -1);

    auto* message = group(vt::SupportMailGroupMessage, u"cxGroupBoxIleti"_s);
    auto* messageForm = new QFormLayout(message);
    AddField(messageForm, vt::SupportMailLabelSubject, TMailField::Subject, vt::SupportMailHintSubject);
    cxMemoAciklama = new QPlainTextEdit;
    cxMemoAciklama->setObjectName(u"cxMemoAciklama"_s);
    cxMemoAciklama->setTabChangesFocus(true);
    auto* descriptionLabel = new QLabel(text(vt::SupportMailLabelDescription));
    descriptionLabel->setBuddy(cxMemoAciklama);
    messageForm->addRow(descriptionLabel, cxMemoAciklama);
    fHints[cxMemoAciklama] = text(vt::SupportMailHintDescription);
    cxMemoAciklama->installEventFilter(this);

    cxListBoxEkler = new QListWidget;
    cxListBoxEkler->setObjectName(u"cxListBoxEkler"_s);
    cxListBoxEkler->setMaximumHeight(80);
    fHints[cxListBoxEkler] = text(vt::SupportMailHintAttachments);
    cxListBoxEkler->installEventFilter(this);
    ButtonRemove = new QPushButton(framework_texts::ButtonRemove());
    ButtonRemove->setObjectName(u"ButtonRemove"_s);
    ButtonRemove->setToolTip(text(vt::SupportMailRemoveHint));
    ButtonRemove->setAutoDefault(false);
    connect(ButtonRemove, &QPushButton::clicked, this, &TDialogSendEMail::RemoveAttachment);
    auto* attachments = new QHBoxLayout;
    attachments->addWidget(cxListBoxEkler, 1);
    auto* removeColumn = new QVBoxLayout;
    removeColumn->addWidget(ButtonRemove);
    removeColumn->addStretch();
    attachments->addLayout(removeColumn);
    auto* attachmentsLabel = new QLabel(text(vt::SupportMailLabelAttachments));
    attachmentsLabel->setBuddy(cxListBoxEkler);
    messageForm->addRow(attachmentsLabel, attachments);
    AddGroup(message, -1);

    fProgressGroup = new QGroupBox;
    fProgressGroup->setObjectName(u"cxGroupBoxProgress"_s);
    auto* progress = new QVBoxLayout(fProgressGroup);
    cxLabelProgress = new QLabel;
    cxLabelProgress->setObjectName(u"cxLabelProgress"_s);
    cxLabelProgress->setWordWrap(true);
    cxProgressBar = new QProgressBar;
    cxProgressBar->setObjectName(u"cxProgressBar"_s);
    cxProgressBar->setTextVisible(false);
    progress->addWidget(cxLabelProgress);
    progress->addWidget(cxProgressBar);
    // Added to the column directly and not through AddGroup, because ShowGroups hides what is in
    // fGroupBoxes and the progress box has to stay visible then.
    fGroups->addWidget(fProgressGroup);
    fProgressGroup->hide();

    OkButton()->setObjectName(u"ButtonOk"_s);
    OkButton()->setText(framework_texts::ButtonSendF9());
    CancelButton()->setObjectName(u"ButtonCancel"_s);
    resize(560, 640);
}

TDialogSendEMail::~TDialogSendEMail() {
    StopSending();
}

// The entry in fEdits is what brings a field into ShowMail and ReadControls, so a subclass needs
// no further code for its own fields. The object name ends in the enum's number: value 3 gives
// cxTextEdit3, and reordering TMailField renames the controls.
QLineEdit* TDialogSendEMail::AddField(QFormLayout* Form, const char16_t* Label, TMailField Field,
                                      const char16_t* Hint) {
    auto* edit = new QLineEdit;
    edit->setObjectName(u"cxTextEdit%1"_s.arg(static_cast<int>(Field)));
    auto* label = new QLabel(text(Label));
    label->setBuddy(edit);
    Form->addRow(label, edit);
    fEdits[Field] = edit;
    if (Hint)
        fHints[edit] = text(Hint);
    edit->installEventFilter(this);
    return edit;
}

// Position counts from the top of the column and -1 appends. The progress box is already in place
// after the base constructor, so a subclass passing -1 would put its group below it.
void TDialogSendEMail::AddGroup(QGroupBox* Group, int Position) {
    fGroups->insertWidget(Position, Group);
    fGroupBoxes << Group;
}

QLineEdit* TDialogSendEMail::Field(TMailField Field) const {
    const auto found = fEdits.find(Field);
    return found == fEdits.end() ? nullptr : found->second;
}

QString TDialogSendEMail::ProgressText() const {
    return cxLabelProgress->text();
}

// The description is not in fEdits and is copied by itself. The list is cleared first, so a
// repeated call does not double the attachments.
void TDialogSendEMail::ShowMail() {
    for (const auto& [field, edit] : fEdits) {
        edit->setText(fMail.Value(field));
        edit->setReadOnly(fMail.ReadOnly(field));
    }
    cxMemoAciklama->setPlainText(fMail.Value(TMailField::Description));
    cxListBoxEkler->clear();
    cxListBoxEkler->addItems(fMail.Attachments());
}

// Attachments are not read back, since DropFiles and RemoveAttachment change fMail and the list
// together.
void TDialogSendEMail::ReadControls() {
    for (const auto& [field, edit] : fEdits)
        fMail.SetValue(field, edit->text());
    fMail.SetValue(TMailField::Description, cxMemoAciklama->toPlainText());
}

// The same files go to fMail and to the list in the same order, because RemoveAttachment uses one
// row number for both. isFile() also drops paths that do not exist.
void TDialogSendEMail::DropFiles(const QStringList& Paths) {
    QStringList files;
    for (const QString& path : Paths)
        if (QFileInfo(path).isFile())
            files << path;
    fMail.AddAttachments(files);
    cxListBoxEkler->addItems(files);
}

void TDialogSendEMail::RemoveAttachment() {
    const int row = cxListBoxEkler->currentRow();
    if (row < 0)
        return;
    fMail.RemoveAttachment(row);
    // takeItem() gives the item to the caller, so it must be deleted here.
    delete cxListBoxEkler->takeItem(row);
}

void TDialogSendEMail::SetProgress(const QString& Text, bool Marquee) {
    cxLabelProgress->setText(Text);
    // A range of 0 to 0 makes QProgressBar show a busy marquee; 0 to 1 with value 0 is an empty
    // bar at rest.
    cxProgressBar->setRange(0, Marquee ? 0 : 1);
    cxProgressBar->setValue(0);
}

void TDialogSendEMail::ShowGroups(bool On) {
    for (QGroupBox* box : fGroupBoxes)
        box->setVisible(On);
}

void TDialogSendEMail::showEvent(QShowEvent* Event) {
    TDialogTopBottomOkCancel::showEvent(Event);
    if (fShown)
        return;
    fShown = true;
    // Activate runs from the event loop, after this show event has been handled, and is dropped if
    // the window is destroyed first.
    QTimer::singleShot(0, this, [this] { Activate(); });
}

// fWaiting is set first, because events run during the look-ups and accept, reject and closeEvent
// do nothing as long as it is set. ReadControls lets fMail start from what the fields hold, so a
// caller that changed Mail() beforehand has to call ShowMail() too, or the fields' older text is
// handed over.
void TDialogSendEMail::Activate() {
    fWaiting = true;
    ShowGroups(false);
    SetProgress(text(vt::SupportMailReading), true);
    fProgressGroup->show();
    SetCloseBoxEnabled(this, false);
    OkButton()->setEnabled(false);
    CancelButton()->setEnabled(false);
    ReadControls();

    // The database look-ups run on workers; events keep flowing meanwhile.
    fMail.Activate(Lookups(), SupportAddress());

    fWaiting = false;
    fActivated = true;
    ShowMail();
    fProgressGroup->hide();
    ShowGroups(true);
    SetCloseBoxEnabled(this, true);
    OkButton()->setEnabled(true);
    CancelButton()->setEnabled(true);
    cxMemoAciklama->setFocus();
}

// Sending() stays true until the thread object is deleted, so a second F9 before that starts no
// second thread.
void TDialogSendEMail::accept() {
    if (fWaiting || Sending())
        return;
    Send();
}

void TDialogSendEMail::Send() {
    ReadControls();
    const auto plan = fMail.CheckBeforeSending(SupportTemplatePath());
    if (!plan)
        return;
    const InstallConfig config = CurrentInstallConfig();
    const SmtpAccount account = SupportMailAccount(config.SupportMail);
    const TMailMessage message =
        BuildSupportMessage(fMail, *plan, config.SupportMail, QDateTime::currentDateTime());
    // Like an empty plan above, a setup problem returns before the window changes, which leaves
    // the form ready for another F9.
    const QString problem = SupportMailSetupProblem(account, message);
    if (!problem.isEmpty()) {
        ShowError(text(vt::SupportMailFailed), problem);
        return;
    }

    HideHint();
    // adjustSize() below shrinks the window around the progress box; OnSent needs the old size
    // when a failure brings the form back.
    fSizeBeforeSending = size();
    ShowGroups(false);
    SetProgress(text(vt::SupportMailSending), true);
    fProgressGroup->show();
    adjustSize();
    OkButton()->hide();
    QPushButton* close = CancelButton();
    close->setText(framework_texts::ButtonCloseF10());
    QFont bold = close->font();
    bold.setBold(true);
    close->setFont(bold);
    close->setDefault(true);
    close->setFocus();

    // Both are cleared before the thread starts, since OnSent ignores results while fSendFinished
    // is set and would drop that of a second attempt.
    fSendFinished = false;
    fSendSucceeded = false;
    auto* thread = new TThread1(account, message); // frees itself when it has ended
    fThread = thread;
    connect(thread, &TThread1::Sent, this, &TDialogSendEMail::OnSent);
    // A send that ended without a word (it failed inside) must not leave the marquee running.
    connect(thread, &QThread::finished, this, [this] {
        // A Sent emitted by the thread arrives before finished and has set fSendFinished by then,
        // so this acts only on an end without a result.
        if (!fSendFinished && !fClosing)
            OnSent(false, text(core_texts::UnknownFailure));
    });
    thread->start();
}

// The first result counts; later ones, and those after closing has begun, are dropped. On success
// the groups and the send button stay hidden; on failure the progress box keeps showing the error
// below the form.
void TDialogSendEMail::OnSent(bool Ok, const QString& Error) {
    if (fClosing || fSendFinished)
        return;
    fSendFinished = true;
    fSendSucceeded = Ok;
    // Leaving the 0 to 0 range stops the marquee: the bar ends full (1 of 1) on success and empty
    // (0 of 1) on failure.
    cxProgressBar->setRange(0, 1);
    cxProgressBar->setValue(Ok ? 1 : 0);
    if (Ok) {
        cxLabelProgress->setText(text(core_texts::JobDone));
    } else {
        cxLabelProgress->setText(Error);
        // What was typed stays: the user may correct the settings' problem and send again.
        ShowGroups(true);
        OkButton()->show();
        resize(fSizeBeforeSending);
        ShowError(text(vt::SupportMailFailed), Error);
    }
    CancelButton()->setFocus();
}

void TDialogSendEMail::StopSending() {
    if (fThread)
        fThread->Cancel();
}

void TDialogSendEMail::reject() {
    if (fWaiting)
        return;
    // Set before the thread is cancelled, so that OnSent ignores a result still on its way and
    // opens no error box over a closing window.
    fClosing = true;
    HideHint();
    CancelButton()->setEnabled(false);
    StopSending();
    setAcceptDrops(false);
    TDialogTopBottomOkCancel::reject();
}

void TDialogSendEMail::closeEvent(QCloseEvent* Event) {
    if (fWaiting) {
        Event->ignore();
        return;
    }
    fClosing = true;
    HideHint();
    StopSending();
    setAcceptDrops(false);
    TDialogTopBottomOkCancel::closeEvent(Event);
}

void TDialogSendEMail::dragEnterEvent(QDragEnterEvent* Event) {
    if (!localFiles(Event->mimeData()).isEmpty())
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TDialogSendEMail::dragMoveEvent(QDragMoveEvent* Event) {
    if (!localFiles(Event->mimeData()).isEmpty())
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TDialogSendEMail::dropEvent(QDropEvent* Event) {
    const QStringList files = localFiles(Event->mimeData());
    if (files.isEmpty()) {
        Event->ignore();
        return;
    }
    DropFiles(files);
    Event->acceptProposedAction();
}

// Hints are found by object pointer, and a field added without one has no entry. Typing hides the
// hint until the control gets the focus again. The event goes on to the base class and is not
// consumed here.
bool TDialogSendEMail::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
    case QEvent::FocusIn:
        if (const auto hint = fHints.find(Watched); hint != fHints.end())
            ShowHint(qobject_cast<QWidget*>(Watched), hint->second);
        break;
    case QEvent::FocusOut:
    case QEvent::KeyPress:
        HideHint();
        break;
    default:
        break;
    }
    return TDialogTopBottomOkCancel::eventFilter(Watched, Event);
}

// The base constructor has already built the column, so position 0 puts the customer group above
// the company group. The look-ups and the address are only stored until Activate asks for them
// through the virtual getters.
TDialogTelvaranSendEMail::TDialogTelvaranSendEMail(TSupportLookups Lookups, QString SupportAddress,
                                                   QWidget* Owner)
    : TDialogSendEMail(true, Owner), fLookups(std::move(Lookups)),
      fSupportAddress(std::move(SupportAddress)) {
    auto* customer = new QGroupBox(text(vt::SupportMailGroupCustomer));
    customer->setObjectName(u"cxGroupBoxLisans"_s);
    auto* form = new QFormLayout(customer);
    AddField(form, vt::SupportMailLabelLicenseNo, TMailField::LicenseNo, nullptr);
    AddField(form, vt::SupportMailLabelTerminalNo, TMailField::TerminalNo, nullptr);
    AddField(form, vt::SupportMailLabelTeamViewerId, TMailField::TeamViewerId, nullptr);
    AddField(form, vt::SupportMailLabelReSeller, TMailField::ReSeller, nullptr);
    AddField(form, vt::SupportMailLabelRecipient, TMailField::Recipient, nullptr);
    AddGroup(customer, 0);
}

} // namespace telvaran
