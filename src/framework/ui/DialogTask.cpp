/*
 * Builds a message dialog from its settings, with an image, title, content, buttons and an
 * optional countdown, and places them by hand instead of with a layout. A button click, the close
 * request and the end of the countdown all lead to Finish, which keeps the first answer and closes
 * the dialog. fAnswer stays tbNone until then and guards against a second answer.
 */
#include "framework/ui/DialogTask.h"

#include "framework/ui/FormBehaviour.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace telvaran {

namespace {

// Read when a dialog with a countdown is constructed, so a change does not affect dialogs that
// already exist.
std::atomic<int> gTickInterval{1000};

constexpr int kMargin = 8;
constexpr int kTextLeftWithImage = 62;
constexpr int kHeaderHeight = 54;
constexpr int kImageSize = 48;

QStyle::StandardPixmap PixmapOf(TImageKind Kind) {
    switch (Kind) {
    case TImageKind::ikInformation:
        return QStyle::SP_MessageBoxInformation;
    case TImageKind::ikWarning:
        return QStyle::SP_MessageBoxWarning;
    case TImageKind::ikError:
        return QStyle::SP_MessageBoxCritical;
    case TImageKind::ikForbidden:
        return QStyle::SP_BrowserStop;
    case TImageKind::ikConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case TImageKind::ikDelete:
        return QStyle::SP_TrashIcon;
    case TImageKind::ikExit:
        return QStyle::SP_DialogCloseButton;
    case TImageKind::ikNone:
        break;
    }
    return QStyle::SP_CustomBase;
}

QLabel* MakeLabel(QWidget* Parent, const QString& Text, const QColor& Color, bool Title) {
    auto* label = new QLabel(Text, Parent);
    // Keeps markup in a message from being interpreted; it appears as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Color);
    label->setPalette(palette);
    if (Title) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.2);
        label->setFont(font);
    }
    return label;
}

} // namespace

void TDialogTask::SetTickInterval(int Milliseconds) {
    gTickInterval = Milliseconds > 0 ? Milliseconds : 1000;
}

TDialogTask::TDialogTask(const TTaskDialogEx& Settings, QWidget* Owner) : TDialogRoot(Owner) {
    // A message dialog lives on its caller's stack and is placed afresh each time.
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetUseIniFile(false);
    SetButtonBarKeys(true);
    setWindowTitle(Settings.Title());

    // Without any buttons set the dialog still gets an OK. A default that is not among the buttons
    // is replaced by the first of the set.
    const TTaskButtons buttons =
        Settings.Buttons().empty() ? TTaskButtons{TTaskButton::tbOk} : Settings.Buttons();
    fDefault = buttons.count(Settings.DefaultButton()) ? Settings.DefaultButton() : *buttons.begin();

    if (Settings.ImageKind() != TImageKind::ikNone) {
        fImage = new QLabel(this);
        fImage->setPixmap(
            style()->standardIcon(PixmapOf(Settings.ImageKind()), nullptr, this).pixmap(kImageSize));
    }
    fTitle = MakeLabel(this, Settings.Title(), Settings.TitleColor(), true);
    fContent = MakeLabel(this, Settings.Content(), Settings.ContentColor(), false);

    for (TTaskButton which : buttons) {
        // tbNone stands for "not answered yet" in fAnswer, so it cannot be a button.
        if (which == TTaskButton::tbNone)
            continue;
        auto* button = new QPushButton(TaskButtonCaption(which), this);
        FormBehaviour::SetButtonResult(button, which);
        connect(button, &QPushButton::clicked, this, [this, which] { Finish(which); });
        fButtons.insert(which, button);
    }
    if (QPushButton* def = fButtons.value(fDefault)) {
        def->setDefault(true);
        QFont font = def->font();
        font.setBold(true);
        def->setFont(font);
        def->setFocus();
    }

    // Any negative value means no countdown, while 0 is a real one that ends at the first tick.
    fCountDown = Settings.CountDown() >= 0 ? Settings.CountDown() : -1;
    fUseTimer = fCountDown >= 0;
    if (fUseTimer) {
        fCountDownLabel = new QLabel(CountDownText(), this);
        fTimer = new QTimer(this);
        fTimer->setInterval(gTickInterval);
        connect(fTimer, &QTimer::timeout, this, &TDialogTask::Tick);
        fTimer->start();
    }
    // Must come last, since it measures the finished children, including the wider bold caption of
    // the default button.
    Arrange();
}

