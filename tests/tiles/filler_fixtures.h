#pragma once
// Small networks and regions for the cell plan and tile filler tests: a 600 x 600 picture whose
// frame (inset 50) is cut in two by one straight line at y = 300, giving an upper region
// (50..550 x 50..300) and a lower one (50..550 x 300..550).

#include "crack/crack_network.h"
#include "crack/crossings.h"
#include "crack/regions.h"
#include "tiles/cell_plan.h"

#include <QStringList>

namespace tess::test {

inline CrackNetwork MakeSplitNetwork(float lineY = 300.0f)
{
    CrackNetwork net;
    ResetCrackNetwork(net, 600, 600);
    TcrackPathA line;
    line.pn[0].P = {20.0f, lineY};
    line.pn[1].P = {580.0f, lineY};
    line.ct = 2;
    InsertWithCrossings(net, line);
    QStringList listing;
    RebuildRegions(net, listing);
    return net;
}

// A rectangle outline in picture pixels with the junction points repeated, as walked regions have.
inline TcrackRegion MakeRectRegion(float left, float top, float right, float bottom)
{
    TcrackRegion r;
    const TPointF corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int i = 0; i < 4; ++i) {
        r.pn.push_back(corners[i]);
        r.pn.push_back({(corners[i].x + corners[(i + 1) % 4].x) / 2, (corners[i].y + corners[(i + 1) % 4].y) / 2});
        r.pn.push_back({(corners[i].x + corners[(i + 1) % 4].x) / 2, (corners[i].y + corners[(i + 1) % 4].y) / 2});
    }
    r.pn.push_back(corners[0]);
    r.ct = int(r.pn.size());
    r.bound = {left, top, right, bottom};
    r.BoundEx = r.bound.Grown(kBoundExMargin);
    return r;
}

// A cell with a square outline of side 2a around (x, y), cell-plan units.
inline TCell SquareCell(float x, float y, float a, int region)
{
    TCell c = EmptyCell();
    c.Pos = {x, y};
    c.HalfSize = a;
    const TPointF pts[] = {{x - a, y - a}, {x + a, y - a}, {x + a, y + a}, {x - a, y + a}};
    for (int i = 0; i < 4; ++i)
        c.Outline[i] = pts[i];
    c.OutlineCount = 4;
    const float w = a * 0.01f;
    const TPointF local[] = {{-w, -w}, {w, -w}, {w, w}, {-w, w}};
    for (int i = 0; i < 4; ++i)
        c.LocalShape[i] = local[i];
    c.LocalShapeCount = 4;
    c.Region = region;
    return c;
}

} // namespace tess::test
