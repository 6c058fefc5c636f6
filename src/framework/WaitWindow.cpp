/*
 * Holds the wait window's arithmetic and the calls that drive it. The calls pass their arguments
 * to the current presenter, if there is one. The view, cube, angle and position functions depend
 * on their arguments alone, so they can be tested without a window.
 */
#include "framework/WaitWindow.h"

#include "framework/Presenter.h"
#include "framework/Threads.h"

#include <cmath>
#include <numbers>

namespace telvaran {

namespace {

// A corner lies 30 * sqrt(3), about 51.96, from the cube's middle, so at any angle the rounded
// coordinates stay within 0..104.
constexpr int kCubeCentre = 52;
constexpr int kBottomGap = 50;

struct TPoint3 {
    double x, y, z;
};

TPoint3 RotateX(TPoint3 p, double a) {
    return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
}
TPoint3 RotateY(TPoint3 p, double a) {
    return {p.x * std::cos(a) + p.z * std::sin(a), p.y, -p.x * std::sin(a) + p.z * std::cos(a)};
}
TPoint3 RotateZ(TPoint3 p, double a) {
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z};
}

} // namespace

TWaitProgressView WaitProgressView(int Max, int Pos) {
    TWaitProgressView view;
    // Until both numbers are given, the default view with its marquee stands.
    if (Max < 0 || Pos < 0)
        return view;
    view.Marquee = false;
    // Qt shows 0..0 as a marquee; an empty bar needs a range.
    view.Maximum = Max > 0 ? Max : 1;
    // A position past the maximum fills the bar, but the text below is then left out.
    view.Value = Pos < view.Maximum ? Pos : view.Maximum;
    if (Max > 0 && Pos <= Max)
        view.Text = QLatin1Char('%') + QString::number(static_cast<qint64>(Pos) * 100 / Max);
    return view;
}

TWaitCubeLines WaitCubeLines(double AngleDegrees) {
    static constexpr TPoint3 kCorners[8] = {{-30, 30, -30}, {30, 30, -30}, {-30, -30, -30}, {30, -30, -30},
                                            {-30, 30, 30},  {30, 30, 30},  {-30, -30, 30},  {30, -30, 30}};
    // Corner numbers here count from 1, hence the - 1 where the lines are built.
    static constexpr int kEdges[12][2] = {{1, 2}, {2, 4}, {4, 3}, {3, 1}, {1, 5}, {2, 6},
                                          {3, 7}, {4, 8}, {5, 6}, {6, 8}, {8, 7}, {7, 5}};
    const double a = AngleDegrees * std::numbers::pi / 180;
    QPoint points[8];
    for (int i = 0; i < 8; ++i) {
        // A fixed tilt of 10 degrees about x and 30 about y comes first, so the cube does not face
        // the viewer squarely at angle 0. Corner 1 then lands at about (-38.1, 34.8), which is
        // pixel (14, 17); y is flipped because it grows downwards on screen.
        TPoint3 p = RotateZ(RotateY(RotateX(kCorners[i], 0.17453292), 0.5235988), 0);
        p = RotateZ(RotateY(RotateX(p, a), a), a);
        points[i] = QPoint(static_cast<int>(std::nearbyint(p.x)) + kCubeCentre,
                           kCubeCentre - static_cast<int>(std::nearbyint(p.y)));
    }
    TWaitCubeLines lines;
    for (int i = 0; i < 12; ++i)
        lines[i] = QLine(points[kEdges[i][0] - 1], points[kEdges[i][1] - 1]);
    return lines;
}

double NextWaitAngle(double AngleDegrees) {
    AngleDegrees += 3.6;
    // One subtraction is enough for an angle that was below 360; a full turn takes 100 ticks.
    if (AngleDegrees >= 360)
        AngleDegrees -= 360;
    return AngleDegrees;
}

QPoint WaitWindowPosition(const QRect& Available, const QSize& FrameSize, bool AtBottom) {
    const int x = Available.x() + (Available.width() - FrameSize.width()) / 2;
    // For a 1920x1080 area at the origin and a 400x200 frame, y is 830 at the bottom and 440
    // centred.
    const int y = AtBottom ? Available.y() + Available.height() - kBottomGap - FrameSize.height()
                           : Available.y() + (Available.height() - FrameSize.height()) / 2;
    return {x, y};
}

void ShowWait(const QString& Header, const QString& Information, bool AtBottom) {
    if (TPresenter* presenter = Presenter())
        presenter->ShowWait(Header, Information, AtBottom);
}

void SetWaitHeader(const QString& Text) {
    if (TPresenter* presenter = Presenter())
        presenter->SetWaitHeader(Text);
}

void SetWaitInformation(const QString& Text) {
    if (TPresenter* presenter = Presenter())
        presenter->SetWaitInformation(Text);
}

void SetWaitMax(int Value) {
    if (TPresenter* presenter = Presenter())
        presenter->SetWaitMax(Value);
}

void SetWaitPosition(int Value) {
    if (TPresenter* presenter = Presenter())
        presenter->SetWaitPosition(Value);
}

void HideWait() {
    // Runs before the presenter is looked up, so the reference is dropped even without one.
    ClearLastThread();
    if (TPresenter* presenter = Presenter())
        presenter->HideWait();
}

} // namespace telvaran