QString TDialogTask::CountDownText() const {
    // Pads to two digits: 5 shows as "05", 120 as "120".
    return fUseTimer ? QString::asprintf("%.2d", fCountDown < 0 ? 0 : fCountDown) : QString();
}

void TDialogTask::Tick() {
    if (!fUseTimer || fAnswer != TTaskButton::tbNone)
        return;
    // Starting from 3, the ticks show 02, 01 and 00, and the third one answers tbOk, whichever
    // button is the default.
    if (fCountDown > 0)
        --fCountDown;
    fCountDownLabel->setText(CountDownText());
    emit CountDownChanged(CountDownText());
    if (fCountDown == 0)
        Finish(TTaskButton::tbOk);
}

// QDialog calls this for Escape and for a close request. Going through Finish records an answer,
// which the base class's reject() would not do.
void TDialogTask::reject() {
    // The window's close button: what Escape would press, else the default button.
    QAbstractButton* button = FormBehaviour::CancelButton(this);
    if (!button)
        button = FormBehaviour::ConfirmButton(this);
    const TTaskButton answer = button ? FormBehaviour::ButtonResult(button) : fDefault;
    Finish(answer);
}

void TDialogTask::Finish(TTaskButton Answer) {
    if (fAnswer != TTaskButton::tbNone)
        return;
    // Set before done(), so a call that arrives while the dialog is closing is ignored.
    fAnswer = Answer;
    if (fTimer)
        fTimer->stop();
    // The dialog code tells just two outcomes apart; which button it was remains in fAnswer.
    done(Answer == TTaskButton::tbOk || Answer == TTaskButton::tbYes ? Accepted : Rejected);
}

void TDialogTask::Arrange() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Text wraps at half the screen's usable width.
    const int maxText = screen ? screen->availableGeometry().width() / 2 : 640;
    const int left = fImage ? kTextLeftWithImage : kMargin;

    if (fImage)
        fImage->setGeometry(kMargin, kMargin, kImageSize, kImageSize);

    const auto place = [&](QLabel* label, int top) {
        const int width = qMin(label->sizeHint().width(), maxText);
        // Wrapped text needs the height for its actual width, as the size hint may assume another
        // one.
        const int height =
            label->heightForWidth(width) > 0 ? label->heightForWidth(width) : label->sizeHint().height();
        label->setGeometry(left, top, width, height);
        return label->geometry();
    };
    // Placed once to learn its height, then again if it fits the band: a title 20 high moves to
    // top 17.
    QRect title = place(fTitle, kMargin);
    if (title.height() < kHeaderHeight + 1) // centred in the header band
        title = place(fTitle, (kHeaderHeight - title.height()) / 2);
    // A taller title pushes the content down: 70 high at top 8, it ends at 78 and the content
    // starts at 86. The + 1 is there because QRect::bottom() is the last row inside.
    const int contentTop = title.height() < kHeaderHeight + 1 ? kHeaderHeight : title.bottom() + 1 + kMargin;
    const QRect content = place(fContent, contentTop);

    int bottom = qMax(content.bottom() + 1, fImage ? kMargin + kImageSize : 0) + kMargin;
    int buttonsWidth = 0, buttonHeight = 0;
    for (QPushButton* button : std::as_const(fButtons)) {
        // Each button counts with a margin behind it, so two of 80 take 176. The width below must
        // use the same minimum as the placing loop.
        buttonsWidth += qMax(button->sizeHint().width(), 80) + kMargin;
        buttonHeight = qMax(buttonHeight, button->sizeHint().height());
    }
    const int width =
        std::max({left + qMax(title.width(), content.width()) + kMargin, buttonsWidth + kMargin + 60, 240});
    int x = width - buttonsWidth;
    for (QPushButton* button : std::as_const(fButtons)) {
        const int w = qMax(button->sizeHint().width(), 80);
        button->setGeometry(x, bottom, w, buttonHeight);
        x += w + kMargin;
    }
    if (fCountDownLabel)
        fCountDownLabel->setGeometry(kMargin, bottom, 50, buttonHeight);
    bottom += buttonHeight + kMargin;
    // Nothing is rearranged after construction, so the size is fixed.
    setFixedSize(width, bottom);
}

} // namespace telvaran
