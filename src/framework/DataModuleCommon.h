#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

class QLabel;
class QTimer;
class QWidget;

namespace telvaran {

class DesktopNotifier;

// The user's own options, one set per process.
struct TUserOptions {
    bool ShowBalloonHints = true; // rich hints beside controls
    bool AskOnExit = true;
};

// The process-wide common module: the tray icon that balloon messages go to, the rich hint
// beside controls and the user options. Created on first use and moved to the main thread.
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

    // Start-up work of the program (not of tests): loads the language file and applies the skin
    // stored in Telvaran.Ini. Main thread.
    void Initialize();

    // The icon to show balloons at; none (nullptr) stops balloons. Not owned. Main thread.
    void SetTrayIcon(QSystemTrayIcon* TrayIcon);
    QSystemTrayIcon* TrayIcon() const { return fTrayIcon; }
    void ShowTrayIcon();
    void HideTrayIcon();

    // Any thread: from another thread the call is handed to the main thread and returns at once.
    // TimeOutSecs <= 0 means 10 seconds.
    void ShowBalloonHint(const QString& Title, const QString& Text, int TimeOutSecs,
                         TBalloonIconType IconType);
    // Balloons on screen (0 or 1, see above). Main thread.
    int BalloonHintCount() const { return fBalloonCount; }

    // A rich hint at the control's bottom-left corner, only while the user option
    // ShowBalloonHints is on: "caption|text" shows a bold caption over the text, a text without
    // "|" is shown wholly bold. Replaces the hint on screen. Main thread.
    void ShowHint(QWidget* Control, const QString& Hint);
    void HideHint();
    bool HintActive() const;
    // The hint's rich text as shown (empty when none), for callers that need to know.
    QString HintText() const;

    TUserOptions& UserOptions() { return fUserOptions; }

    // Whether skins should also paint window frames; window frames belong to the window manager
    // here, so this is only kept and stored.
    bool ApplySkinToForms() const { return fApplySkinToForms; }
    void SetApplySkinToForms(bool Apply) { fApplySkinToForms = Apply; }

    // The time-out of the balloon on screen, for tests that cannot wait: acts as if its timer ran out.
    void ExpireBalloonHint();

    // The rich text a hint text becomes.
    static QString HintRichText(const QString& Hint);
    static QString BalloonIconName(TBalloonIconType IconType); // none, info, warning, error

signals:
    void BalloonHintShown();
    void BalloonHintTimedOut();
    void BalloonHintClicked();
    void BalloonHintCountChanged(int Count);

private:
    TDataModuleCommon();
    ~TDataModuleCommon() override;

    void ShowBalloonOnMainThread(const QString& Title, const QString& Text, int TimeOutSecs,
                                 TBalloonIconType IconType);
    void BalloonGone(bool Clicked);
    void SetBalloonCount(int Count);

    QPointer<QSystemTrayIcon> fTrayIcon;
    QTimer* fBalloonTimer = nullptr; // the balloon on screen; null when none
    int fBalloonCount = 0;
    DesktopNotifier* fNotifier = nullptr; // child, so it follows the module to the main thread
    QPointer<QLabel> fHint;
    TUserOptions fUserOptions;
    bool fApplySkinToForms = false;
};

using TBalloonIconType = TDataModuleCommon::TBalloonIconType;

} // namespace telvaran
