/*
 * Lets the user pick a help channel, wait for an assistant and then chat, with one tab for each
 * chat. RemoteAssistanceModel holds the state: clicks, typing and drops call it, and its signals
 * come back to SyncPages, SyncChannels, SyncState, PageShown and the chat tab methods, which
 * redraw from it. Tab indexes are the model's page numbers, so tab order matters. fSyncing marks
 * changes made by code, so that they are not reported to the model as the user's.
 * InstallRemoteAssistance has to run before OpenRemoteAssistance can create a window.
 */
#include "vendorlink/ui/RemoteAssistanceWindow.h"

#include "core/CoreHooks.h"
#include "framework/StringConversions.h"
#include "framework/ui/RichTextActions.h"
#include "framework/ui/WindowNotify.h"
#include "vendorlink/AssistanceLink.h"
#include "vendorlink/RemoteChatTransfers.h"
#include "vendorlink/VendorLinkTexts.h"
#include "vendorlink/ui/RemoteAssistanceFrame.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QUrl>

namespace telvaran {

namespace vt = vendorlink_texts;

namespace {

const QColor MoneyGreen(192, 220, 192);
// The description's part of the splitter.
constexpr int MemoMinHeight = 20;
constexpr int MemoMaxHeight = 137;

// Turns null by itself when the window is destroyed, so testing it tells whether a window exists.
QPointer<TDialogTelvaranRemoteAssistance> gWindow;
// Not owned. Set by InstallRemoteAssistance and cleared when the link is destroyed; while it is
// null no window can be created.
AssistanceLink* gLink = nullptr;
TDataModuleDataBaseTelvaran* gDatabase = nullptr;

// Chat tabs with news the user has not seen are painted money green.
class ChatTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    // The mark is kept in the tab's own data, so it moves with the tab when an earlier one is
    // removed. A tab without data counts as not highlighted.
    void SetHighlighted(int index, bool on) {
        setTabData(index, on);
        update();
    }
    bool Highlighted(int index) const { return tabData(index).toBool(); }

protected:
    // Replaces the standard painting of the bar, so each visible tab has to be drawn here in full.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            QStyleOptionTab option;
            initStyleOption(&option, i);
            const bool green = Highlighted(i);
            if (green) {
                option.palette.setColor(QPalette::Button, MoneyGreen);
                option.palette.setColor(QPalette::Window, MoneyGreen);
            }
            // The order matters: the shape first, then the green fill over it, the label last so
            // that the fill does not cover it. The fill stays 2 pixels inside the tab to leave its
            // edge visible, and shows green even where a style ignores the palette colours.
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            if (green)
                painter.fillRect(option.rect.adjusted(2, 2, -2, -2), MoneyGreen);
            painter.drawControl(QStyle::CE_TabBarTabLabel, option);
        }
    }
};

class ChatPageControl : public QTabWidget {
public:
    // QTabWidget requires its tab bar to be set before the first tab is added, hence in the
    // constructor.
    explicit ChatPageControl(QWidget* parent) : QTabWidget(parent), fBar(new ChatTabBar(this)) { setTabBar(fBar); }
    ChatTabBar* Bar() const { return fBar; }

private:
    ChatTabBar* fBar;
};

// The cast holds only for a tab widget created as ChatPageControl, as cxPageControl is.
ChatTabBar* chatTabs(QTabWidget* pages) { return static_cast<ChatPageControl*>(pages)->Bar(); }

void setBold(QPushButton* button, bool on) {
    QFont font = button->font();
    font.setBold(on);
    button->setFont(font);
}

} // namespace

// ---- the channel grid

int HelpChannelGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : fTable.Count(); }

// A valid parent is a cell, and cells have no children: the table is flat.
int HelpChannelGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Rows are read from fTable at each call. The row check covers an index the view still holds after
// the table has become shorter.
QVariant HelpChannelGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= fTable.Count())
        return {};
    const HelpChannel& channel = fTable.Rows()[static_cast<std::size_t>(index.row())].Channel;
    // State 1 means ready; any other value gets the cancel icon here and the "out" text below.
    if (role == Qt::DecorationRole && index.column() == ColState)
        return QApplication::style()->standardIcon(channel.State == 1 ? QStyle::SP_DialogApplyButton
                                                                      : QStyle::SP_DialogCancelButton);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColState:
        return text(channel.State == 1 ? vt::RemoteStateReady : vt::RemoteStateOut);
    case ColName:
        return channel.Name;
    case ColAssistants:
        return channel.AssistCount;
    case ColIP:
        return channel.IP;
    case ColPort:
        return channel.Port;
    case ColMaster:
        return channel.Master;
    default:
        return {};
    }
}

