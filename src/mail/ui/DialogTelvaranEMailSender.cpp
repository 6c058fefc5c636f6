/*
 * Shows the sending model's current message and passes the user's edits, navigation, file drops
 * and the send command to it. Data flows in a circle: controls call the model, its Changed signal
 * runs showModel, and SendingChanged runs showSending. While showModel refills the controls,
 * fShowing keeps their own signals from being taken for user input. The message list is built only
 * after the window has first been shown, and closing is refused during a run.
 */
#include "mail/ui/DialogTelvaranEMailSender.h"

#include "framework/FrameworkTexts.h"
#include "framework/StringConversions.h"
#include "framework/ui/CloseBox.h"
#include "framework/ui/RichHint.h"
#include "mail/MailTexts.h"
#include "mail/ui/MailDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace telvaran {

namespace {

// The button takes its text, tool tip and enabled state from the action, so updateActions only has
// to switch the action.
QToolButton* navigatorButton(QWidget* parent, QAction* action) {
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    return button;
}

// The hint each control shows while it has the focus.
const char16_t* hintOf(const TDialogTelvaranEMailSender& window, const QObject* control) {
    using namespace mail_texts;
    // Controls are recognised by pointer, so a new control needs an entry here as well as the
    // event filter set in buildControls.
    if (control == window.cxLookUpComboBoxHesapAdi)
        return HintSenderAccount;
    if (control == window.cxTextEditSubject)
        return HintSubject;
    if (control == window.cxDBTextEditUnvan)
        return HintRecipientTitle;
    if (control == window.cxComboBoxEPosta)
        return HintRecipientAddress;
    if (control == window.cxListBoxEkler)
        return HintAttachments;
    // Null tells eventFilter to show nothing.
    return nullptr;
}

} // namespace

TDialogTelvaranEMailSender::TDialogTelvaranEMailSender(TDataModuleStores& stores, const QString& storeKey,
                                                       TSenderFileList* files, QWidget* owner)
    : TDialogTopBottomOkCancel(owner), fModel(stores, storeKey, files) {
    // The caller's runModal holds the dialog in a unique_ptr and reads it after closing; deletion
    // on close would free it twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("TDialogTelvaranEMailSender"));
    setWindowTitle(text(mail_texts::SenderCaption));
    SetHeading(text(mail_texts::SenderCaption), text(mail_texts::SenderInformation));
    setAcceptDrops(true);
    // Must come before the connections below, because their slots use the control pointers without
    // checking them.
    buildControls();
    connect(&fModel, &TEMailSenderModel::Changed, this, &TDialogTelvaranEMailSender::showModel);
    connect(&fModel, &TEMailSenderModel::SendingChanged, this, &TDialogTelvaranEMailSender::showSending);
    connect(&fModel, &TEMailSenderModel::Progress, this,
            [this](const QString& progress) { ProgressBar->setFormat(progress); });
    resize(760, 620);
}

TDialogTelvaranEMailSender::~TDialogTelvaranEMailSender() {
    // Takes down a hint that is still showing if the window goes without a last focus-out, key or
    // mouse event.
    HideHint();
}

