/*
 * Shows one chat as a history above an input box, with a progress panel for transfers. The chat's
 * LineAdded signal leads to AddLine, which has Append build each paragraph in a hidden editor and
 * copy it to the end of the history. The frame sends and cancels nothing itself: plain Enter emits
 * SendRequested, the X button emits AbortRequested, and whoever is connected acts on them.
 * ShowProgress has to run before SetProgress, because it picks the scale by which positions are
 * divided.
 */
#include "vendorlink/ui/RemoteAssistanceFrame.h"

#include "framework/StringConversions.h"
#include "framework/ui/EditMenu.h"
#include "framework/ui/RichText.h"
#include "framework/ui/ShellOpen.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>

#include <limits>

namespace telvaran {

namespace vt = vendorlink_texts;

namespace {

const QColor HeaderGrey(128, 128, 128);
const QColor WarningMaroon(128, 0, 0);
const QColor LinkBlue(0, 0, 255);
constexpr int MessageIndent = 10;

} // namespace

TFrameTelvaranRemoteAssistance::TFrameTelvaranRemoteAssistance(RemoteChat& chat, QWidget* parent)
    : QWidget(parent), fChat(&chat) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    fProgressPanel = new QWidget(this);
    auto* panel = new QHBoxLayout(fProgressPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    cxProgressBar = new QProgressBar(fProgressPanel);
    cxProgressBar->setTextVisible(true);
    panel->addWidget(cxProgressBar, 1);
    fAbort = new QToolButton(fProgressPanel);
    fAbort->setText(QStringLiteral("X"));
    fAbort->setToolTip(text(vt::RemoteAbortHint));
    panel->addWidget(fAbort);
    fProgressPanel->hide();
    layout->addWidget(fProgressPanel);
    connect(fAbort, &QToolButton::clicked, this, &TFrameTelvaranRemoteAssistance::AbortRequested);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    cxRichEdit1 = new QTextBrowser(splitter);
    cxRichEdit1->setReadOnly(true);
    // With its own link handling on, QTextBrowser would load the clicked target in place of the
    // history.
    cxRichEdit1->setOpenLinks(false);
    connect(cxRichEdit1, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        // A file link is passed on as a plain path, any other link as its full URL.
        ShellOpen(url.isLocalFile() ? url.toLocalFile() : url.toString());
    });
    cxRichEdit3 = new QTextEdit(this);
    cxRichEdit3->hide();
    cxRichEdit2 = new QTextEdit(splitter);
    cxRichEdit2->setAcceptRichText(true);
    // The filter sees key presses before the editor does, which is how Enter can be taken away
    // from it.
    cxRichEdit2->installEventFilter(this);
    AttachEditMenu(cxRichEdit1);
    AttachEditMenu(cxRichEdit2);
    connect(cxRichEdit2, &QTextEdit::textChanged, this,
            [this] { emit InputChanged(cxRichEdit2->toPlainText()); });
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    connect(&chat, &RemoteChat::LineAdded, this, &TFrameTelvaranRemoteAssistance::AddLine);
}

bool TFrameTelvaranRemoteAssistance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxRichEdit2 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both the main and the keypad Enter send. With Shift, Ctrl or Alt held the key goes on to
        // the editor as usual; the keypad's own modifier is not in the mask, so it does not stop a
        // send.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            emit SendRequested();
            return true; // Enter never breaks the line
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrameTelvaranRemoteAssistance::Append(bool newLine, const std::function<void(QTextCursor&)>& fill) {
    // The hidden editor is reused for each piece, so the previous one has to go first or it would
    // be appended again.
    cxRichEdit3->clear();
    QTextCursor piece(cxRichEdit3->document());
    // The piece's first paragraph continues the history's last line: an empty one starts a new line.
    if (newLine && !cxRichEdit1->document()->isEmpty())
        piece.insertBlock(QTextBlockFormat(), QTextCharFormat());
    fill(piece);
    // A piece that cannot be appended is dropped; the history keeps what it had.
    (void)AppendRichText(*cxRichEdit3, *cxRichEdit1);
}

