#pragma once

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

namespace telvaran {

// The wait window shown while a job runs: header, information line, progress bar and a spinning
// cube; closing it offers to cancel the last worker. At most one exists at a time. The window
// itself is TFormWait (framework/ui/FormWait.h); these calls reach it through the presenter and do
// nothing without one.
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

} // namespace telvaran
