#pragma once
// Exact checks of a filled plan with polygon areas (through the Clipper wrapper): the covered share
// of the regions, cells that leave their region, cells that overlap, regions left empty.

#include "crack/crack_network.h"
#include "geometry/polygon_clip.h"
#include "tiles/auto_fill.h"
#include "tiles/cell_plan.h"
#include "tiles/cut_piece_mark.h"

#include <cmath>
#include <optional>

#include <algorithm>
#include <string>
#include <vector>

namespace tess::test {

inline Polygon CellPolygon(const TCell& c)
{
    Polygon p;
    for (int i = 0; i < c.OutlineCount; ++i)
        p.push_back({double(c.Outline[i].x), double(c.Outline[i].y)});
    return p;
}

// The region's outline in cell-plan units.
inline Polygon RegionPolygon(const TcrackRegion& r, float cellPlanScale = 2.0f)
{
    Polygon p;
    for (int i = 0; i < r.ct && i < int(r.pn.size()); ++i)
        p.push_back({double(r.pn[size_t(i)].x) / cellPlanScale, double(r.pn[size_t(i)].y) / cellPlanScale});
    return p;
}

// The whole tile's centre of a cut piece, cell-plan units.
inline std::optional<TPointF> CutTileCentre(const TCell& c)
{
    const auto box = CutPieceBox(c);
    if (!box)
        return std::nullopt;
    const double cs = std::cos(double(c.CellAngle)), sn = std::sin(double(c.CellAngle));
    return TPointF{float(c.Pos.x + cs * box->Centre.x - sn * box->Centre.y),
                   float(c.Pos.y + sn * box->Centre.x + cs * box->Centre.y)};
}

// Two convex parts of one cut tile: they touch along the cut, which is no overlap.
inline bool SameCutTile(const TCell& a, const TCell& b)
{
    const auto x = CutTileCentre(a), y = CutTileCentre(b);
    return x && y && a.Region == b.Region && std::fabs(x->x - y->x) < 1e-3f && std::fabs(x->y - y->y) < 1e-3f;
}

struct PlanGeometry {
    double cellArea = 0.0;
    double regionArea = 0.0;
    double worstOutside = 0.0;  // largest area of a cell outside its region
    double worstOverlap = 0.0;  // largest area two cells share (parts of one cut tile aside)
    double worstTouch = 0.0;    // largest area two parts of one cut tile share (rounding only)
    std::vector<int> emptyRegions; // regions holding more than two tiles' area but no cell
    double Coverage() const { return regionArea > 0 ? cellArea / regionArea : 0.0; }
};

inline PlanGeometry MeasurePlan(const CrackNetwork& net, const CellPlan& plan, double tileArea)
{
    PlanGeometry g;
    std::vector<int> count(size_t(net.RegionCount()), 0);
    struct Item {
        Polygon poly;
        double x0, y0, x1, y1;
    };
    std::vector<Item> items;
    for (const TCell& c : plan.Cells) {
        const Polygon p = CellPolygon(c);
        g.cellArea += std::fabs(SignedArea(p));
        if (c.Region >= 0 && c.Region < net.RegionCount()) {
            ++count[size_t(c.Region)];
            g.worstOutside = std::max(
                g.worstOutside, Area(Subtract({p}, {RegionPolygon(net.CrackRegions[size_t(c.Region)])})));
        } else {
            g.worstOutside = std::max(g.worstOutside, 1e9);
        }
        Item it{p, 1e30, 1e30, -1e30, -1e30};
        for (const PointD& q : p) {
            it.x0 = std::min(it.x0, q.x);
            it.y0 = std::min(it.y0, q.y);
            it.x1 = std::max(it.x1, q.x);
            it.y1 = std::max(it.y1, q.y);
        }
        items.push_back(std::move(it));
    }
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].x0 < items[b].x0; });
    for (size_t a = 0; a < order.size(); ++a)
        for (size_t b = a + 1; b < order.size() && items[order[b]].x0 <= items[order[a]].x1; ++b) {
            const Item &p = items[order[a]], &q = items[order[b]];
            if (q.y0 > p.y1 || p.y0 > q.y1)
                continue;
            const double shared = Area(Intersect({p.poly}, {q.poly}));
            const TCell &cp = plan.Cells[order[a]], &cq = plan.Cells[order[b]];
            if (SameCutTile(cp, cq))
                g.worstTouch = std::max(g.worstTouch, shared);
            else
                g.worstOverlap = std::max(g.worstOverlap, shared);
        }
    for (int k = 0; k < net.RegionCount(); ++k) {
        const double a = std::fabs(SignedArea(RegionPolygon(net.CrackRegions[size_t(k)])));
        g.regionArea += a;
        if (a > 2 * tileArea && count[size_t(k)] == 0)
            g.emptyRegions.push_back(k);
    }
    return g;
}

} // namespace tess::test
