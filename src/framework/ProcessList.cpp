/*
 * Rebuilds the process list from a repeating timer that runs only while the object is active.
 */
#include "framework/ProcessList.h"

#include <QTimer>

namespace telvaran {

TProcessList::TProcessList(QObject* Parent) : QObject(Parent), fTimer(new QTimer(this)) {
    fTimer->setInterval(1000);
    connect(fTimer, &QTimer::timeout, this, &TProcessList::Refresh);
}

void TProcessList::SetActive(bool On) {
    if (On == fActive)
        return;
    fActive = On;
    if (!On) {
        fTimer->stop();
        return;
    }
    fTimer->start();
    // The timer first fires a full interval from now, so the list is filled here at once.
    Refresh();
}

int TProcessList::UpDateInterval() const {
    return fTimer->interval();
}

void TProcessList::SetUpDateInterval(int Milliseconds) {
    // Zero would make the timer fire on every pass of the event loop.
    fTimer->setInterval(std::max(1, Milliseconds));
}

void TProcessList::Refresh() {
    if (!fActive || (CancelUpdate && CancelUpdate()))
        return;
    fProcesses.UpDateProcesses();
    emit Updated();
}

} // namespace telvaran