QVariant HelpChannelGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Indexed by column number, so the order has to match the Col constants that data() switches
    // on.
    static const char16_t* const titles[] = {vt::RemoteColumnState, vt::RemoteColumnChannel,
                                             vt::RemoteColumnAssistants, vt::RemoteColumnIP,
                                             vt::RemoteColumnPort, vt::RemoteColumnMaster};
    return section >= 0 && section < ColumnCount ? text(titles[section]) : QVariant();
}

// A reset makes the view read everything again, but also drops its current row and selection;
// SyncChannels sets them again afterwards.
void HelpChannelGridModel::Reload() {
    beginResetModel();
    endResetModel();
}

// ---- the window

TDialogTelvaranRemoteAssistance::TDialogTelvaranRemoteAssistance(AssistanceLink& link,
                                                                 TDataModuleDataBaseTelvaran* database,
                                                                 QWidget* owner)
    : TDialogTopRightOk(owner), fModel(new RemoteAssistanceModel(link, database, this)) {
    setObjectName(QStringLiteral("DialogTelvaranRemoteAssistance"));
    setWindowTitle(text(vt::RemoteCaption));
    setSizeGripEnabled(true);
    setAcceptDrops(true);
    resize(640, 480);
    SetHeading(text(vt::RemoteHeading), text(vt::RemoteHeadingText));

    cxPageControl = new ChatPageControl(ClientArea());
    cxPageControl->setTabPosition(QTabWidget::West);
    // These two have to be added first and in this order, since their indexes are used as
    // PageChannels and PageWaiting, and chats follow from FirstChatPage. Adding the first tab
    // emits currentChanged, which does not reach the model because it is connected further down.
    cxPageControl->addTab(MakeChannelPage(), QStringLiteral("1"));
    cxPageControl->addTab(MakeWaitingPage(), QStringLiteral("2"));
    cxPageControl->tabBar()->hide();
    cxPageControl->tabBar()->setFocusPolicy(Qt::NoFocus);
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(cxPageControl);

    OkButton()->setText(text(vt::ButtonClose));
    // Removes what the base class connected from this button to the window. A click then goes to
    // the model alone, which answers with CloseRequested if the window is to close.
    disconnect(OkButton(), &QPushButton::clicked, this, nullptr);
    connect(OkButton(), &QPushButton::clicked, fModel, &RemoteAssistanceModel::ButtonOk);
    auto* bar = static_cast<QBoxLayout*>(ButtonBar()->layout());
    cxButtonRAConnect = new QPushButton(text(vt::RemoteButtonSend), ButtonBar());
    cxButtonRAConnect->setAutoDefault(false);
    cxButtonRASend = new QPushButton(text(vt::RemoteButtonSend), ButtonBar());
    cxButtonRASend->setAutoDefault(false);
    bar->insertWidget(1, cxButtonRAConnect);
    bar->insertWidget(2, cxButtonRASend);
    connect(cxButtonRAConnect, &QPushButton::clicked, this, [this] { fModel->RAConnect(DescriptionText()); });
    connect(cxButtonRASend, &QPushButton::clicked, this, &TDialogTelvaranRemoteAssistance::SendInput);

    fTabSheetClose = new QAction(text(vt::RemoteTabClose), this);
    fTabSheetClose->setToolTip(text(vt::RemoteTabCloseHint));
    fTabSheetClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    fTabSheetClose->setShortcutContext(Qt::WindowShortcut);
    // Added twice on purpose: to the window so that the shortcut works wherever the focus is in
    // it, and to the tab bar below as its context menu.
    addAction(fTabSheetClose);
    cxPageControl->tabBar()->setContextMenuPolicy(Qt::ActionsContextMenu);
    cxPageControl->tabBar()->addAction(fTabSheetClose);
    connect(fTabSheetClose, &QAction::triggered, fModel, &RemoteAssistanceModel::TabSheetClose);

    // Only a page change by the user is reported. Changes made by code run with fSyncing set, as
    // the model already knows of them.
    connect(cxPageControl, &QTabWidget::currentChanged, this, [this](int page) {
        if (!fSyncing)
            fModel->SetActivePage(page);
    });
    connect(fModel, &RemoteAssistanceModel::ChannelsChanged, this, &TDialogTelvaranRemoteAssistance::SyncChannels);
    connect(fModel, &RemoteAssistanceModel::WaitTextsChanged, this, [this] {
        cxLabelServer1->setText(fModel->WaitServerText());
        cxLabelOrder1->setText(fModel->WaitOrderText());
    });
    connect(fModel, &RemoteAssistanceModel::PagesChanged, this, &TDialogTelvaranRemoteAssistance::SyncPages);
    connect(fModel, &RemoteAssistanceModel::ActivePageChanged, this, &TDialogTelvaranRemoteAssistance::PageShown);
    connect(fModel, &RemoteAssistanceModel::ChatAdded, this, &TDialogTelvaranRemoteAssistance::AddChatTab);
    connect(fModel, &RemoteAssistanceModel::ChatRemoved, this, &TDialogTelvaranRemoteAssistance::RemoveChatTab);
    connect(fModel, &RemoteAssistanceModel::StateChanged, this, &TDialogTelvaranRemoteAssistance::SyncState);
    connect(fModel, &RemoteAssistanceModel::Attention, this, &TDialogTelvaranRemoteAssistance::DrawAttention);
    // Queued, so that the window closes from the event loop and not in the middle of the model
    // call that emitted the signal.
    connect(fModel, &RemoteAssistanceModel::CloseRequested, this, &QWidget::close, Qt::QueuedConnection);

    // One set of formatting bars serves every chat. The dock waits hidden in the window until
    // PageShown puts it into the active chat's frame.
    fBars = new RichTextActions(this);
    fBarDock = new QWidget(this);
    auto* dock = new QHBoxLayout(fBarDock);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->addWidget(fBars->FontBar());
    dock->addWidget(fBars->FormatBar());
    dock->addStretch();
    fBarDock->hide();

    // Runs last, when the widgets exist and the signals are connected, so that whatever the model
    // emits here finds its slots ready.
    fModel->FormCreate();
    SyncState();
}

