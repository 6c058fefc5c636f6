/*
 * Runs a single wait window that worker threads can update. The setters take gWaitLock, find the
 * window in gWindow and queue a call, which the main thread's event loop then runs on the widgets.
 * ShowFormWait registers the window and HideFormWait takes it out before closing it. A timer turns
 * the cube: each tick moves the shared angle on and asks for a repaint. A close by the user passes
 * through closeEvent, which may pause the last worker, ask, and mark it terminated.
 */
#include "framework/ui/FormWait.h"

#include "framework/Closing.h"
#include "framework/FrameworkTexts.h"
#include "framework/Messages.h"
#include "framework/Threads.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace telvaran {

namespace {


constexpr int kClientWidth = 641;
constexpr int kClientHeight = 113;
constexpr int kPaintBoxSize = 105;

// The open window and the texts a worker hands to it; the setters run on any thread.
QMutex gWaitLock;
TFormWait* gWindow = nullptr;
QString gPendingHeader;
QString gPendingInformation;

double gAngle = 0; // main thread

// Posts a call to the open window; nothing when none is open. Holding the lock keeps the window
// from being destroyed before the call is queued; a queued call dies with its window.
template <class F> void PostToWindow(F&& Apply) {
    // Caller holds gWaitLock.
    TFormWait* window = gWindow;
    QMetaObject::invokeMethod(
        window, [window, Apply] { Apply(window); }, Qt::QueuedConnection);
}

} // namespace

// The 105 x 105 box the cube is drawn on.
class TWaitPaintBox : public QWidget {
public:
    TWaitPaintBox(TFormWait* Form) : QWidget(Form), fForm(Form) {}

protected:
    void paintEvent(QPaintEvent*) override { fForm->PaintCube(this); }

private:
    TFormWait* fForm;
};

TFormWait::TFormWait(QWidget* Owner) : TDialogRoot(Owner) {
    setObjectName(QStringLiteral("FormWait"));
    SetUseIniFile(false); // always placed by ShowWait
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(kClientWidth, kClientHeight);

    PaintBox = new TWaitPaintBox(this);
    PaintBox->setGeometry(4, 4, kPaintBoxSize, kPaintBoxSize);

    // With the box at 4 and 105 wide, left is 117 and width is 641 - 117 - 8 = 516, which keeps 8
    // pixels free at the right.
    const int left = 4 + kPaintBoxSize + 8;
    const int width = kClientWidth - left - 8;
    cxLabelHeader = new QLabel(this);
    QFont headerFont(QStringLiteral("Tahoma"));
    headerFont.setPixelSize(16);
    headerFont.setBold(true);
    cxLabelHeader->setFont(headerFont);
    QPalette palette = cxLabelHeader->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
    cxLabelHeader->setPalette(palette);
    cxLabelHeader->setGeometry(left, 10, width, 24);

    cxLabelInformation = new QLabel(this);
    cxLabelInformation->setGeometry(left, 42, width, 20);

    cxProgressBarWait = new QProgressBar(this);
    cxProgressBarWait->setGeometry(left, 76, width, 22);
    UpdateProgress();

    Timer = new QTimer(this);
    Timer->setInterval(16);
    connect(Timer, &QTimer::timeout, this, &TFormWait::Tick);
}

// gWindow is cleared only if it still points here: after HideFormWait a newer window may be
// registered before this one is destroyed.
TFormWait::~TFormWait() {
    QMutexLocker lock(&gWaitLock);
    if (gWindow == this)
        gWindow = nullptr;
}

double TFormWait::Angle() {
    return gAngle;
}

// Takes the newest text, not the one current when the call was queued: with three changes waiting,
// the first call shows the third text and the other two find nothing to do. The lock is released
// before the label is touched.
void TFormWait::ApplyPendingHeader() {
    QString text;
    {
        QMutexLocker lock(&gWaitLock);
        text = gPendingHeader;
    }
    if (cxLabelHeader->text() != text)
        cxLabelHeader->setText(text);
}

void TFormWait::ApplyPendingInformation() {
    QString text;
    {
        QMutexLocker lock(&gWaitLock);
        text = gPendingInformation;
    }
    if (cxLabelInformation->text() != text)
        cxLabelInformation->setText(text);
}

void TFormWait::ApplyMax(int Value) {
    if (Value == fMax)
        return;
    fMax = Value;
    UpdateProgress();
}

void TFormWait::ApplyPosition(int Value) {
    if (Value == fPos)
        return;
    fPos = Value;
    UpdateProgress();
}

void TFormWait::UpdateProgress() {
    const TWaitProgressView view = WaitProgressView(fMax, fPos);
    // A range of 0 to 0 is how QProgressBar shows a busy bar without a percentage.
    cxProgressBarWait->setRange(0, view.Marquee ? 0 : view.Maximum);
    cxProgressBarWait->setValue(view.Value);
    // No "%p"-style placeholders in our texts, so the format shows as it is.
    cxProgressBarWait->setFormat(view.Text);
    cxProgressBarWait->setTextVisible(!view.Text.isEmpty());
}

