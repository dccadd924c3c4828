#pragma once
// Small helpers shared by the cutting passes of the filler (cut pieces, rows of cut tiles, sliver
// absorbing, settling): a convex piece as a clipping loop, axis-aligned boxes that rule out pairs
// of polygons before any clipping is asked for, and the centroid of a set of loops.

#include "geometry/polygon_clip.h"
#include "tiles/fill_geometry.h"

#include <algorithm>
#include <cmath>

namespace tess::fill {

// The convex piece's corners as a loop for the clipping functions.
inline Polygon PolyLoop(const Poly& p)
{
    Polygon loop;
    for (int i = 0; i < p.n; ++i)
        loop.push_back({p.v[size_t(i)].x, p.v[size_t(i)].y});
    return loop;
}

// An axis-aligned box; empty (meeting nothing) until a point is added.
struct CutBox {
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;

    void Add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    void Add(const Polygons& ps)
    {
        for (const Polygon& p : ps)
            for (const PointD& q : p)
                Add(q.x, q.y);
    }
    CutBox Grown(double d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
    bool Meets(const CutBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    Polygon Loop() const { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
};

inline CutBox BoxOf(const Polygons& ps)
{
    CutBox b;
    b.Add(ps);
    return b;
}

// One loop's box, without copying it into a set (BoxOf({loop}) lands here too).
inline CutBox BoxOf(const Polygon& p)
{
    CutBox b;
    for (const PointD& q : p)
        b.Add(q.x, q.y);
    return b;
}

// The centroid of a set of loops; the middle of their box where they hold no area.
inline Vec Centroid(const Polygons& ps)
{
    double a = 0.0, x = 0.0, y = 0.0;
    for (const Polygon& p : ps)
        for (size_t i = 0; i < p.size(); ++i) {
            const PointD u = p[i], v = p[(i + 1) % p.size()];
            const double c = u.x * v.y - v.x * u.y;
            a += c;
            x += (u.x + v.x) * c;
            y += (u.y + v.y) * c;
        }
    if (std::fabs(a) < 1e-12) {
        const CutBox b = BoxOf(ps);
        return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    }
    return {x / (3 * a), y / (3 * a)};
}

} // namespace tess::fill