TDialogTelvaranRemoteAssistance::~TDialogTelvaranRemoteAssistance() = default;

QWidget* TDialogTelvaranRemoteAssistance::MakeChannelPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* splitter = new QSplitter(Qt::Vertical, page);
    splitter->setChildrenCollapsible(false);

    auto* gridBox = new QWidget(splitter);
    auto* gridLayout = new QVBoxLayout(gridBox);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // Needs fModel, which the constructor's initializer list creates before any page is made.
    fGridModel = new HelpChannelGridModel(fModel->dxMemData, this);
    fGrid = new QTableView(gridBox);
    fGrid->setModel(fGridModel);
    fGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    fGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    fGrid->verticalHeader()->hide();
    fGrid->horizontalHeader()->setSectionResizeMode(HelpChannelGridModel::ColName, QHeaderView::Stretch);
    // The model still supplies these columns; only the grid leaves them out.
    for (int hidden : {HelpChannelGridModel::ColIP, HelpChannelGridModel::ColPort, HelpChannelGridModel::ColMaster})
        fGrid->setColumnHidden(hidden, true);
    gridLayout->addWidget(fGrid, 1);
    fFooter = new QLabel(QStringLiteral("0"), gridBox);
    fFooter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(fFooter);
    // The selection model exists only once setModel has run, so this connection cannot be made
    // earlier. The fSyncing test keeps the row that SyncChannels selects from being written back.
    connect(fGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!fSyncing && current.isValid())
                    fModel->dxMemData.SetCurrent(current.row());
            });
    connect(fGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The clicked row is made current before the call, because RAConnect is given the
        // description but no row.
        fModel->dxMemData.SetCurrent(index.row());
        fModel->RAConnect(DescriptionText());
    });

    cxMemo = new QPlainTextEdit(splitter);
    cxMemo->setMinimumHeight(MemoMinHeight);
    cxMemo->setMaximumHeight(MemoMaxHeight);
    // Lets eventFilter swap the hint in and out as the focus changes.
    cxMemo->installEventFilter(this);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    layout->addWidget(splitter);
    ShowHint(true);
    return page;
}

