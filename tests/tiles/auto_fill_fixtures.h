#pragma once
// Networks for the automatic filling tests and benchmark: regions made the way a design makes them
// (frame, lines cut at their crossings, "Rebuild"), and the checks every saved plan must pass.

#include "crack/crack_network.h"
#include "crack/crossings.h"
#include "crack/regions.h"
#include "tiles/cell_plan.h"
#include "tiles/filler_overlap.h"
#include "tiles/filler_world.h"

#include <QStringList>

#include <cmath>
#include <string>
#include <vector>

namespace tess::test {

inline TcrackPathA PathThrough(const std::vector<TPointF>& points)
{
    TcrackPathA p;
    for (TPointF q : points)
        p.pn[p.ct++].P = q;
    return p;
}

inline CrackNetwork NetworkOf(int width, int height, const std::vector<std::vector<TPointF>>& lines)
{
    CrackNetwork net;
    ResetCrackNetwork(net, width, height);
    for (const auto& line : lines)
        InsertWithCrossings(net, PathThrough(line));
    QStringList listing;
    RebuildRegions(net, listing);
    return net;
}

// A 400 x 700 picture cut across at y = 350: two squares of 300 x 300 pixels (150 x 150 cell-plan
// units).
inline CrackNetwork MakeSquaresNetwork() { return NetworkOf(400, 700, {{{20, 350}, {380, 350}}}); }

// Two slanting lines across a 600 x 600 frame: four convex quadrilaterals, none of whose sides
// runs along an axis.
inline CrackNetwork MakeSlantedNetwork()
{
    return NetworkOf(600, 600, {{{20, 200}, {580, 430}}, {{180, 20}, {470, 580}}});
}

// A wavy line across and a wavy line down a 700 x 700 frame, 80 points each: four irregular
// regions with curved sides, as spline cracks give them.
inline CrackNetwork MakeWavyNetwork()
{
    std::vector<TPointF> across, down;
    for (int i = 0; i < 80; ++i) {
        const double t = i / 79.0;
        across.push_back({float(20 + 660 * t), float(330 + 70 * std::sin(t * 9.0) + 25 * std::sin(t * 23.0))});
        down.push_back({float(360 + 80 * std::sin(t * 7.0 + 1.0) + 20 * std::cos(t * 19.0)), float(20 + 660 * t)});
    }
    return NetworkOf(700, 700, {across, down});
}

// Every saved cell of the plan: inside its region (every corner of its outline, at picture scale,
// by PointInRegion) and clear of every other cell by the filler's exact overlap rule. Returns a
// description of the first fault, or an empty string.
inline std::string CheckSavedCells(const CrackNetwork& net, const CellPlan& plan, float cellPlanScale = 2.0f)
{
    if (plan.Cells.empty() || net.RegionCount() == 0)
        return {};
    for (int i = 0; i < plan.CellCount(); ++i) {
        const TCell& c = plan.Cells[size_t(i)];
        if (c.Region < 0 || c.Region >= net.RegionCount())
            return "cell " + std::to_string(i) + " has no region";
        for (int v = 0; v < c.OutlineCount; ++v)
            if (!PointInRegion({c.Outline[v].x * cellPlanScale, c.Outline[v].y * cellPlanScale},
                               net.CrackRegions[size_t(c.Region)]))
                return "corner " + std::to_string(v) + " of cell " + std::to_string(i) + " lies outside region " +
                       std::to_string(c.Region);
    }
    // One world holding every cell (positions relative to region 0's box), so that tiles of
    // neighbouring regions are checked against each other as well.
    TileFiller filler;
    filler.ResetFillerWorld();
    filler.SetupFillerRegion(net.CrackRegions[0], 0);
    std::vector<b2Body*> bodies;
    for (const TCell& c : plan.Cells) {
        b2Body* b = filler.CellToStaticBody(c);
        if (!b)
            return "a cell has a shape the filler cannot load";
        bodies.push_back(b);
    }
    for (size_t i = 0; i < bodies.size(); ++i)
        if (BodyOverlapsAny(bodies[i]))
            return "cell " + std::to_string(i) + " overlaps another";
    return {};
}

} // namespace tess::test