// The timer starts with the first paint, so no ticks run before the window is on screen.
void TFormWait::PaintCube(QWidget* Box) {
    if (FirstTime) {
        FirstTime = false;
        Timer->start();
    }
    const TWaitCubeLines lines = WaitCubeLines(gAngle);
    QPainter painter(Box);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void TFormWait::Tick() {
    gAngle = NextWaitAngle(gAngle);
    PaintBox->update();
}

void TFormWait::reject() {
    close();
}

void TFormWait::closeEvent(QCloseEvent* Event) {
    if (fHiding || CloseIt) {
        Event->accept();
        return;
    }
    // The worker may be deleted while the question is open; QPointer then turns null, hence the
    // second test after the answer.
    QPointer<TThreadEx> worker = LastThread();
    // The program is ending: its job is stopped without the question.
    if (ProgramClosing::IsClosing()) {
        if (worker) {
            worker->CleanUp();
            worker->MarkTerminated();
        }
        CloseIt = true;
        Event->accept();
        return;
    }
    // Without a running worker the window waits for its command to close it.
    if (fAsking || !worker || !worker->isRunning() || worker->IsTerminated()) {
        Event->ignore();
        return;
    }
    worker->RequestPause();
    fAsking = true;
    const TTaskButton answer = AskConfirmation(framework_texts::CancelJobQuestion(), QString(), TTaskButton::tbNo);
    fAsking = false;
    if (worker) {
        if (answer == TTaskButton::tbYes) {
            worker->CleanUp();
            worker->MarkTerminated();
        }
        // Resume() pairs with RequestPause() and follows either answer; on Yes the worker is
        // marked terminated first, so the mark is already there when it goes on.
        worker->Resume();
    }
    CloseIt = answer == TTaskButton::tbYes;
    // HideFormWait() may have run while the question was open, and then the window has to go even
    // after No.
    if (CloseIt || fHiding)
        Event->accept();
    else
        Event->ignore();
}

TFormWait* FormWait() {
    QMutexLocker lock(&gWaitLock);
    return gWindow;
}

void ShowFormWait(const QString& Header, const QString& Information, bool AtBottom) {
    {
        QMutexLocker lock(&gWaitLock);
        // A second call leaves the open window and its texts as they are.
        if (gWindow)
            return;
    }
    auto* window = new TFormWait;
    window->cxLabelHeader->setText(Header);
    window->cxLabelInformation->setText(Information);
    {
        // Registered only after the labels are filled; from here on the setters reach the window.
        QMutexLocker lock(&gWaitLock);
        gWindow = window;
        gPendingHeader = Header;
        gPendingInformation = Information;
    }
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (available.isValid())
        window->move(WaitWindowPosition(available, window->frameGeometry().size(), AtBottom));
    window->show();
    // The frame is known only once shown; place it again when it changed the size.
    if (available.isValid()) {
        const QPoint place = WaitWindowPosition(available, window->frameGeometry().size(), AtBottom);
        if (window->frameGeometry().topLeft() != place)
            window->move(place);
    }
    window->raise();
    window->activateWindow();
}

void SetFormWaitHeader(const QString& Text) {
    QMutexLocker lock(&gWaitLock);
    if (!gWindow)
        return;
    gPendingHeader = Text;
    PostToWindow([](TFormWait* w) { w->ApplyPendingHeader(); });
}

void SetFormWaitInformation(const QString& Text) {
    QMutexLocker lock(&gWaitLock);
    if (!gWindow)
        return;
    gPendingInformation = Text;
    PostToWindow([](TFormWait* w) { w->ApplyPendingInformation(); });
}

// The number travels inside the queued call, and calls queued by one thread run in order, so its
// last value is the one that stays.
void SetFormWaitMax(int Value) {
    QMutexLocker lock(&gWaitLock);
    if (gWindow)
        PostToWindow([Value](TFormWait* w) { w->ApplyMax(Value); });
}

void SetFormWaitPosition(int Value) {
    QMutexLocker lock(&gWaitLock);
    if (gWindow)
        PostToWindow([Value](TFormWait* w) { w->ApplyPosition(Value); });
}

// Unregistering first stops new posts. close() then runs outside the lock, because the destructor
// takes gWaitLock too and a QMutex is not recursive: locking it twice on one thread would
// deadlock.
void HideFormWait() {
    TFormWait* window = nullptr;
    {
        QMutexLocker lock(&gWaitLock);
        window = gWindow;
        gWindow = nullptr;
    }
    if (!window)
        return;
    // Makes closeEvent accept at once, without the question to the user.
    window->fHiding = true;
    window->close(); // freed on close, as every window of the family
}

} // namespace telvaran
