#pragma once

#include "framework/DialogRoot.h"

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

class QLabel;
class QProgressBar;
class QTimer;

namespace telvaran {

// The wait window shown while a job runs: header, information line, progress bar and a spinning
// cube; closing it offers to cancel the last worker. At most one exists at a time.
//
// ShowWait and HideWait belong to the main thread. The four setters may be called from any thread;
// they do nothing while no wait window is open, store their value and queue its application on
// the main thread (the texts through pending fields under a lock).
void ShowWait(const QString& Header, const QString& Information, bool AtBottom = false);
void SetWaitHeader(const QString& Text);
void SetWaitInformation(const QString& Text);
void SetWaitMax(int Value);      // negative: marquee again
void SetWaitPosition(int Value); // negative: marquee again
// Clears the last-worker reference and destroys the wait window.
void HideWait();

class TFormWait;
// The open wait window, or none. Main thread.
TFormWait* FormWait();

// How the progress bar shows a maximum and position (-1 while not given).
struct TWaitProgressView {
    bool Marquee = true;
    int Maximum = 0; // the bar's range is 0..Maximum; 0..0 is Qt's marquee
    int Value = 0;
    QString Text; // "%45"; empty: no text
};
TWaitProgressView WaitProgressView(int Max, int Pos);

// The cube's 12 edges in paint-box pixels at the angle (degrees), z dropped, coordinates rounded
// to the nearest integer (ties to even).
using TWaitCubeLines = std::array<QLine, 12>;
TWaitCubeLines WaitCubeLines(double AngleDegrees);
// The angle of the next animation tick: 3.6 degrees on, back below 360.
double NextWaitAngle(double AngleDegrees);

// Top-left corner of a window of FrameSize within a screen's available area: centred, or with
// AtBottom horizontally centred with its bottom edge 50 pixels above the area's bottom.
QPoint WaitWindowPosition(const QRect& Available, const QSize& FrameSize, bool AtBottom);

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
    friend void HideWait();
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
