#pragma once

#include "framework/DataModuleCommon.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace telvaran {

// Who this installation is, as the news tables record it; the three numbers as text, as the
// identity queries answer them. An empty TVId (no support module) is recorded as NULL.
struct TNewsClient {
    QString GUId; // braced text form
    QString LicenseNo;
    QString TerminalNo;
    QString TVId;
};

// What the news check needs from outside: the clock, the balloons and the browser. Balloons may be
// raised from a worker thread.
struct TNewsEnvironment {
    std::function<QDateTime()> Now;
    std::function<void(const QString& title, const QString& text, int timeOutSecs, TBalloonIconType icon)>
        ShowBalloon;
    std::function<void(const QString& url)> OpenLink;
    // Shows a news item's balloon; ShowBalloon when unset.
    std::function<void(const QString& title, const QString& text, int timeOutSecs, TBalloonIconType icon)>
        ShowNewsBalloon;

    // The program's own: the system clock, the tray's balloons, the configured browser.
    static TNewsEnvironment Program();
};

// The state the tray window keeps between checks.
struct TNewsState {
    int ViewId = -1;        // View_Id of the last view row a showing pass examined
    bool NeedClick = false; // News_NeedClick of that row's item
};

// One news check on the calling thread's connection: registers the installation, creates the
// missing view rows and shows at most one due item. Every failure ends in its error balloon.
class TNewsCheck {
public:
    static void Run(QSqlDatabase& db, const TNewsClient& client, const TNewsEnvironment& env,
                    TNewsState& state);

    // A balloon was clicked: the view row of state.ViewId is marked clicked and its item's link
    // opened. Throws std::runtime_error on database errors, which the caller records.
    static void Click(QSqlDatabase& db, const TNewsState& state, const TNewsEnvironment& env);
};

} // namespace telvaran