// A warning becomes one bold maroon paragraph. Other lines become two: a grey "(date) name:"
// header and, below it, the indented message.
void TFrameTelvaranRemoteAssistance::AddLine(const ChatLine& line) {
    if (line.Kind == ChatLine::Warning) {
        Append(true, [&line](QTextCursor& cursor) {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            bold.setForeground(WarningMaroon);
            cursor.insertText(line.Text, bold);
        });
    } else {
        Append(true, [&line](QTextCursor& cursor) {
            QTextCharFormat grey;
            grey.setForeground(HeaderGrey);
            grey.setFontWeight(QFont::Normal);
            cursor.insertText(QStringLiteral("(") + line.Date + QStringLiteral(") ") + line.Name + QStringLiteral(":"),
                              grey);
        });
        Append(true, [&line](QTextCursor& cursor) {
            QTextBlockFormat indented;
            indented.setTextIndent(MessageIndent);
            cursor.setBlockFormat(indented);
            if (line.IsLink) {
                QTextCharFormat link;
                link.setAnchor(true);
                // The path is stored as a file URL, so that the click handler recognises it as
                // local and turns it back into a path.
                link.setAnchorHref(QUrl::fromLocalFile(line.Text).toString());
                link.setForeground(LinkBlue);
                link.setFontUnderline(true);
                cursor.insertText(line.Text, link);
            } else if (Qt::mightBeRichText(line.Text)) {
                cursor.insertHtml(line.Text);
            } else {
                cursor.insertText(line.Text, QTextCharFormat());
            }
        });
    }
    // Moving the cursor to the end scrolls the history to the newest line, even if the user had
    // scrolled up.
    cxRichEdit1->moveCursor(QTextCursor::End);
    cxRichEdit1->ensureCursorVisible();
}

void TFrameTelvaranRemoteAssistance::EmptyRichEdit() {
    // Clearing the editor can reset the typing format and the alignment, so both are read first
    // and put back afterwards. The clearing also emits InputChanged with an empty text if there
    // was any.
    const QTextCharFormat format = cxRichEdit2->currentCharFormat();
    const Qt::Alignment alignment = cxRichEdit2->alignment();
    cxRichEdit2->clear();
    cxRichEdit2->setCurrentCharFormat(format);
    cxRichEdit2->setAlignment(alignment);
}

void TFrameTelvaranRemoteAssistance::ShowProgress(qint64 maximum, const QString& text) {
    // Finds the smallest power of 1024 that makes the maximum fit an int. For 5,000,000,000 bytes
    // one step is enough: fScale becomes 1024 and the bar runs from 0 to 4,882,812; position
    // 2,500,000,000 then shows as 2,441,406. A maximum of 0 gives the range 0 to 0, which
    // QProgressBar draws as a busy bar.
    fScale = 1;
    while (maximum / fScale > std::numeric_limits<int>::max())
        fScale *= 1024;
    cxProgressBar->setRange(0, static_cast<int>(maximum / fScale));
    cxProgressBar->setValue(0);
    cxProgressBar->setFormat(text + QStringLiteral(" (%p%)"));
    fProgressPanel->show();
}

void TFrameTelvaranRemoteAssistance::SetProgress(qint64 position) {
    cxProgressBar->setValue(static_cast<int>(position / fScale));
}

void TFrameTelvaranRemoteAssistance::HideProgress() { fProgressPanel->hide(); }

void TFrameTelvaranRemoteAssistance::HoldBars(QWidget* dock) {
    // Inserting the dock makes it a child of this frame and so takes it out of the frame that held
    // it before. The cast relies on the constructor having set a QVBoxLayout.
    static_cast<QBoxLayout*>(layout())->insertWidget(0, dock);
    dock->show();
}

} // namespace telvaran
