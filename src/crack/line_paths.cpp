/*
 * Builds crack-path points from finished drawn lines and passes them to the crossing insertion; it
 * also generates the random tearer walk. PathFromLine and PolylinePoints only build points, each
 * headed toward its next point. AddLineAsPaths and AddPolylineAsPaths check those points, then
 * hand them to InsertWithCrossings or InsertPathsWithCrossings, which cut them against the
 * network. GenerateTearer rewrites only the line's control points, which PathFromLine's tearer
 * case then copies.
 */
#include "crack/line_paths.h"

#include "base/error.h"
#include "crack/crossings.h"
#include "drawing/smoothing.h"

#include <cmath>
#include <memory>

namespace tess {

namespace {

constexpr float kStepMark = 1000.0f; // Step of points taken from spline and polyline lines
constexpr int kSplinePathPoints = 100;
constexpr int kMaxTearerPoints = 99;
// Each step adds 1000 * g * 0.01 to the walk's budget, g being a normal deviate of mean 1 and
// deviation 0.5: about 10 per step on average, so the budget passes this value after roughly 100
// steps.
constexpr double kTearerBudget = 1000.0;

bool HasLength(const TcrackPathA& p)
{
    // Exact equality, so points that differ by any amount count as length.
    for (int k = 1; k < p.ct; ++k)
        if (!(p.pn[k].P == p.pn[0].P))
            return true;
    return false;
}

} // namespace

double GaussRandom(Random& rng, double mean, double dev) { return rng.Gauss(mean, dev); }

void TCPAfromEllipse(const Tooline& line, TcrackPathA& result)
{
    result.Clear();
    const std::vector<TPointF> q = line.EllipseOutlinePoints();
    const int n = int(q.size());
    // An empty outline leaves the cleared path with ct = 0, which AddLineAsPaths rejects.
    if (n == 0)
        return;
    result.ct = n;
    for (int i = 0; i + 1 < n; ++i) {
        result.pn[i].P = q[size_t(i)];
        result.pn[i].Angle = float(AngleOf(q[size_t(i)], q[size_t(i) + 1]));
    }
    result.pn[n - 1].P = q[size_t(n) - 1];
    // A one-point outline has no next point and gets heading 0.
    result.pn[n - 1].Angle = n >= 2 ? result.pn[n - 2].Angle : 0.0f;
}

TcrackPathA PathFromLine(const Tooline& line)
{
    TcrackPathA out;
    const int n = line.data.cpcount;
    switch (line.LineType) {
    case TLineType::LTbSPLine:
    case TLineType::LTSpRegion:
        if (n < 2)
            break;
        if (n == 2) {
            out.ct = 2;
            out.pn[0].P = line.data.CP[0].P;
            out.pn[1].P = line.data.CP[1].P;
            const float a = float(AngleOf(out.pn[0].P, out.pn[1].P));
            for (int k = 0; k < 2; ++k) {
                out.pn[k].Angle = a;
                out.pn[k].Step = kStepMark;
            }
        } else {
            auto s = std::make_unique<Tcp200>();
            line.GetSmoothPoints(0, n - 1, 1.0, 0.0, 0.0, *s);
            // Takes every second smoothed point, s->p[2k] headed toward s->p[2k + 2]; for k = 98
            // that is p[196] toward p[198]. The last point is the final smoothed point, keeping
            // the heading before it.
            for (int k = 0; k < kSplinePathPoints - 1; ++k) {
                out.pn[k].P = s->p[2 * k].P;
                out.pn[k].Angle = float(AngleOf(s->p[2 * k].P, s->p[2 * k + 2].P));
                out.pn[k].Step = kStepMark;
            }
            TcrackPoint& last = out.pn[kSplinePathPoints - 1];
            last.P = s->p[kSmoothPoints - 1].P;
            last.Angle = out.pn[kSplinePathPoints - 2].Angle;
            last.Step = kStepMark;
            out.ct = kSplinePathPoints;
        }
        break;
    case TLineType::LTtearer:
        // Fewer than 2 control points give a path that AddLineAsPaths rejects.
        out.ct = std::clamp(n, 0, kMaxCtrlPoints);
        for (int k = 0; k < out.ct; ++k) {
            out.pn[k].P = line.data.CP[k].P;
            out.pn[k].Angle = line.data.CP[k].Angle;
        }
        break;
    case TLineType::LTEllipse:
        TCPAfromEllipse(line, out);
        break;
    default:
        break;
    }
    return out;
}

std::vector<TcrackPoint> PolylinePoints(const Tooline& line)
{
    std::vector<TcrackPoint> pts;
    const int n = std::clamp(line.data.cpcount, 0, kMaxCtrlPoints);
    if (line.LineType != TLineType::LTpolyline && line.LineType != TLineType::LTPolygon)
        return pts;
    const Tcpoint* c = line.data.CP;
    for (int k = 0; k < n; ++k) {
        TcrackPoint p;
        p.P = c[k].P;
        p.Step = kStepMark;
        if (k < n - 1)
            p.Angle = float(AngleOf(c[k].P, c[k + 1].P));
        else if (n >= 2)
            p.Angle = pts[std::size_t(n) - 2].Angle;
        pts.push_back(p);
    }
    // With n = 1 the closing point equals the only point; AddPolylineAsPaths skips that
    // zero-length segment.
    if (line.LineType == TLineType::LTPolygon && n >= 1) {
        TcrackPoint p;
        p.P = c[0].P;
        p.Step = kStepMark;
        p.Angle = float(AngleOf(c[n - 1].P, c[0].P));
        pts.push_back(p);
    }
    return pts;
}

void GenerateTearer(Tooline& line, TPointF s, TPointF t, const TearerSettings& params, Random& rng)
{
    line.LineType = TLineType::LTtearer;
    Tcpoint* cp = line.data.CP;
    cp[0].P = s;
    cp[0].Angle = float(AngleOf(t, s));
    const double reach = Distance(t, s);
    double walked = 0.0, budget = 0.0;
    int i = 0;
    bool done = false;
    while (!done) {
        const double heading = cp[i].Angle + GaussRandom(rng, params.AngleMean, params.AngleDev);
        const double step = GaussRandom(rng, params.StepMean, params.StepDev);
        walked += step;
        budget += kTearerBudget * GaussRandom(rng, 1.0, 0.5) * 0.01;
        cp[i + 1].P = {float(cp[i].P.x + step * std::cos(heading)), float(cp[i].P.y + step * std::sin(heading))};
        cp[i + 1].Angle = float(heading);
        ++i;
        // Point i was just written; setting cpcount = i drops it, so a walk stopping at i = 5
        // keeps points 0 to 4.
        done = walked > reach || i >= kMaxTearerPoints || budget > kTearerBudget;
    }
    // The step that ended the walk is not kept.
    line.data.cpcount = i;
}

void AddLineAsPaths(CrackNetwork& net, const Tooline& line)
{
    const TcrackPathA q = PathFromLine(line);
    if (q.ct < 2)
        throw Error(QStringLiteral("this line gives %1 crack path points; a crack path needs at least 2").arg(q.ct));
    if (!HasLength(q))
        return; // all its points coincide: nothing to cut the picture with
    InsertWithCrossings(net, q);
}

void AddPolylineAsPaths(CrackNetwork& net, const Tooline& line)
{
    const std::vector<TcrackPoint> pts = PolylinePoints(line);
    std::vector<TcrackPathA> paths;
    for (std::size_t s = 0; s + 1 < pts.size(); ++s) {
        if (pts[s].P == pts[s + 1].P)
            continue; // two clicks on one spot
        TcrackPathA q;
        q.pn[0] = pts[s];
        q.pn[1] = pts[s + 1];
        q.ct = 2;
        paths.push_back(q);
    }
    // Consecutive segments meet only at their own ends, where the insertion makes no cut. An empty
    // list changes nothing.
    InsertPathsWithCrossings(net, paths);
}

} // namespace tess
