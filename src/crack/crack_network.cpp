/*
 * Keeps the table of crack paths and a spatial index of path ends. Adding, deleting and selecting
 * paths all keep the rule that a path's cpid equals its index, while the end table and regions are
 * left for the caller to rebuild. CrackEndIndex files both ends of every path under a one-pixel
 * cell and keeps the entries sorted by cell, so Near can find the ends around a point with binary
 * searches. Selection, snapping and the magnifier listing test points against path segments and
 * ends with plain distance checks.
 */
#include "crack/crack_network.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tess {

namespace {

// One-pixel cell of a coordinate, clamped so that huge values stay representable; a value that
// is not a number goes to one extra cell that every query also looks at.
constexpr std::int64_t kCellLimit = std::int64_t(1) << 40;
// The smallest int64 sorts before every real cell, and real cells are clamped to ±2^40, so entries
// with a coordinate that is not a number always sit at the front of the sorted index.
constexpr std::int64_t kOddCell = std::numeric_limits<std::int64_t>::min();

// Cell borders sit at this fraction of a pixel, not at whole pixels, where drawn and computed ends
// often lie: a search near a border looks at two cells in x or y, near a corner at four.
constexpr double kCellShift = 0.3819660113;

// With the shift, cell c covers [c + shift, c + 1 + shift): for example v = 10.2 gives floor(9.82)
// = 9, and v = 10.5 gives floor(10.12) = 10.
std::int64_t CellOf(double v)
{
    if (std::isnan(v))
        return kOddCell;
    // Clamping before the floor keeps the conversion to int64 defined for infinities and huge
    // values; infinity lands in cell ±2^40.
    const double f = std::floor(std::clamp(v - kCellShift, -double(kCellLimit), double(kCellLimit)));
    return std::int64_t(f);
}

} // namespace

void CrackEndIndex::Build(const std::vector<TcrackEnd>& ends)
{
    entries_.clear();
    // Each path contributes two entries, one for P0 and one for Pn.
    entries_.reserve(ends.size() * 2);
    for (std::size_t j = 0; j < ends.size(); ++j) {
        for (TPointF p : {ends[j].P0, ends[j].Pn}) {
            std::int64_t cx = CellOf(p.x), cy = CellOf(p.y);
            // Either coordinate being NaN puts the whole entry in the single (odd, odd) cell, so
            // Near finds it with one lookup.
            if (cx == kOddCell || cy == kOddCell)
                cx = cy = kOddCell;
            entries_.push_back({cx, cy, std::int32_t(j)});
        }
    }
    // The sort is by cx, then cy, then path, so all entries of one cell are contiguous, which the
    // lower_bound in Near needs.
    std::sort(entries_.begin(), entries_.end());
}

// Compacts the entries in place, dropping those whose path is gone or lies outside newIndex and
// renaming the rest; cells do not change, so the entries stay grouped by cell.
void CrackEndIndex::Remap(const std::vector<int>& newIndex)
{
    std::size_t to = 0;
    for (const Entry& e : entries_) {
        const int n = e.path >= 0 && std::size_t(e.path) < newIndex.size() ? newIndex[std::size_t(e.path)] : -1;
        if (n < 0)
            continue;
        entries_[to] = e;
        entries_[to].path = n;
        ++to;
    }
    entries_.resize(to);
}

void CrackEndIndex::Near(TPointF v, double radius, std::vector<int>& out) const
{
    auto visit = [&](std::int64_t cx, std::int64_t cy) {
        // A path of int32 min is below every real index, so lower_bound lands on the first entry
        // of the cell.
        auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{cx, cy, std::numeric_limits<std::int32_t>::min()});
        for (; it != entries_.end() && it->cx == cx && it->cy == cy; ++it)
            out.push_back(it->path);
    };
    if (!entries_.empty() && entries_.front().cx == kOddCell)
        visit(kOddCell, kOddCell); // sorted first: the ends with a coordinate that is not a number
    // The cell range comes from the ends of the search box: v.x = 10.5 with radius 0.5 gives
    // CellOf(10.0) = 9 and CellOf(11.0) = 10, so cells 9 and 10 are visited.
    const std::int64_t x0 = CellOf(double(v.x) - radius), x1 = CellOf(double(v.x) + radius);
    const std::int64_t y0 = CellOf(double(v.y) - radius), y1 = CellOf(double(v.y) + radius);
    if (x0 == kOddCell || y0 == kOddCell || x1 == kOddCell || y1 == kOddCell)
        return; // a point that is not a number is near nothing
    // radius <= 0.5, so each range spans at most two cells.
    for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int64_t cy = y0; cy <= y1; ++cy)
            visit(cx, cy);
}

