#pragma once

#include "framework/WaitWindow.h"
#include "framework/ui/DialogRoot.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace telvaran {

// The window behind ShowWait and its kin (WaitWindow.h), which the window presenter sends here.
void ShowFormWait(const QString& Header, const QString& Information, bool AtBottom);
void SetFormWaitHeader(const QString& Text);
void SetFormWaitInformation(const QString& Text);
void SetFormWaitMax(int Value);
void SetFormWaitPosition(int Value);
// Destroys the wait window (HideWait has cleared the last-worker reference).
void HideFormWait();

class TFormWait;
// The open wait window, or none. Main thread.
TFormWait* FormWait();

class TFormWait : public TDialogRoot {
    Q_OBJECT

public:
    explicit TFormWait(QWidget* Owner = nullptr);
    ~TFormWait() override;

    QWidget* PaintBox = nullptr;
    QLabel* cxLabelHeader = nullptr;
    QLabel* cxLabelInformation = nullptr;
    QProgressBar* cxProgressBarWait = nullptr;
    QTimer* Timer = nullptr;

    // The cube's angle in degrees; one for the process, so a new window turns on from there.
    static double Angle();
    int Max() const { return fMax; }
    int Pos() const { return fPos; }

    // What the queued setter calls do on the main thread.
    void ApplyPendingHeader();
    void ApplyPendingInformation();
    void ApplyMax(int Value);
    void ApplyPosition(int Value);

protected:
    // The user's close asks to cancel the last worker.
    void closeEvent(QCloseEvent* Event) override;
    // Escape goes the same way as the close box.
    void reject() override;

private:
    friend void HideFormWait();
    friend class TWaitPaintBox;
    void PaintCube(QWidget* Box);
    void Tick();
    void UpdateProgress();

    int fMax = -1;
    int fPos = -1;
    bool FirstTime = true;
    bool CloseIt = false; // the user confirmed the cancel
    bool fHiding = false; // HideWait closes it
    bool fAsking = false; // the cancel question is open
};

} // namespace telvaran