QWidget* TDialogTelvaranRemoteAssistance::MakeWaitingPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    fMarquee = new QProgressBar(page);
    // An empty range makes the bar run without end, as the length of the wait is not known.
    fMarquee->setRange(0, 0);
    layout->addWidget(fMarquee);
    layout->addWidget(new QLabel(text(vt::RemoteWaiting), page));
    auto* form = new QFormLayout;
    cxLabelServer1 = new QLabel(page);
    cxLabelOrder1 = new QLabel(page);
    form->addRow(text(vt::RemoteLabelChannel), cxLabelServer1);
    form->addRow(text(vt::RemoteLabelOrder), cxLabelOrder1);
    auto* important = new QLabel(text(vt::RemoteImportantText), page);
    important->setWordWrap(true);
    form->addRow(text(vt::RemoteLabelImportant), important);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// The hint is real text in the memo, grey and italic; only fHintShown tells it from what the user
// typed. Both directions replace the memo's text, so turning the hint on discards what was there.
void TDialogTelvaranRemoteAssistance::ShowHint(bool on) {
    fHintShown = on;
    QFont font = cxMemo->font();
    font.setItalic(on);
    cxMemo->setFont(font);
    QPalette palette = cxMemo->palette();
    palette.setColor(QPalette::Text, on ? QColor(Qt::gray) : QApplication::palette().color(QPalette::Text));
    cxMemo->setPalette(palette);
    cxMemo->setPlainText(on ? text(vt::RemoteDescriptionHint) : QString());
}

// While the hint is shown the description counts as empty, so the hint itself is never sent to the
// assistant.
QString TDialogTelvaranRemoteAssistance::DescriptionText() const {
    return fHintShown ? QString() : cxMemo->toPlainText();
}

bool TDialogTelvaranRemoteAssistance::eventFilter(QObject* watched, QEvent* event) {
    // Focus coming in removes the hint. Focus going out brings it back if the memo holds nothing
    // but white space: two blanks and a line break are dropped, while "printer" stays. The event
    // is not consumed, so the memo still handles it.
    if (watched == cxMemo) {
        if (event->type() == QEvent::FocusIn && fHintShown)
            ShowHint(false);
        else if (event->type() == QEvent::FocusOut && !fHintShown && cxMemo->toPlainText().trimmed().isEmpty())
            ShowHint(true);
    }
    return TDialogTopRightOk::eventFilter(watched, event);
}

// Finds the tab that shows the given chat by comparing pointers, starting after the two fixed
// pages. Returns null if no tab shows it.
TFrameTelvaranRemoteAssistance* TDialogTelvaranRemoteAssistance::Frame(const RemoteChat* chat) const {
    for (int i = RemoteAssistanceModel::FirstChatPage; i < cxPageControl->count(); ++i)
        if (auto* frame = qobject_cast<TFrameTelvaranRemoteAssistance*>(cxPageControl->widget(i)))
            if (frame->Chat() == chat)
                return frame;
    return nullptr;
}

// The cast gives null on the channel and waiting pages, which is how callers tell that no chat is
// in front.
TFrameTelvaranRemoteAssistance* TDialogTelvaranRemoteAssistance::ActiveFrame() const {
    return qobject_cast<TFrameTelvaranRemoteAssistance*>(cxPageControl->currentWidget());
}

void TDialogTelvaranRemoteAssistance::SyncPages() {
    cxPageControl->tabBar()->setVisible(fModel->TabsShown());
    // The pages are hidden, not removed, so the chats keep their indexes and FirstChatPage stays
    // valid.
    const bool listShown = !fModel->ListPagesHidden();
    cxPageControl->setTabVisible(RemoteAssistanceModel::PageChannels, listShown);
    cxPageControl->setTabVisible(RemoteAssistanceModel::PageWaiting, listShown);
}

