/*
 * Raises balloon messages at the tray icon or as desktop notifications, and keeps track of the one
 * on screen. ShowBalloonHint brings a request to the module's thread, where
 * ShowBalloonOnMainThread logs it, sends it out and starts a timer. A click from either outlet, or
 * the timer running out, ends in BalloonGone, which clears the timer and the count before it
 * signals the outcome. These steps share fBalloonTimer: non-null means that a balloon is showing.
 */
#include "framework/DataModuleCommon.h"

#include "framework/DesktopNotifier.h"
#include "framework/Localization.h"
#include "framework/NotifyLog.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <mutex>

namespace telvaran {

namespace {

QString FreedesktopIconOf(TBalloonIconType Type) {
    switch (Type) {
    case TBalloonIconType::bitInfo:
        return QStringLiteral("dialog-information");
    case TBalloonIconType::bitWarning:
        return QStringLiteral("dialog-warning");
    case TBalloonIconType::bitError:
        return QStringLiteral("dialog-error");
    case TBalloonIconType::bitNone:
        break;
    }
    return {};
}

} // namespace

TDataModuleCommon& TDataModuleCommon::instance() {
    // Owned by the application object; made again if a new application object replaced it.
    static QPointer<TDataModuleCommon> module;
    // The first call may come from any thread, so the look at the pointer and the creation have to
    // be one step.
    static std::mutex lock;
    const std::lock_guard guard(lock);
    if (!module) {
        module = new TDataModuleCommon;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            // Moved before it gets its parent: an object with a parent cannot change threads, and
            // parent and child must live in the same one.
            module->moveToThread(app->thread());
            module->setParent(app);
        }
    }
    return *module;
}

TDataModuleCommon::TDataModuleCommon() : fNotifier(new DesktopNotifier(this)) {
    connect(fNotifier, &DesktopNotifier::Clicked, this, [this] { BalloonGone(true); });
}

void TDataModuleCommon::Initialize() {
    LoadLanguageFile();
}

void TDataModuleCommon::SetTrayIcon(TTrayIconPort* TrayIcon) {
    // Cut off first, so that a late click on the old icon cannot end a balloon raised at the new
    // one.
    if (fTrayIcon)
        disconnect(fTrayIcon, nullptr, this, nullptr);
    fTrayIcon = TrayIcon;
    if (fTrayIcon)
        connect(fTrayIcon, &TTrayIconPort::MessageClicked, this, [this] { BalloonGone(true); });
}

void TDataModuleCommon::ShowTrayIcon() {
    if (fTrayIcon)
        fTrayIcon->Show();
}

void TDataModuleCommon::HideTrayIcon() {
    if (fTrayIcon)
        fTrayIcon->Hide();
}

void TDataModuleCommon::ShowBalloonHint(const QString& Title, const QString& Text, int TimeOutSecs,
                                        TBalloonIconType IconType) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [=, this] { ShowBalloonOnMainThread(Title, Text, TimeOutSecs, IconType); },
            Qt::QueuedConnection);
        return;
    }
    ShowBalloonOnMainThread(Title, Text, TimeOutSecs, IconType);
}

void TDataModuleCommon::ShowBalloonOnMainThread(const QString& Title, const QString& Text, int TimeOutSecs,
                                                TBalloonIconType IconType) {
    if (!fTrayIcon || !fTrayIcon->IsVisible())
        return; // a hidden icon drops balloons
    // 3 gives 3000 ms; 0 or a negative value gives 10000 ms.
    const int timeOutMs = (TimeOutSecs > 0 ? TimeOutSecs : 10) * 1000;

    LogBalloon(BalloonIconName(IconType), Title, Text);
    if (fTrayIcon->SessionHasTray())
        fTrayIcon->ShowMessage(Title, Text, IconType, timeOutMs);
    else
        fNotifier->Notify(Title, Text, FreedesktopIconOf(IconType), timeOutMs);

    // The new balloon replaces the one on screen, whose count goes with it.
    delete fBalloonTimer;
    fBalloonTimer = new QTimer(this);
    fBalloonTimer->setSingleShot(true);
    connect(fBalloonTimer, &QTimer::timeout, this, [this] { BalloonGone(false); });
    fBalloonTimer->start(timeOutMs);
    // When one balloon replaces another the count stays 1, so no count change is signalled, only
    // BalloonHintShown.
    SetBalloonCount(1);
    emit BalloonHintShown();
}

void TDataModuleCommon::ExpireBalloonHint() {
    BalloonGone(false);
}

void TDataModuleCommon::BalloonGone(bool Clicked) {
    // A click after the time-out, or a second click, finds no timer and is ignored, so a balloon
    // ends with one signal at most.
    if (!fBalloonTimer)
        return;
    fBalloonTimer->deleteLater(); // may be running its own time-out signal
    // Cleared before the signals: a slot that raises a new balloon would otherwise delete this
    // timer while it may still be emitting.
    fBalloonTimer = nullptr;
    SetBalloonCount(0);
    if (Clicked)
        emit BalloonHintClicked();
    else
        emit BalloonHintTimedOut();
}

void TDataModuleCommon::SetBalloonCount(int Count) {
    Count = qMax(Count, 0);
    if (Count == fBalloonCount)
        return;
    fBalloonCount = Count;
    emit BalloonHintCountChanged(Count);
}

QString TDataModuleCommon::BalloonIconName(TBalloonIconType IconType) {
    switch (IconType) {
    case TBalloonIconType::bitInfo:
        return QStringLiteral("info");
    case TBalloonIconType::bitWarning:
        return QStringLiteral("warning");
    case TBalloonIconType::bitError:
        return QStringLiteral("error");
    case TBalloonIconType::bitNone:
        break;
    }
    return QStringLiteral("none");
}

QString TDataModuleCommon::HintRichText(const QString& Hint) {
    const auto html = [](const QString& Text) {
        // Escaped first, so that the <br> tags added afterwards stay tags. "\r\n" goes before
        // "\n", or a stray "\r" would remain.
        return Text.toHtmlEscaped()
            .replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
            .replace(u'\n', QStringLiteral("<br>"));
    };
    // Only the first bar divides: "Save|a|b" becomes a bold "Save" over "a|b".
    const qsizetype bar = Hint.indexOf(u'|');
    if (bar < 0)
        return QStringLiteral("<b>%1</b>").arg(html(Hint));
    // Both parts go into one arg call, so a "%2" inside the caption is not taken for a
    // placeholder.
    return QStringLiteral("<b>%1</b><br>%2").arg(html(Hint.left(bar)), html(Hint.mid(bar + 1)));
}

} // namespace telvaran
