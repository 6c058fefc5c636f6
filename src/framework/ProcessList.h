#pragma once

#include "platform/Process.h"

#include <QObject>

#include <functional>

class QTimer;

namespace telvaran {

// The running processes kept current: while active, the list is rebuilt once at activation and
// then every UpDateInterval milliseconds (1000 by default) on the owner's thread. CancelUpdate,
// when set, may skip a refresh; Updated follows every refresh.
class TProcessList : public QObject {
    Q_OBJECT

public:
    explicit TProcessList(QObject* Parent = nullptr);

    bool Active() const { return fActive; }
    void SetActive(bool On);
    int UpDateInterval() const;
    void SetUpDateInterval(int Milliseconds);

    const TProcessInfo& Processes() const { return fProcesses; }

    std::function<bool()> CancelUpdate; // true: keep the list as it is this time

signals:
    void Updated();

private:
    void Refresh();

    TProcessInfo fProcesses;
    QTimer* fTimer = nullptr;
    bool fActive = false;
};

} // namespace telvaran
