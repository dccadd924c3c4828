/*
 * Measures regions against the frame set by the border paths: shoelace areas of outlines less
 * their holes, the frame's box, the percentage that no region covers, and the listing line for it.
 * It also finds the paths Trim All would delete, by marking them on a copy of the paths.
 */
#include "crack/region_coverage.h"

#include "crack/path_ends.h"

#include <algorithm>
#include <cmath>

namespace tess {

double OutlineArea(const std::vector<TPointF>& outline)
{
    const std::size_t n = outline.size();
    if (n < 3)
        return 0.0;
    // Relative to the first point, so that large coordinates do not swamp small cells.
    const double ox = outline[0].x, oy = outline[0].y;
    double twice = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const TPointF a = outline[i], b = outline[(i + 1) % n];
        twice += (double(a.x) - ox) * (double(b.y) - oy) - (double(b.x) - ox) * (double(a.y) - oy);
    }
    return twice / 2.0;
}

double RegionArea(const TcrackRegion& region)
{
    // The outline and each hole count by absolute value, so the walking direction does not matter;
    // holes larger than the outline clamp the result to 0.
    double a = std::fabs(OutlineArea(region.pn));
    for (const std::vector<TPointF>& hole : region.Holes)
        a -= std::fabs(OutlineArea(hole));
    return std::max(a, 0.0);
}

std::optional<TRectF> FrameBounds(const CrackNetwork& net)
{
    std::optional<TRectF> box;
    for (const TcrackPathA& p : net.CrackPaths) {
        if (!p.IsBorder || p.ct < 1)
            continue;
        const TRectF b = PathBounds(p);
        if (!box) {
            box = b;
        } else {
            box->Left = std::min(box->Left, b.Left);
            box->Top = std::min(box->Top, b.Top);
            box->Right = std::max(box->Right, b.Right);
            box->Bottom = std::max(box->Bottom, b.Bottom);
        }
    }
    // A box with no width or no height, as from a single straight border, counts as no frame; this
    // also keeps the division in UnassignedShare from dividing by zero.
    if (box && !(box->Right > box->Left && box->Bottom > box->Top))
        return std::nullopt;
    return box;
}

std::optional<double> UnassignedShare(const CrackNetwork& net)
{
    const std::optional<TRectF> frame = FrameBounds(net);
    if (!frame)
        return std::nullopt;
    const double whole = (double(frame->Right) - frame->Left) * (double(frame->Bottom) - frame->Top);
    double covered = 0.0;
    for (const TcrackRegion& r : net.CrackRegions)
        covered += RegionArea(r);
    // Regions that add up to more than the frame would give a negative share, and the clamp holds
    // it at 0.
    return std::clamp(100.0 * (1.0 - covered / whole), 0.0, 100.0);
}

QString UnassignedAreaLine(const CrackNetwork& net)
{
    const std::optional<double> share = UnassignedShare(net);
    if (!share)
        return {};
    // Rounding residue of a fully covered frame must not read as "-0.0" or "0.1".
    const double shown = *share < 1e-6 ? 0.0 : *share;
    return QString::asprintf("Unassigned area: %.1f %%", shown);
}

std::vector<int> BlockingPaths(const CrackNetwork& net)
{
    // Only the paths are copied, so the trim builds its own end table and the caller's network is
    // not changed.
    CrackNetwork work;
    work.CrackPaths = net.CrackPaths;
    MarkTrimmedPaths(work);
    std::vector<int> out;
    for (int i = 0; i < int(work.CrackEnds.size()); ++i)
        if (work.CrackEnds[i].Keep == 0)
            out.push_back(i);
    return out;
}

} // namespace tess
