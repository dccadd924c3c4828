/*
 * Cuts each run of points into crack paths and inserts the paths of all runs in one call, so that
 * crossings between runs are found together.
 */
#include "crack/point_runs.h"

#include "crack/crossings.h"

namespace tess {

namespace {

constexpr float kStepMark = 1000.0f; // Step of points taken from drawn lines

} // namespace

std::vector<TcrackPathA> PathsFromRun(const std::vector<TPointF>& run)
{
    std::vector<TPointF> pts;
    for (const TPointF& p : run)
        if (pts.empty() || !(pts.back() == p))
            pts.push_back(p);
    std::vector<TcrackPathA> paths;
    if (pts.size() < 2)
        return paths;
    // Each piece starts at the last point of the piece before it, so a limit of 4 points turns 7
    // points into pieces 0..3 and 3..6.
    for (size_t first = 0; first + 1 < pts.size(); first += size_t(kMaxPathPointsInUse - 1)) {
        const size_t last = std::min(pts.size() - 1, first + size_t(kMaxPathPointsInUse - 1));
        TcrackPathA q;
        q.ct = int(last - first + 1);
        for (size_t i = first; i <= last; ++i) {
            TcrackPoint& c = q.pn[i - first];
            c.P = pts[i];
            c.Step = kStepMark;
            // Every piece has at least two points, so the last point can take the heading of the
            // point before it.
            c.Angle = i < last ? float(AngleOf(pts[i], pts[i + 1])) : q.pn[i - first - 1].Angle;
        }
        paths.push_back(q);
    }
    return paths;
}

void AddPointRunsAsPaths(CrackNetwork& net, const std::vector<std::vector<TPointF>>& runs)
{
    std::vector<TcrackPathA> paths;
    for (const auto& run : runs)
        for (TcrackPathA& q : PathsFromRun(run))
            paths.push_back(std::move(q));
    InsertPathsWithCrossings(net, paths);
}

} // namespace tess
