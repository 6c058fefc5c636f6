/*
 * Runs the news check and the news click on worker threads and carries their results back to the
 * main thread. Each worker gets copies of the client, environment and state, and reports by
 * posting lambdas to the application object. fState and the flags change in those lambdas, which
 * first test a QPointer because the notifier may be gone by then. The database module has no such
 * guard, so it must outlive the workers.
 */
#include "vendorlink/NewsNotifier.h"

#include "framework/DataModuleCommon.h"
#include "framework/Threads.h"
#include "vendorlink/DataModuleDataBaseTelvaran.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <stdexcept>

namespace telvaran {

TNewsNotifier::TNewsNotifier(TDataModuleDataBaseTelvaran& database, std::function<TNewsClient()> Client,
                             TNewsEnvironment Environment, std::function<void(bool)> SetTimerEnabled,
                             QObject* parent)
    : QObject(parent), fDatabase(database), fClient(std::move(Client)), fEnvironment(std::move(Environment)),
      fSetTimerEnabled(std::move(SetTimerEnabled)) {
    // Another balloon replaces the news balloon; a timed-out or clicked one is gone.
    TDataModuleCommon& common = TDataModuleCommon::instance();
    // The news balloon's own BalloonHintShown must not clear the flag, so a signal that arrives
    // while fShowingNews is set, during the show call in Timer1Timer, is ignored.
    connect(&common, &TDataModuleCommon::BalloonHintShown, this, [this] {
        if (!fShowingNews)
            fNewsOnScreen = false;
    });
    connect(&common, &TDataModuleCommon::BalloonHintTimedOut, this, [this] { fNewsOnScreen = false; });
}

void TNewsNotifier::Timer1Timer() {
    if (fChecking)
        return;
    // Set before the worker exists and cleared in its last posted step, so a call in between
    // starts no second check.
    fChecking = true;
    if (fSetTimerEnabled)
        fSetTimerEnabled(false);
    const TNewsClient client = fClient ? fClient() : TNewsClient{};
    const TNewsEnvironment env = fEnvironment;
    const TNewsState start = fState;
    TDataModuleDataBaseTelvaran* database = &fDatabase;
    QPointer<TNewsNotifier> self(this);
    // Not RunThread: nobody waits for the check, and the wait window's cancel must keep acting on
    // the job its user is waiting for.
    auto* worker = new TThreadEx([database, client, env, start, self] {
        // The check changes this local copy; fState is replaced later, on the main thread.
        TNewsState state = start;
        TNewsEnvironment checkEnv = env;
        // The news balloon goes up on the main thread, which then knows it is the one on screen.
        checkEnv.ShowNewsBalloon = [&state, self, show = env.ShowBalloon](const QString& title,
                                                                          const QString& text, int timeOut,
                                                                          TBalloonIconType icon) {
            // Copied at the moment of the call: the posted lambda runs later, when state may have
            // changed or gone with the worker.
            const TNewsState shown = state;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, shown, show, title, text, timeOut, icon] {
                    if (self) {
                        // Stored before the balloon goes up, so a click made while the check is
                        // still running finds the item's ViewId.
                        self->fState = shown;
                        self->fShowingNews = true;
                    }
                    show(title, text, timeOut, icon);
                    // Tested again because show is a callback from outside, and the notifier could
                    // be destroyed while it runs.
                    if (self) {
                        self->fShowingNews = false;
                        self->fNewsOnScreen = true;
                    }
                },
                Qt::QueuedConnection);
        };
        {
            TThreadConnections connections(*database);
            // Declared after connections, so this handle is released before them.
            QSqlDatabase db = database->Connection(TVendorConnection::Zezod);
            TNewsCheck::Run(db, client, checkEnv, state);
        }
        // Posted from the same thread to the same object as the news balloon, so it runs after
        // that balloon was shown.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, state] {
                if (!self)
                    return;
                self->fState = state;
                self->fChecking = false;
                if (self->fSetTimerEnabled)
                    self->fSetTimerEnabled(true);
                emit self->CheckFinished();
            },
            Qt::QueuedConnection);
    });
    worker->start();
}

void TNewsNotifier::TrayIconBalloonHintClick() {
    const bool news = fNewsOnScreen;
    // Cleared first, so a second click on the same balloon does nothing.
    fNewsOnScreen = false;
    if (!news || fState.ViewId <= 0)
        return;
    const TNewsState state = fState;
    TDataModuleDataBaseTelvaran* database = &fDatabase;
    QPointer<TNewsNotifier> self(this);
    TNewsEnvironment env = fEnvironment;
    // The browser starts from the main thread, like every other process the tray starts.
    const auto open = env.OpenLink;
    // Queued ahead of the finishing step below, so the link is opened before ClickFinished is
    // emitted.
    env.OpenLink = [open](const QString& url) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [open, url] { open(url); }, Qt::QueuedConnection);
    };
    auto* worker = new TThreadEx([database, state, env, self] {
        QString failure;
        {
            TThreadConnections connections(*database);
            QSqlDatabase db = database->Connection(TVendorConnection::Zezod);
            try {
                TNewsCheck::Click(db, state, env);
            } catch (const std::exception& e) {
                failure = QString::fromStdString(e.what());
            }
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, failure] {
                if (!self)
                    return;
                emit self->ClickFinished();
                if (!failure.isEmpty() && self->OnClickError)
                    self->OnClickError(failure);
            },
            Qt::QueuedConnection);
    });
    worker->start();
}

} // namespace telvaran
