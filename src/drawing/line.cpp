/*
 * Stores and edits the control points of a Tooline and measures its length. Control points live in
 * the fixed array data.CP, with data.cpcount of them in use, and the methods here that add or
 * remove points keep cpcount within 0..kMaxCtrlPoints. updatelength cuts the points at sharp ones
 * and measures each run with GetParaLength, which fits an interpolating open B-spline through it.
 */
#include "drawing/line.h"

#include "drawing/bspline.h"

#include <cmath>
#include <cstring>

namespace tess {

Tooline::Tooline()
{
    // Every field already starts at zero (the control-point slots included); clear() then sets the
    // values of an empty new line.
    clear();
}

void Tooline::clear()
{
    IsNew = true;
    Selected = false;
    data.cpcount = 0;
    data.Color = 0xFF000000u;
    data.BaseWidth = 1.0f;
    Tiles.clear();
    IsArrayed = false;
}

void Tooline::assign(const Tooline& line)
{
    if (&line == this)
        return;
    IsNew = line.IsNew;
    Selected = line.Selected;
    ID = line.ID;
    LineType = line.LineType;
    DraggingCPID = line.DraggingCPID;
    DragOffset = line.DragOffset;
    data = line.data;
    IsArrayed = line.IsArrayed;
    Ainfo = line.Ainfo;
    Tiles = line.Tiles;
}

void Tooline::AddCtrlPoint(TPointF p, int pointtype)
{
    // A negative count read from a stored record, or a full line, makes the call do nothing, so CP
    // is never written past index kMaxCtrlPoints - 1.
    if (data.cpcount < 0 || data.cpcount >= kMaxCtrlPoints)
        return;
    Tcpoint& slot = data.CP[data.cpcount];
    slot.P = p;
    slot.PointType = std::uint8_t(pointtype & 0xFF);
    ++data.cpcount;
}

void Tooline::DeleteCtrlPoint(int CPID)
{
    const int n = data.cpcount;
    if (CPID < 0 || CPID >= n)
        return;
    // Later points shift down one slot; the duplicate left in the old last slot lies beyond
    // cpcount.
    for (int i = CPID; i < n - 1; ++i)
        data.CP[i] = data.CP[i + 1];
    data.cpcount = n - 1;
}

int Tooline::findCtrlPoint(TPointF p1, float distance) const
{
    // Scans in index order, so where points overlap, the lowest index wins.
    for (int i = 0; i < data.cpcount; ++i)
        if (Distance(data.CP[i].P, p1) < double(distance))
            return i;
    return -1;
}

void Tooline::rotate(TPointF rcenter, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int i = 0; i < data.cpcount; ++i) {
        TPointF& p = data.CP[i].P;
        const float dx = p.x - rcenter.x;
        const float dy = p.y - rcenter.y;
        const float rx = dx * c - dy * s;
        const float ry = dx * s + dy * c;
        p = {rcenter.x + rx, rcenter.y + ry};
    }
}

void Tooline::Offset(TPointF p)
{
    for (int i = 0; i < data.cpcount; ++i) {
        data.CP[i].P.x += p.x;
        data.CP[i].P.y += p.y;
    }
}

float Tooline::GetParaLength(int startid, int endid) const
{
    if (startid < 0 || endid >= data.cpcount || startid > endid)
        return 0.0f;
    TBSpline curve;
    curve.SetInterpolated(true);
    curve.SetClosed(false);
    for (int i = startid; i <= endid; ++i)
        curve.AddPoint(data.CP[i].P);
    // 199 fragments lie between the 200 sample points.
    curve.SetFragments(199);
    return float(curve.TotalLength());
}

void Tooline::updatelength()
{
    const int n = data.cpcount;
    if (n < 2) {
        LineLength = 0.0f;
        return;
    }
    // Each run between sharp points is its own curve, so a sharp point is a true corner.
    float sum = 0.0f;
    int start = 0;
    // E.g. five points with point 2 sharp are measured as 0..2 and then 2..4, the sharp point
    // ending one run and starting the next; a sharp point 0 is ignored, and when the last point is
    // sharp, start already equals n - 1 and nothing more is added.
    for (int i = 1; i <= n - 1; ++i) {
        if (data.CP[i].PointType == kSharpPointType) {
            sum += GetParaLength(start, i);
            start = i;
        }
    }
    if (start != n - 1)
        sum += GetParaLength(start, n - 1);
    LineLength = sum;
}

bool Tooline::AddTile(const TtilePoly& tile)
{
    if (Tilecount() >= kMaxLineTiles)
        return false;
    Tiles.push_back(tile);
    return true;
}

} // namespace tess
