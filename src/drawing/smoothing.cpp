#include "drawing/smoothing.h"

#include "drawing/bspline.h"

#include <cmath>

namespace tess {

namespace {

constexpr int kSmoothFragments = kSmoothPoints - 1;
constexpr double kTwoPi = 2.0 * kPi;

// Heading of point k: the direction from the next point back to this one, in [0, 2*pi).
float BackHeading(TPointF here, TPointF next)
{
    double a = AngleOf(here, next);
    if (a < 0.0)
        a += kTwoPi;
    return float(a);
}

// Fills Width of p[1..n-1] by the taper at the distance covered, then p[0] from p[1].
void FillWidths(Tcpoint* p, int n, double CurrentL, double FullHL, double FullTL, float baseWidth,
                float lineLength)
{
    double s = CurrentL;
    for (int k = 1; k < n; ++k) {
        s += Distance(p[k - 1].P, p[k].P);
        p[k].Width = float(TaperWidth(s, baseWidth, lineLength, FullHL, FullTL));
    }
    p[0].Width = p[1].Width;
}

// Headings of every point, then unwrapped so that consecutive headings differ by at most pi:
// a curve that turns more than once keeps counting instead of jumping back by 2*pi.
void FillHeadings(Tcpoint* p, int n)
{
    for (int k = 0; k < n - 1; ++k)
        p[k].Angle = BackHeading(p[k].P, p[k + 1].P);
    p[n - 1].Angle = p[n - 2].Angle;
    if (double(p[0].Angle) > kPi)
        p[0].Angle = float(double(p[0].Angle) - kTwoPi);
    for (int k = 1; k < n; ++k) {
        // Each pass moves the difference by 2*pi towards (-pi, pi]; the headings start in [0, 2*pi)
        // and the running value grows by at most pi per point, so the loops end quickly.
        while (double(p[k].Angle) - double(p[k - 1].Angle) > kPi)
            p[k].Angle = float(double(p[k].Angle) - kTwoPi);
        while (double(p[k].Angle) - double(p[k - 1].Angle) < -kPi)
            p[k].Angle = float(double(p[k].Angle) + kTwoPi);
    }
}

} // namespace

double TaperWidth(double s, double baseWidth, float lineLength, double fullHL, double fullTL)
{
    const double tailStart = double(float(double(lineLength) - fullTL));
    if (s >= tailStart && fullTL > 0.0)
        return baseWidth * (1.0 - (s - tailStart) / fullTL);
    if (s <= fullHL && fullHL > 0.0)
        return baseWidth * s / fullHL;
    return baseWidth;
}

void Tooline::GetSmoothPoints(int startid, int endid, double CurrentL, double FullHL, double FullTL,
                              Tcp200& result) const
{
    if (data.cpcount < 3)
        return;
    if (startid < 0 || endid >= data.cpcount || startid > endid)
        return;

    const bool closed = LineType == TLineType::LTSpRegion && data.cpcount > 3;
    TBSpline curve;
    curve.SetInterpolated(true);
    curve.SetClosed(closed);
    for (int i = startid; i <= endid; ++i)
        curve.AddPoint(data.CP[i].P);
    curve.SetFragments(kSmoothFragments);
    const Toopoints samples = curve.outputPoints();
    for (int k = 0; k < kSmoothPoints; ++k)
        result.p[k].P = samples.points[k];
    result.Length = float(curve.TotalLength());

    if (!closed) {
        // Both ends sit exactly on their control points. The curve's own end points are weighted
        // sums kept in single precision and may miss by a rounding step, and a line snapped to a
        // path end must share that end exactly.
        result.p[0].P = data.CP[startid].P;
        result.p[kSmoothPoints - 1].P = data.CP[endid].P;
    }

    FillWidths(result.p, kSmoothPoints, CurrentL, FullHL, FullTL, data.BaseWidth, LineLength);
    FillHeadings(result.p, kSmoothPoints);
}

void Tooline::GetSmoothPoints1k(int startid, int endid, double CurrentL, double FullHL,
                                double FullTL, Tcp1k& result) const
{
    if (data.cpcount < 1)
        return;
    if (startid < 0 || endid >= data.cpcount || startid > endid)
        return;

    TBSpline curve;
    curve.SetInterpolated(true);
    curve.SetClosed(false);
    for (int i = startid; i <= endid; ++i)
        curve.AddPoint(data.CP[i].P);
    curve.SetFragments(kSmoothFragments);
    for (int k = 0; k < kSmoothPoints1k; ++k) {
        const float t = float(double(k) / double(kSmoothPoints1k - 1));
        result.p[k].P = curve.Value(double(t));
    }
    result.Length = float(curve.TotalLength());

    FillWidths(result.p, kSmoothPoints1k, CurrentL, FullHL, FullTL, data.BaseWidth, LineLength);
    FillHeadings(result.p, kSmoothPoints1k);
}

} // namespace tess