void TDialogTelvaranRemoteAssistance::SyncChannels() {
    // The grid is not redrawn while it changes.
    fSyncing = true;
    fGrid->setUpdatesEnabled(false);
    fGridModel->Reload();
    // A negative value means that no row is current, and the grid is then left without a
    // selection. Otherwise the selection lost in Reload is restored, under fSyncing so that it is
    // not taken for the user's choice.
    const int current = fModel->dxMemData.Current();
    if (current >= 0)
        fGrid->selectionModel()->setCurrentIndex(fGridModel->index(current, HelpChannelGridModel::ColName),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    fGrid->setUpdatesEnabled(true);
    fSyncing = false;
    fFooter->setText(QString::number(fModel->dxMemData.Count()));
    if (fModel->dxMemData.IsEmpty())
        FocusDefault();
}

// Sets the buttons and the close action from the model alone, so it can be called at any time and
// as often as needed. Whatever changes the active page or the input has to reach the model first.
void TDialogTelvaranRemoteAssistance::SyncState() {
    const RemoteChat* chat = fModel->ActiveChat();
    cxButtonRAConnect->setVisible(fModel->ActivePage() == RemoteAssistanceModel::PageChannels);
    cxButtonRAConnect->setEnabled(fModel->RAConnectEnabled());
    cxButtonRASend->setVisible(chat != nullptr);
    cxButtonRASend->setEnabled(fModel->RASendEnabled());
    fTabSheetClose->setEnabled(fModel->TabSheetCloseEnabled());
    // All three buttons are set in each pass, so the previous default loses its mark. If the model
    // names RASend, Ok and RAConnect become plain and RASend becomes bold and reacts to Enter.
    const auto def = fModel->Default();
    for (const auto& [button, which] :
         {std::pair{OkButton(), RemoteAssistanceModel::DefaultButton::Ok},
          std::pair{cxButtonRAConnect, RemoteAssistanceModel::DefaultButton::RAConnect},
          std::pair{cxButtonRASend, RemoteAssistanceModel::DefaultButton::RASend}}) {
        button->setDefault(def == which);
        setBold(button, def == which);
    }
}

void TDialogTelvaranRemoteAssistance::FocusDefault() {
    // Brings the default mark up to date before the focus moves. The focus goes to Ok only when
    // that is the default; otherwise it stays where it is.
    SyncState();
    if (fModel->Default() == RemoteAssistanceModel::DefaultButton::Ok)
        OkButton()->setFocus();
}

// Follows the model's active page. After a click on a tab the index already matches and only the
// rest is updated; when the model changes the page itself, the tab is switched here, under
// fSyncing so that the change is not sent back.
void TDialogTelvaranRemoteAssistance::PageShown(int page) {
    if (cxPageControl->currentIndex() != page) {
        fSyncing = true;
        cxPageControl->setCurrentIndex(page);
        fSyncing = false;
    }
    if (page == RemoteAssistanceModel::PageWaiting)
        FocusDefault();
    // Marks every chat tab afresh from its chat. A frame whose chat is gone has a null pointer and
    // gets no mark.
    for (int i = RemoteAssistanceModel::FirstChatPage; i < cxPageControl->count(); ++i)
        if (auto* frame = qobject_cast<TFrameTelvaranRemoteAssistance*>(cxPageControl->widget(i)))
            chatTabs(cxPageControl)->SetHighlighted(i, frame->Chat() && frame->Chat()->Highlighted());
    if (const RemoteChat* chat = fModel->ActiveChat()) {
        // The '|' in the text is the place for the assistant's name.
        setWindowTitle(text(vt::RemoteChatCaption).replace(u'|', chat->Assist_Name));
        OkButton()->setToolTip(text(vt::RemoteCloseChatHint).replace(u'|', chat->Assist_Name));
        if (auto* frame = Frame(chat)) {
            // Takes the bars out of the chat shown before, if there was one.
            frame->HoldBars(fBarDock);
            // The model keeps one input text, that of the active chat, so it is replaced when the
            // chat changes. This has to come before SyncState below, which asks the model whether
            // sending is enabled.
            fModel->SetInputText(frame->Input()->toPlainText());
            frame->Input()->setFocus();
        }
    } else {
        setWindowTitle(text(vt::RemoteCaption));
        OkButton()->setToolTip(QString());
    }
    SyncState();
}

void TDialogTelvaranRemoteAssistance::AddChatTab(RemoteChat* chat) {
    auto* frame = new TFrameTelvaranRemoteAssistance(*chat);
    // Adding a tab can emit currentChanged; the guard keeps the model from taking that as a choice
    // of page.
    fSyncing = true;
    const int index = cxPageControl->addTab(frame, chat->Assist_Name);
    fSyncing = false;
    connect(chat, &RemoteChat::HighlightChanged, this, [this, chat](bool on) {
        // The page is looked up when the signal arrives, not kept from the time the tab was added,
        // because removing an earlier chat shifts the tabs. A negative result means the chat has
        // no page, and nothing is marked.
        const int page = fModel->PageOf(chat);
        if (page >= 0)
            chatTabs(cxPageControl)->SetHighlighted(page, on);
    });
    connect(frame, &TFrameTelvaranRemoteAssistance::SendRequested, this, &TDialogTelvaranRemoteAssistance::SendInput);
    connect(frame, &TFrameTelvaranRemoteAssistance::InputChanged, this, [this, frame](const QString& plain) {
        // Typing counts only in the chat in front; a change in another frame would overwrite the
        // active chat's text in the model.
        if (frame == ActiveFrame())
            fModel->SetInputText(plain);
    });
    connect(frame, &TFrameTelvaranRemoteAssistance::AbortRequested, this, [chat] {
        // A chat may have no transfer port, and the click then does nothing.
        if (ChatTransferPort* transfer = chat->Transfer())
            transfer->Abort();
    });
    // Only a RemoteChatTransfers port reports progress. With another kind of port, or none, the
    // cast gives null and the frame's progress panel stays hidden.
    if (auto* server = dynamic_cast<RemoteChatTransfers*>(chat->Transfer())) {
        ChatTransfers& transfers = server->Transfers();
        connect(&transfers, &ChatTransfers::ProgressShown, frame, &TFrameTelvaranRemoteAssistance::ShowProgress);
        connect(&transfers, &ChatTransfers::ProgressChanged, frame, &TFrameTelvaranRemoteAssistance::SetProgress);
        connect(&transfers, &ChatTransfers::ProgressHidden, frame, &TFrameTelvaranRemoteAssistance::HideProgress);
    }
    chatTabs(cxPageControl)->SetHighlighted(index, false);
}

void TDialogTelvaranRemoteAssistance::RemoveChatTab(RemoteChat* chat) {
    if (TFrameTelvaranRemoteAssistance* frame = Frame(chat)) {
        // The bars belong to the window, not to the chat that goes.
        if (fBarDock->parentWidget() == frame) {
            // A widget deletes its children, so a dock left in this frame would be destroyed with
            // it and be missing in the next chat.
            fBarDock->hide();
            fBarDock->setParent(this);
        }
        fSyncing = true;
        // removeTab takes the page out but does not delete it. That is left to deleteLater below,
        // which lets a handler of the frame that is still running finish first.
        cxPageControl->removeTab(cxPageControl->indexOf(frame));
        fSyncing = false;
        frame->deleteLater();
    }
}

void TDialogTelvaranRemoteAssistance::SendInput() {
    TFrameTelvaranRemoteAssistance* frame = ActiveFrame();
    if (!frame)
        return;
    QTextEdit* input = frame->Input();
    // The model is given the current text before it is asked to send, so it decides on what is
    // really in the box.
    fModel->SetInputText(input->toPlainText());
    // Passes the message both as plain text and as HTML. The box is emptied only if the model
    // accepted it; otherwise the text stays for another try.
    if (fModel->RASend(input->toPlainText(), input->toHtml()))
        frame->EmptyRichEdit();
}

void TDialogTelvaranRemoteAssistance::ShowReceivedMessage(const QString& assistGuid, const QString& assistName,
                                                          const QString& fileName, const QString& msgDate,
                                                          const QString& msg) {
    fModel->ShowReceivedMessage(assistGuid, assistName, fileName, msgDate, msg);
}

void TDialogTelvaranRemoteAssistance::DrawAttention() {
    // The user is already looking at the window, so neither flashing nor sound is needed.
    if (isActiveWindow())
        return;
    FlashWindowNotify(this, 0);
    PlayNotificationSound();
}

void TDialogTelvaranRemoteAssistance::closeEvent(QCloseEvent* event) {
    // The first close asks the model, and a refusal keeps the window open with nothing changed.
    // Once agreed, fLeaving stays set, so the question and the model's Close run only once.
    if (!fLeaving) {
        if (!fModel->CloseQuery()) {
            event->ignore();
            return;
        }
        // Has to be set before the base class handles the event: QDialog's closeEvent calls
        // reject() on a visible dialog, and without the flag reject() would call close() again.
        fLeaving = true;
        fModel->Close();
        setAcceptDrops(false);
    }
    TDialogTopRightOk::closeEvent(event);
}

void TDialogTelvaranRemoteAssistance::reject() {
    // Escape and the window's close button ask as the close query does.
    if (!fLeaving) {
        close();
        return;
    }
    TDialogTopRightOk::reject();
}

void TDialogTelvaranRemoteAssistance::dragEnterEvent(QDragEnterEvent* event) {
    // Files can be dropped only while a chat is in front, since they are meant for its assistant.
    if (fModel->ActiveChat() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TDialogTelvaranRemoteAssistance::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    fModel->DropFiles(paths);
    event->acceptProposedAction();
}

// ---- opening

TDialogTelvaranRemoteAssistance* RemoteAssistanceWindow() { return gWindow.data(); }

void OpenRemoteAssistance(const QString& assistGuid, const QString& assistName, const QString& msg, bool modal,
                          const QString& fileName, const QString& msgDate) {
    // There is one window at a time. If it exists, a message for an assistant goes into it and the
    // other arguments, modal among them, have no effect.
    if (gWindow) {
        if (!assistGuid.isEmpty())
            gWindow->ShowReceivedMessage(assistGuid, assistName, fileName, msgDate, msg);
        return;
    }
    if (!gLink)
        return;
    auto* window = new TDialogTelvaranRemoteAssistance(*gLink, gDatabase);
    // Remembered before anything is shown, so that a call arriving while the window opens finds it
    // and does not create a second one.
    gWindow = window;
    // With an assistant given, the window is shown first and the message then opens or fills the
    // chat; without one it starts on the channel list.
    if (!assistGuid.isEmpty()) {
        window->show();
        window->ShowReceivedMessage(assistGuid, assistName, fileName, msgDate, msg);
    } else {
        window->Model().SetActivePage(RemoteAssistanceModel::PageChannels);
    }
    if (!modal) {
        window->show();
        return;
    }
    // A RunModal hook, if set, takes the place of exec() and decides how the modal window runs.
    if (Hooks().RunModal)
        Hooks().RunModal(*window);
    else
        window->exec();
}

void InstallRemoteAssistance(AssistanceLink& link, TDataModuleDataBaseTelvaran* database) {
    // Only the address is kept, so the link has to outlive its use here; the destroyed handler
    // below clears it.
    gLink = &link;
    gDatabase = database;
    // The first function opens the window, the second tells whether it exists.
    Hooks().Windows[TrayItem::TrayRemoteAssistance] = {
        [] { OpenRemoteAssistance(QString(), QString(), QString(), false, QString(), QString()); },
        [] { return !gWindow.isNull(); }};
    Hooks().OpenRemoteAssistance = [](bool modal) {
        OpenRemoteAssistance(QString(), QString(), QString(), modal, QString(), QString());
    };
    // Chats and files open the window; the rest concerns an open one only.
    link.SetRemoteAssistanceHandler([](const AssistanceMessage& message) {
        // An open window gets every message through its model. Without one, a chat message opens
        // the window with its text and date and no file name, and a file opens it with the file
        // name and no text or date.
        if (gWindow) {
            gWindow->Model().HandleLinkMessage(message);
        } else if (const auto* chat = std::get_if<AssistantChatMessage>(&message)) {
            OpenRemoteAssistance(chat->AssistGUId, chat->AssistName, chat->Message, false, QString(), chat->Date);
        } else if (const auto* file = std::get_if<AssistantFile>(&message)) {
            OpenRemoteAssistance(file->AssistGUId, file->AssistName, QString(), false, file->FileName, QString());
        }
    });
    // When the link goes, the window goes too, since its model was built on that link. Clearing
    // the pointers and taking back the hooks then leaves no way to open a window without a link.
    QObject::connect(&link, &QObject::destroyed, [] {
        if (gWindow)
            delete gWindow.data();
        gLink = nullptr;
        gDatabase = nullptr;
        Hooks().Windows.erase(TrayItem::TrayRemoteAssistance);
        Hooks().OpenRemoteAssistance = nullptr;
    });
}

} // namespace telvaran
