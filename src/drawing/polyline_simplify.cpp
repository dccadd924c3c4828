/*
 * Douglas-Peucker simplification on a copy with consecutive repeats removed: each span between two
 * kept points is split at its farthest interior point until every point lies within the tolerance.
 */
#include "drawing/polyline_simplify.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tess {

double DistanceToSegment(QPointF q, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = 0.0;
    // A zero-length segment leaves t at 0, so the distance is measured to a.
    if (len2 > 0.0)
        t = std::clamp(((q.x() - a.x()) * dx + (q.y() - a.y()) * dy) / len2, 0.0, 1.0);
    return std::hypot(q.x() - (a.x() + t * dx), q.y() - (a.y() + t * dy));
}

std::vector<QPointF> SimplifyPolyline(const std::vector<QPointF>& input, double tolerance)
{
    std::vector<QPointF> pts;
    pts.reserve(input.size());
    for (const QPointF& p : input)
        if (pts.empty() || pts.back() != p)
            pts.push_back(p);
    if (pts.size() <= 2)
        return pts;

    std::vector<char> keep(pts.size(), 0);
    keep.front() = keep.back() = 1;
    // An explicit stack: a long polyline would otherwise recurse deeply.
    std::vector<std::pair<size_t, size_t>> spans{{0, pts.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        double worst = -1.0;
        size_t at = first;
        for (size_t i = first + 1; i < last; ++i) {
            const double d = DistanceToSegment(pts[i], pts[first], pts[last]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        // A span with no interior point leaves worst at -1 and is not split again; a farthest
        // point exactly at the tolerance also ends the span.
        if (worst > tolerance) {
            keep[at] = 1;
            spans.push_back({first, at});
            spans.push_back({at, last});
        }
    }
    std::vector<QPointF> out;
    for (size_t i = 0; i < pts.size(); ++i)
        if (keep[i])
            out.push_back(pts[i]);
    return out;
}

} // namespace tess
