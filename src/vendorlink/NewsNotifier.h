#pragma once

#include "vendorlink/NewsCheck.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace telvaran {

class TDataModuleDataBaseTelvaran;

// The tray's side of the news: Timer1's check and the balloon clicks. The database work runs on
// a worker with its own connection, so a slow or unreachable server never holds up the tray; the
// balloons come in the same order as if it ran on the main thread. The timer is stopped while a
// check runs and started again when it ends, however it ends, so the next check is one interval
// after this one. Main thread.
//
// A click counts for the news only while the news balloon is the one on screen: a click on any
// other balloon (an error, a command's message) must not mark the item clicked or open its link.
class TNewsNotifier : public QObject {
    Q_OBJECT
public:
    // Client: asked on the main thread at each check. SetTimerEnabled: stops or starts Timer1.
    TNewsNotifier(TDataModuleDataBaseTelvaran& database, std::function<TNewsClient()> Client,
                  TNewsEnvironment Environment, std::function<void(bool)> SetTimerEnabled,
                  QObject* parent = nullptr);

    void Timer1Timer();
    void TrayIconBalloonHintClick();

    bool Checking() const { return fChecking; }
    // The balloon on screen is the news item of State().ViewId.
    bool NewsBalloonOnScreen() const { return fNewsOnScreen; }
    const TNewsState& State() const { return fState; }
    void SetState(const TNewsState& state) { fState = state; }

    // A click's database error, on the main thread. The program writes it to the local log, as
    // the general error handler would; it must not throw.
    std::function<void(const QString&)> OnClickError;

signals:
    void CheckFinished();
    void ClickFinished();

private:
    TDataModuleDataBaseTelvaran& fDatabase;
    std::function<TNewsClient()> fClient;
    TNewsEnvironment fEnvironment;
    std::function<void(bool)> fSetTimerEnabled;
    TNewsState fState;
    bool fChecking = false;
    bool fShowingNews = false;
    bool fNewsOnScreen = false;
};

} // namespace telvaran
