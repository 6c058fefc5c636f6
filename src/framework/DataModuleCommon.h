#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;

namespace telvaran {

class DesktopNotifier;
class TTrayIconPort;

// The user's own options, one set per process.
struct TUserOptions {
    bool ShowBalloonHints = true; // rich hints beside controls
    bool AskOnExit = true;
};

// The process-wide common module: the tray icon that balloon messages go to and the user options.
// (The rich hint beside controls is framework/ui/RichHint.h.) Created on first use and moved to the main thread.
//
// Balloons. ShowBalloonHint shows a message only while a tray icon is registered and visible;
// otherwise it is dropped silently (a second copy of the program keeps its icon hidden) and is
// neither counted nor logged. A raised balloon goes to the tray icon when the session has a tray,
// else to the desktop's notification service over D-Bus (org.freedesktop.Notifications) when one
// runs; either way it is written to the notify log (NotifyLog.h) and counted.
// Only one balloon is on screen at a time: a new one replaces the one showing, and the replaced
// one counts as gone at once (no time-out or click signal for it). So BalloonHintCount is 1 while a
// balloon shows and 0 after it timed out or was clicked; a runner-role copy waits for 0.
class TDataModuleCommon : public QObject {
    Q_OBJECT

public:
    enum class TBalloonIconType { bitNone, bitInfo, bitWarning, bitError };

    static TDataModuleCommon& instance();

    // Start-up work of the program (not of tests): loads the language file; the stored skin is the
    // window library's business (ApplyStoredSkin). Main thread.
    void Initialize();

    // The icon to show balloons at; none (nullptr) stops balloons. Not owned. Main thread.
    void SetTrayIcon(TTrayIconPort* TrayIcon);
    TTrayIconPort* TrayIcon() const { return fTrayIcon; }
    void ShowTrayIcon();
    void HideTrayIcon();

    // Any thread: from another thread the call is handed to the main thread and returns at once.
    // TimeOutSecs <= 0 means 10 seconds.
    void ShowBalloonHint(const QString& Title, const QString& Text, int TimeOutSecs,
                         TBalloonIconType IconType);
    // Balloons on screen (0 or 1, see above). Main thread.
    int BalloonHintCount() const { return fBalloonCount; }

    TUserOptions& UserOptions() { return fUserOptions; }

    // Whether skins should also paint window frames; window frames belong to the window manager
    // here, so this is only kept and stored.
    bool ApplySkinToForms() const { return fApplySkinToForms; }
    void SetApplySkinToForms(bool Apply) { fApplySkinToForms = Apply; }

    // The time-out of the balloon on screen, for tests that cannot wait: acts as if its timer ran out.
    void ExpireBalloonHint();

    // The rich text a hint text becomes: "caption|text" a bold caption over the text, a text without
    // "|" wholly bold.
    static QString HintRichText(const QString& Hint);
    static QString BalloonIconName(TBalloonIconType IconType); // none, info, warning, error

signals:
    void BalloonHintShown();
    void BalloonHintTimedOut();
    void BalloonHintClicked();
    void BalloonHintCountChanged(int Count);

private:
    TDataModuleCommon();
    ~TDataModuleCommon() override = default;

    void ShowBalloonOnMainThread(const QString& Title, const QString& Text, int TimeOutSecs,
                                 TBalloonIconType IconType);
    void BalloonGone(bool Clicked);
    void SetBalloonCount(int Count);

    QPointer<TTrayIconPort> fTrayIcon;
    QTimer* fBalloonTimer = nullptr; // the balloon on screen; null when none
    int fBalloonCount = 0;
    DesktopNotifier* fNotifier = nullptr; // child, so it follows the module to the main thread
    TUserOptions fUserOptions;
    bool fApplySkinToForms = false;
};

using TBalloonIconType = TDataModuleCommon::TBalloonIconType;

// The tray icon as balloons need it; the window library wraps the real one (framework/ui/TrayIcon.h).
class TTrayIconPort : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The session has a tray that shows balloons; otherwise they go to the desktop's notifications.
    virtual bool SessionHasTray() const = 0;
    virtual void ShowMessage(const QString& Title, const QString& Text, TBalloonIconType IconType,
                             int TimeOutMs) = 0;

signals:
    void MessageClicked();
};

} // namespace telvaran