void TDialogTelvaranEMailSender::buildControls() {
    using namespace mail_texts;
    auto* layout = new QVBoxLayout(ClientArea());
    auto* form = new QFormLayout;
    layout->addLayout(form);

    auto* accountRow = new QHBoxLayout;
    cxLookUpComboBoxHesapAdi = new QComboBox(this);
    cxLookUpComboBoxHesapAdi->setObjectName(QStringLiteral("cxLookUpComboBoxHesapAdi"));
    cxButtonEMailManager = new QToolButton(this);
    cxButtonEMailManager->setObjectName(QStringLiteral("cxButtonEMailManager"));
    cxButtonEMailManager->setText(QStringLiteral("..."));
    cxButtonEMailManager->setToolTip(text(HintEMailManager));
    accountRow->addWidget(cxLookUpComboBoxHesapAdi, 1);
    accountRow->addWidget(cxButtonEMailManager);
    form->addRow(text(LabelSenderAccount), accountRow);

    cxTextEditSubject = new QLineEdit(this);
    cxTextEditSubject->setObjectName(QStringLiteral("cxTextEditSubject"));
    form->addRow(text(LabelSubject), cxTextEditSubject);
    cxDBTextEditUnvan = new QLineEdit(this);
    cxDBTextEditUnvan->setObjectName(QStringLiteral("cxDBTextEditUnvan"));
    cxDBTextEditUnvan->setMaxLength(200);
    form->addRow(text(LabelRecipientTitle), cxDBTextEditUnvan);
    cxComboBoxEPosta = new QComboBox(this);
    cxComboBoxEPosta->setObjectName(QStringLiteral("cxComboBoxEPosta"));
    cxComboBoxEPosta->setEditable(true);
    // lineEdit() is null until the box is editable, so this line depends on the one above it.
    cxComboBoxEPosta->lineEdit()->setMaxLength(100);
    form->addRow(text(LabelRecipientAddress), cxComboBoxEPosta);

    cxListBoxEkler = new QListWidget(this);
    cxListBoxEkler->setObjectName(QStringLiteral("cxListBoxEkler"));
    cxListBoxEkler->setMaximumHeight(90);
    // Makes the list's context menu out of the actions added to it, which is how ListBoxReMove
    // reaches the user.
    cxListBoxEkler->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListBoxReMove = new QAction(framework_texts::ButtonRemove(), this);
    ListBoxReMove->setObjectName(QStringLiteral("ListBoxReMove"));
    ListBoxReMove->setToolTip(text(HintRemove));
    cxListBoxEkler->addAction(ListBoxReMove);
    form->addRow(text(LabelAttachments), cxListBoxEkler);

    Preview = new QTextBrowser(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    // Keeps a click on a link in the body from replacing the previewed message with the link's
    // target.
    Preview->setOpenLinks(false);
    layout->addWidget(Preview, 1);

    auto* navigator = new QHBoxLayout;
    auto makeAction = [this](const char* name, const char* caption, const char16_t* hint) {
        auto* action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(text(hint));
        return action;
    };
    // The hints need their namespace written out: inside this class the plain names mean the
    // QAction members.
    NavigateFirst = makeAction("NavigateFirst", "|<", mail_texts::NavigateFirst);
    NavigatePrior = makeAction("NavigatePrior", "<", mail_texts::NavigatePrior);
    NavigateNext = makeAction("NavigateNext", ">", mail_texts::NavigateNext);
    NavigateLast = makeAction("NavigateLast", ">|", mail_texts::NavigateLast);
    NavigatorLabel = new QLabel(QStringLiteral("0 / 0"), this);
    NavigatorLabel->setObjectName(QStringLiteral("NavigatorLabel"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // Equal limits turn the bar into a busy indicator without a percentage; the model's progress
    // text is set as its format instead.
    ProgressBar->setRange(0, 0);
    ProgressBar->setTextVisible(true);
    ProgressBar->setVisible(false);
    navigator->addWidget(navigatorButton(this, NavigateFirst));
    navigator->addWidget(navigatorButton(this, NavigatePrior));
    navigator->addWidget(NavigatorLabel);
    navigator->addWidget(navigatorButton(this, NavigateNext));
    navigator->addWidget(navigatorButton(this, NavigateLast));
    navigator->addWidget(ProgressBar, 1);
    navigator->addStretch();
    layout->addLayout(navigator);

    OkButton()->setText(framework_texts::ButtonSendF9());
    CancelButton()->setText(framework_texts::ButtonCloseF10());

    connect(cxLookUpComboBoxHesapAdi, &QComboBox::textActivated, this, [this](const QString& name) {
        if (!fShowing)
            fModel.SelectAccount(name);
    });
    connect(cxButtonEMailManager, &QToolButton::clicked, this, &TDialogTelvaranEMailSender::openEMailManager);
    // The subject does not belong to the current message: showModel never rewrites this box, so
    // moving between messages leaves the text alone. CanSend is asked again after each change.
    connect(cxTextEditSubject, &QLineEdit::textChanged, this, [this](const QString& subject) {
        fModel.Subject = subject;
        updateActions();
    });
    // textEdited fires for typing but not for setText, so showModel's own writes do not come back
    // and no fShowing check is needed.
    connect(cxDBTextEditUnvan, &QLineEdit::textEdited, this, [this](const QString& unvan) { fModel.SetUnvan(unvan); });
    // Unlike textEdited, this signal also fires when the program changes the text. Without the
    // fShowing check, the clear() in showModel would send an empty address to the model.
    connect(cxComboBoxEPosta, &QComboBox::editTextChanged, this, [this](const QString& address) {
        if (!fShowing)
            fModel.SetEPosta(address);
    });
    // The remove action depends on there being a current row, so it is re-evaluated whenever that
    // row changes.
    connect(cxListBoxEkler, &QListWidget::currentRowChanged, this, [this] { updateActions(); });
    connect(ListBoxReMove, &QAction::triggered, this, [this] {
        if (const QListWidgetItem* item = cxListBoxEkler->currentItem())
            fModel.RemoveFile(item->text());
    });
    connect(NavigateFirst, &QAction::triggered, &fModel, &TEMailSenderModel::NavigateFirst);
    connect(NavigatePrior, &QAction::triggered, &fModel, &TEMailSenderModel::NavigatePrior);
    connect(NavigateNext, &QAction::triggered, &fModel, &TEMailSenderModel::NavigateNext);
    connect(NavigateLast, &QAction::triggered, &fModel, &TEMailSenderModel::NavigateLast);

    // The casts give the list one element type; the pointers have different classes, from which
    // the loop could not deduce one. These five are the controls that hintOf knows.
    for (QWidget* control : {static_cast<QWidget*>(cxLookUpComboBoxHesapAdi), static_cast<QWidget*>(cxTextEditSubject),
                             static_cast<QWidget*>(cxDBTextEditUnvan), static_cast<QWidget*>(cxComboBoxEPosta),
                             static_cast<QWidget*>(cxListBoxEkler)})
        control->installEventFilter(this);
}

void TDialogTelvaranEMailSender::showEvent(QShowEvent* event) {
    // A window can be shown more than once, for instance after being minimised, but the message
    // list must be built only the first time.
    TDialogTopBottomOkCancel::showEvent(event);
    if (fActivated)
        return;
    fActivated = true;
    // Built once the window is on screen, so the warnings stand in front of it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // As the queued call is tied to this window, Qt drops it if the window is destroyed
            // before it runs.
            fModel.BuildMessageList();
            showModel();
            cxLookUpComboBoxHesapAdi->setFocus();
        },
        Qt::QueuedConnection);
}

void TDialogTelvaranEMailSender::showModel() {
    // Stays set until all controls are refilled, so the combo boxes' signals on the way do not
    // write half-finished values into the model.
    fShowing = true;
    const QStringList accounts = fModel.AccountNames();
    cxLookUpComboBoxHesapAdi->clear();
    cxLookUpComboBoxHesapAdi->addItems(accounts);
    // An account name that is not in the list gives index -1, which leaves the box without a
    // selection.
    cxLookUpComboBoxHesapAdi->setCurrentIndex(static_cast<int>(accounts.indexOf(fModel.AccountName())));

    const TMessageRow* message = fModel.CurrentMessage();
    // setText moves the cursor to the end, so the box is rewritten only when its text differs; a
    // refresh while the user types in the middle then keeps the cursor in place.
    if (cxDBTextEditUnvan->text() != (message ? message->Unvan : QString()))
        cxDBTextEditUnvan->setText(message ? message->Unvan : QString());
    cxComboBoxEPosta->clear();
    cxComboBoxEPosta->addItems(fModel.Addresses());
    // Comes after addItems, because filling an empty box selects its first entry and would show
    // that address instead of the message's own.
    cxComboBoxEPosta->setEditText(message ? message->EPosta : QString());
    // clear() loses the current row, so it is kept by position. With three files and row 1
    // current, removing that file leaves two, and row 1 is now the next file; had row 2 been
    // removed, 2 is not below the count of 2 and nothing is selected.
    const int selected = cxListBoxEkler->currentRow();
    cxListBoxEkler->clear();
    cxListBoxEkler->addItems(fModel.CurrentFiles());
    if (selected >= 0 && selected < cxListBoxEkler->count())
        cxListBoxEkler->setCurrentRow(selected);
    if (message)
        Preview->setHtml(message->Ileti);
    else
        Preview->clear();
    NavigatorLabel->setText(fModel.NavigatorText());
    fShowing = false;
    updateActions();
}

void TDialogTelvaranEMailSender::showSending() {
    const bool sending = fModel.Sending();
    // Outside a run the message controls are usable only if there is a message to edit; the
    // account controls do not depend on that.
    const bool messages = !fModel.Messages().isEmpty();
    cxLookUpComboBoxHesapAdi->setEnabled(!sending);
    cxButtonEMailManager->setEnabled(!sending);
    for (QWidget* control : {static_cast<QWidget*>(cxTextEditSubject), static_cast<QWidget*>(cxDBTextEditUnvan),
                             static_cast<QWidget*>(cxComboBoxEPosta), static_cast<QWidget*>(cxListBoxEkler),
                             static_cast<QWidget*>(Preview)})
        control->setEnabled(!sending && messages);
    NavigatorLabel->setVisible(!sending);
    ProgressBar->setVisible(sending);
    // Goes with reject(), which refuses to close during a run, so the title bar shows the same
    // state.
    SetCloseBoxEnabled(this, !sending);
    updateActions();
}

// Derives the state of the buttons and actions from the model and the file list, without
// remembering anything. It has to run after whatever can change those answers, which is why
// showModel, showSending, the subject box and the file list all end in it.
void TDialogTelvaranEMailSender::updateActions() {
    const bool sending = fModel.Sending();
    OkButton()->setEnabled(fModel.CanSend());
    CancelButton()->setEnabled(!sending);
    ListBoxReMove->setEnabled(!sending && cxListBoxEkler->currentItem() != nullptr);
    NavigateFirst->setEnabled(fModel.CanNavigateBack());
    NavigatePrior->setEnabled(fModel.CanNavigateBack());
    NavigateNext->setEnabled(fModel.CanNavigateForward());
    NavigateLast->setEnabled(fModel.CanNavigateForward());
}

void TDialogTelvaranEMailSender::openEMailManager() {
    // Needed although the button is disabled during a run, because F2 arrives here without passing
    // through the button.
    if (fModel.Sending())
        return;
    HideHint();
    // True makes the manager work on the store this sender already holds open. The call is modal,
    // so AccountsEdited normally runs once the user has finished with the accounts.
    OpenEMailManager(fModel.StoreKey(), true, fModel.Stores());
    fModel.AccountsEdited();
}

void TDialogTelvaranEMailSender::accept() {
    // Checked again because this is a public slot and can be reached without the send button being
    // enabled.
    if (!fModel.CanSend())
        return;
    const QString account = cxLookUpComboBoxHesapAdi->currentText();
    // A failed check leaves the window open. A missing account or subject moves the focus to the
    // control to be filled in; an unknown account leaves the focus where it is.
    switch (fModel.CheckBeforeSending(account)) {
    case TEMailSenderModel::TSendCheck::NoAccount:
        cxLookUpComboBoxHesapAdi->setFocus();
        return;
    case TEMailSenderModel::TSendCheck::NoSubject:
        cxTextEditSubject->setFocus();
        return;
    case TEMailSenderModel::TSendCheck::UnknownAccount:
        return;
    case TEMailSenderModel::TSendCheck::Ok:
        break;
    }
    // The window closes after a run in every case: accepted after success, cancelled after an error.
    if (fModel.Send(account))
        TDialogTopBottomOkCancel::accept();
    else if (fModel.CloseIt())
        TDialogTopBottomOkCancel::reject();
}

void TDialogTelvaranEMailSender::reject() {
    // Escape and the title bar's close box also end up here through QDialog, so this one check
    // covers them along with the close button.
    if (!fModel.Sending())
        TDialogTopBottomOkCancel::reject();
}

void TDialogTelvaranEMailSender::keyPressEvent(QKeyEvent* event) {
    // Only the bare key counts; F2 with Shift, Ctrl or Alt goes on to the base class.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        openEMailManager();
        return;
    }
    TDialogTopBottomOkCancel::keyPressEvent(event);
}

void TDialogTelvaranEMailSender::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt delivers no drop, so files can be dropped only while there is a
    // current message and no run in progress.
    if (!fModel.Sending() && fModel.CurrentMessage() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TDialogTelvaranEMailSender::dropEvent(QDropEvent* event) {
    if (fModel.Sending())
        return;
    QStringList paths;
    // Addresses that are not local files are skipped: one file and one web link dropped together
    // add one path.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    fModel.AddFiles(paths);
    event->acceptProposedAction();
}

bool TDialogTelvaranEMailSender::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        // The cast below is sound because hintOf returns a text only for the five widgets it
        // compares against.
        if (const char16_t* hint = hintOf(*this, watched))
            ShowHint(static_cast<QWidget*>(watched), text(hint));
        break;
    case QEvent::FocusOut:
    // Typing or clicking hides the hint, and it stays away until the control next gains the focus.
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        HideHint();
        break;
    default:
        break;
    }
    // The event is only observed, so the base class's answer is passed on and the control still
    // handles its own input.
    return TDialogTopBottomOkCancel::eventFilter(watched, event);
}

} // namespace telvaran