void ResetCrackNetwork(CrackNetwork& net, int width, int height)
{
    net.CrackPaths.clear();
    net.CrackEnds.clear();
    net.EndIndex.Clear();
    net.CrackRegions.clear();

    // The frame is inset 50 pixels on each side: for 800 x 600 the corners are (50,50), (750,50),
    // (750,550) and (50,550).
    const float l = 50.0f, t = 50.0f;
    const float r = float(width - 50), b = float(height - 50);
    // The first corner is repeated so that path i can always run from corners[i] to corners[i+1],
    // closing the frame with path 3.
    const TPointF corners[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    for (int i = 0; i < 4; ++i) {
        TcrackPathA path;
        path.ct = 2;
        path.Level = 100;
        path.IsBorder = 1;
        path.cpid = i;
        path.pn[0].P = corners[i];
        path.pn[1].P = corners[i + 1];
        // The frame's hit box is its exact, flat bounding box: a click never selects a border.
        path.BoundEx = PathBounds(path);
        net.CrackPaths.push_back(path);
    }
}

void AddCrackPath(CrackNetwork& net, const TcrackPathA& path)
{
    // Both checks come before the push_back, so a throw leaves the table unchanged.
    if (net.CrackCount() >= kMaxCrackPaths)
        throw Error(QStringLiteral("the crack network is full: it holds at most %1 paths").arg(kMaxCrackPaths));
    if (path.ct < 2 || path.ct > kMaxPathPointsInUse)
        throw Error(QStringLiteral("a crack path of %1 points cannot be stored: a path has 2 to %2 points")
                        .arg(path.ct)
                        .arg(kMaxPathPointsInUse));
    net.CrackPaths.push_back(path);
    TcrackPathA& added = net.CrackPaths.back();
    // Trim frees the copy's slots past pn[ct]; cpid then becomes the new last index, keeping cpid
    // equal to the index.
    added.Trim();
    added.cpid = net.CrackCount() - 1;
    added.bound = PathBounds(added);
    added.BoundEx = added.bound.Grown(kBoundExMargin);
    added.Selected = 0;
}

TRectF PathBounds(const TcrackPathA& path)
{
    if (path.ct <= 0)
        return {};
    // The count is capped at the slot range; the path is const here, so slots beyond those stored
    // read as zero points.
    const int n = std::min(path.ct, kMaxPathPoints);
    // Seeding with the first point means a one-point path gives a zero-size box at that point.
    TRectF r{path.pn[0].P.x, path.pn[0].P.y, path.pn[0].P.x, path.pn[0].P.y};
    for (int k = 1; k < n; ++k) {
        const TPointF p = path.pn[k].P;
        r.Left = std::min(r.Left, p.x);
        r.Right = std::max(r.Right, p.x);
        r.Top = std::min(r.Top, p.y);
        r.Bottom = std::max(r.Bottom, p.y);
    }
    return r;
}

void DeleteCrackPath(CrackNetwork& net, int index)
{
    if (index < 0 || index >= net.CrackCount())
        throw Error(QStringLiteral("no crack path %1 to delete (the network has %2)").arg(index).arg(net.CrackCount()));
    // Erasing shifts every later path down by one, so only the paths from index onward need a new
    // cpid.
    net.CrackPaths.erase(net.CrackPaths.begin() + index);
    for (int i = index; i < net.CrackCount(); ++i)
        net.CrackPaths[i].cpid = i;
}

void DeletePaths(CrackNetwork& net, const std::vector<std::uint8_t>& remove)
{
    // The size check runs before anything moves, so a mismatch changes nothing.
    if (remove.size() != net.CrackPaths.size())
        throw Error(QStringLiteral("cannot delete paths: %1 marks for %2 paths").arg(remove.size()).arg(net.CrackCount()));
    // Two-index compaction: with 5 paths and remove = {0,1,0,1,0}, paths 0, 2 and 4 end at indices
    // 0, 1 and 2 with cpid 0, 1 and 2.
    std::size_t to = 0;
    for (std::size_t from = 0; from < net.CrackPaths.size(); ++from) {
        if (remove[from])
            continue;
        if (to != from)
            net.CrackPaths[to] = std::move(net.CrackPaths[from]);
        net.CrackPaths[to].cpid = int(to);
        ++to;
    }
    net.CrackPaths.resize(to);
}

void DeleteSelectedPaths(CrackNetwork& net)
{
    std::vector<std::uint8_t> remove(net.CrackPaths.size());
    for (std::size_t i = 0; i < remove.size(); ++i)
        remove[i] = net.CrackPaths[i].Selected == 1 && net.CrackPaths[i].IsBorder == 0 ? 1 : 0;
    DeletePaths(net, remove);
}

void DeleteSelectedPathsReference(CrackNetwork& net)
{
    // Walking from the last path means each deletion shifts only paths that were already checked.
    for (int i = net.CrackCount() - 1; i >= 0; --i) {
        const TcrackPathA& p = net.CrackPaths[i];
        if (p.Selected == 1 && p.IsBorder == 0)
            DeleteCrackPath(net, i);
    }
}

void PickPathsAt(CrackNetwork& net, TPointF q, double tol)
{
    for (TcrackPathA& p : net.CrackPaths) {
        if (p.ct < 2 || !p.BoundEx.Contains(q))
            continue;
        // The break after the first close segment makes each path toggle at most once per click.
        for (int k = 0; k + 1 < p.ct; ++k) {
            if (SegmentDistance(p.pn[k].P, p.pn[k + 1].P, q) < tol) {
                p.Selected = p.Selected ? 0 : 1;
                break;
            }
        }
    }
}

void ClearPathSelection(CrackNetwork& net)
{
    for (TcrackPathA& p : net.CrackPaths)
        p.Selected = 0;
}

std::optional<TPointF> SnapToPathEnd(const CrackNetwork& net, TPointF q)
{
    // Paths are tested in index order, the start before the end, and the first end strictly inside
    // the radius wins.
    for (const TcrackPathA& p : net.CrackPaths) {
        if (p.ct < 1)
            continue;
        if (Distance(p.pn[0].P, q) < kSnapRadius)
            return p.pn[0].P;
        if (Distance(p.pn[p.ct - 1].P, q) < kSnapRadius)
            return p.pn[p.ct - 1].P;
    }
    return std::nullopt;
}

void ListPathEndsNear(const CrackNetwork& net, TPointF q, double r, QStringList& lines)
{
    for (int i = 0; i < net.CrackCount(); ++i) {
        const TcrackPathA& p = net.CrackPaths[i];
        if (p.ct < 1)
            continue;
        // For a one-point path a and b are the same point.
        const TPointF a = p.pn[0].P, b = p.pn[p.ct - 1].P;
        if (Distance(a, q) < r || Distance(b, q) < r)
            lines.append(QString::asprintf("ID %d Length %.8f  P0 %.8f-%.8f, P1 %.8f - %.8f", i, Distance(a, b),
                                           double(a.x), double(a.y), double(b.x), double(b.y)));
    }
}

TcrackPathA SubPath(const TcrackPathA& path, int s, int e)
{
    // The slots s..e may run past path.ct; those read as zero points. For example s = 3 and e = 7
    // give a 5-point path holding path.pn[3..7].
    if (s < 0 || e < s || e >= kMaxPathPoints)
        throw Error(QStringLiteral("cannot take points %1..%2 of a crack path").arg(s).arg(e));
    TcrackPathA out;
    // Each write to out.pn[k - s] grows the new path's slot store as needed.
    for (int k = s; k <= e; ++k)
        out.pn[k - s] = path.pn[k];
    out.ct = e - s + 1;
    out.Level = path.Level + 1;
    out.IsBorder = path.IsBorder;
    return out;
}

double SegmentDistance(TPointF a, TPointF b, TPointF q)
{
    const double ax = a.x, ay = a.y;
    const double dx = double(b.x) - ax, dy = double(b.y) - ay;
    const double l = dx * dx + dy * dy;
    double cx = ax, cy = ay;
    // A segment whose ends coincide has l = 0, so the distance is measured to a.
    if (l != 0.0) {
        // t is the projection of q onto the segment; t <= 0 keeps a and t >= 1 picks b. For
        // example a = (0,0), b = (10,0), q = (5,3) gives l = 100, t = 0.5, closest point (5,0) and
        // distance 3.
        const double t = ((double(q.x) - ax) * dx + (double(q.y) - ay) * dy) / l;
        if (t >= 1.0) {
            cx = b.x;
            cy = b.y;
        } else if (t > 0.0) {
            cx = ax + t * dx;
            cy = ay + t * dy;
        }
    }
    return std::hypot(double(q.x) - cx, double(q.y) - cy);
}

} // namespace tess
