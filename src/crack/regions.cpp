#include "crack/regions.h"

#include "base/error.h"
#include "crack/path_ends.h"
#include "crack/region_coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tess {

namespace {

// A walk has come back to its seed when its last end lies this close to the seed's other end.
constexpr double kCloseTolerance = 0.01;

// Two coordinates that are equal by PointsEqual differ by at most max(|a|, |b|) * 1.25e-6 (plus the
// float rounding of that test); this bound, taken from one of the two, covers that with room.
constexpr double kEqualSearchFactor = 1.3e-6;
// The end-point index answers for a search radius of at most half a pixel; beyond that (points
// hundreds of thousands of pixels out) the stub search visits every path.
constexpr double kMaxIndexRadius = 0.5;

bool IsFinite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// bound and BoundEx of an assembled outline; ct follows the point list.
void FinishRegion(TcrackRegion& region)
{
    region.ct = int(region.pn.size());
    TRectF b;
    if (!region.pn.empty()) {
        b = {region.pn[0].x, region.pn[0].y, region.pn[0].x, region.pn[0].y};
        for (const TPointF p : region.pn) {
            b.Left = std::min(b.Left, p.x);
            b.Right = std::max(b.Right, p.x);
            b.Top = std::min(b.Top, p.y);
            b.Bottom = std::max(b.Bottom, p.y);
        }
    }
    region.bound = b;
    region.BoundEx = b.Grown(kBoundExMargin);
}

// The dangling marks found by visiting every path for every join (the reference for
// MarkDanglingPaths, which goes through the end index).
void MarkDanglingPathsScan(CrackNetwork& net)
{
    for (int i = 0; i < int(net.CrackEnds.size()); ++i) {
        const bool joined = FindJoinScan(net, i, 0).found && FindJoinScan(net, i, 1).found;
        TcrackEnd& e = net.CrackEnds[i];
        e.Dangling = joined ? 0 : 1;
        if (PointsEqual(e.P0, e.Pn))
            e.Dangling = 0;
    }
}

// Looks for paths that leave a walk's junctions toward the inside of its outline.
class StubFinder {
public:
    StubFinder(const CrackNetwork& net, RegionSearch search) : net_(net)
    {
        const int n = int(net.CrackEnds.size());
        indexed_ = search == RegionSearch::Indexed && !(net.EndIndex.Empty() && n > 0);
        mark_.assign(std::size_t(n), 0);
        if (indexed_) {
            // An end with a coordinate that is not finite can compare equal to points far away
            // from its index cell, so those paths are looked at on every search.
            for (int i = 0; i < n; ++i) {
                const TcrackEnd& e = net.CrackEnds[i];
                if (!IsFinite(e.P0) || !IsFinite(e.Pn))
                    wild_.push_back(i);
            }
        }
    }

    bool Blocked(const TcrackRegion& outline, const std::vector<TwalkStep>& trail)
    {
        const int n = int(net_.CrackEnds.size());
        if (++stamp_ == 0) {
            std::fill(mark_.begin(), mark_.end(), 0);
            stamp_ = 1;
        }
        for (const TwalkStep& step : trail) {
            if (step.path < 0 || step.path >= n)
                throw Error(QStringLiteral("a region walk names path %1, outside the end-point table (%2 paths)")
                                .arg(step.path)
                                .arg(n));
            mark_[step.path] = stamp_;
        }
        if (!indexed_) {
            for (const TwalkStep& step : trail) {
                const TcrackEnd& v = net_.CrackEnds[step.path];
                for (const TPointF x : {v.P0, v.Pn}) {
                    for (int i = 0; i < n; ++i) {
                        if (mark_[i] != stamp_ && LeavesInward(x, net_.CrackEnds[i], outline))
                            return true;
                    }
                }
            }
            return false;
        }

        SetBox(outline);
        for (const TwalkStep& step : trail) {
            const TcrackEnd& v = net_.CrackEnds[step.path];
            for (const TPointF x : {v.P0, v.Pn}) {
                const double radius =
                    std::max(std::fabs(double(x.x)), std::fabs(double(x.y))) * kEqualSearchFactor + 1e-30;
                if (!(radius <= kMaxIndexRadius)) {
                    for (int i = 0; i < n; ++i) {
                        if (mark_[i] != stamp_ && LeavesInwardBoxed(x, net_.CrackEnds[i], outline))
                            return true;
                    }
                    continue;
                }
                near_.clear();
                net_.EndIndex.Near(x, radius, near_);
                near_.insert(near_.end(), wild_.begin(), wild_.end());
                for (const int i : near_) {
                    if (i < n && mark_[i] != stamp_ && LeavesInwardBoxed(x, net_.CrackEnds[i], outline))
                        return true;
                }
            }
        }
        return false;
    }

private:
    // Path e starts (or ends) at junction x and its next point lies inside the outline. When that
    // next point is the path's other end (a straight two-point path), it is a junction that may lie
    // on the outline itself, where the inside test says nothing; the middle of the path is judged
    // instead.
    static TPointF Middle(const TcrackEnd& e) { return {(e.P0.x + e.Pn.x) / 2, (e.P0.y + e.Pn.y) / 2}; }
    static TPointF StartProbe(const TcrackEnd& e) { return PointsEqual(e.P1, e.Pn) ? Middle(e) : e.P1; }
    static TPointF EndProbe(const TcrackEnd& e) { return PointsEqual(e.Pn1, e.P0) ? Middle(e) : e.Pn1; }

    static bool LeavesInward(TPointF x, const TcrackEnd& e, const TcrackRegion& outline)
    {
        return (PointsEqual(x, e.P0) && PointInRegion(StartProbe(e), outline)) ||
               (PointsEqual(x, e.Pn) && PointInRegion(EndProbe(e), outline));
    }

    bool LeavesInwardBoxed(TPointF x, const TcrackEnd& e, const TcrackRegion& outline) const
    {
        return (PointsEqual(x, e.P0) && InsideBoxed(StartProbe(e), outline)) ||
               (PointsEqual(x, e.Pn) && InsideBoxed(EndProbe(e), outline));
    }

    void SetBox(const TcrackRegion& outline)
    {
        const int ct = std::min(outline.ct, int(outline.pn.size()));
        boxUsable_ = ct > 0;
        box_ = {};
        for (int k = 0; k < ct && boxUsable_; ++k) {
            const TPointF p = outline.pn[k];
            if (!IsFinite(p)) {
                boxUsable_ = false;
            } else if (k == 0) {
                box_ = {p.x, p.y, p.x, p.y};
            } else {
                box_.Left = std::min(box_.Left, p.x);
                box_.Right = std::max(box_.Right, p.x);
                box_.Top = std::min(box_.Top, p.y);
                box_.Bottom = std::max(box_.Bottom, p.y);
            }
        }
        margin_ = 1e-6 * (std::max(std::fabs(double(box_.Left)), std::fabs(double(box_.Right))) + 1.0);
    }

    // PointInRegion, answered from the outline's box where that decides it. Outside the y range
    // no edge straddles q; left or right of the x range (with a margin far above the rounding of
    // the crossing x) every straddling edge counts or none does, and a closed outline has an even
    // number of them. An outline with a point that is not finite gets the full test.
    bool InsideBoxed(TPointF q, const TcrackRegion& outline) const
    {
        if (boxUsable_) {
            if (q.y < box_.Top || q.y >= box_.Bottom)
                return false;
            if (double(q.x) > double(box_.Right) + margin_ || double(q.x) < double(box_.Left) - margin_)
                return false;
        }
        return PointInRegion(q, outline);
    }

    const CrackNetwork& net_;
    bool indexed_ = false;
    std::vector<std::uint32_t> mark_; // == stamp_: the path is in the current trail
    std::uint32_t stamp_ = 0;
    std::vector<int> wild_;
    std::vector<int> near_;
    TRectF box_;
    bool boxUsable_ = false;
    double margin_ = 0.0;
};

// Crossing-number test of q against the first ct points of an outline.
bool PointInOutline(TPointF q, const std::vector<TPointF>& pts, int ct)
{
    ct = std::min(ct, int(pts.size()));
    if (ct < 3)
        return false;
    const double qx = q.x, qy = q.y;
    bool inside = false;
    int j = ct - 1;
    for (int i = 0; i < ct; ++i) {
        const double xi = pts[i].x, yi = pts[i].y;
        const double xj = pts[j].x, yj = pts[j].y;
        if ((yi > qy) != (yj > qy) && qx < (xj - xi) * (qy - yi) / (yj - yi) + xi)
            inside = !inside;
        j = i;
    }
    return inside;
}

TRectF OutlineBounds(const std::vector<TPointF>& pts)
{
    TcrackRegion r;
    r.pn = pts;
    FinishRegion(r);
    return r.bound;
}

bool BoxInside(const TRectF& inner, const TRectF& outer, double tol)
{
    return inner.Left >= outer.Left - tol && inner.Top >= outer.Top - tol && inner.Right <= outer.Right + tol &&
           inner.Bottom <= outer.Bottom + tol;
}

// How far a face may reach past the frame's box and still count as inside it: crossing points on
// the frame lie on it up to rounding.
constexpr double kFrameTolerance = 0.01;

// What a closed walk turned out to be.
enum class WalkResult {
    Open,   // did not close, was blocked or found the table full: the flags stay
    Used,   // closed and accepted, but no region (the outside of a group of paths, or off the frame)
    Region, // added to the table
};

// Walks regions from seed paths, reusing one working outline and trail.
//
// A closed walk that turns right at every junction goes round a face clockwise on the screen
// (positive area, y down). Walked the other way round the same paths it goes round the outside of
// the group of paths it belongs to, counter-clockwise: that outline is no face of its own but the
// edge of a hole in the face around the group (an isolated loop or polygon, an island of paths).
// Only the clockwise walks become regions, so each face is listed once, and only those inside the
// frame; the other walks are kept as holes and handed to the smallest face around them.
class RegionWalker {
public:
    RegionWalker(CrackNetwork& net, RegionSearch search)
        : net_(net), search_(search), stubs_(net, search), frame_(FrameBounds(net))
    {
        if (net.CrackEnds.size() != net.CrackPaths.size())
            throw Error(QStringLiteral("the end-point table (%1 paths) does not match the network (%2 paths); "
                                       "build it before tracing regions")
                            .arg(net.CrackEnds.size())
                            .arg(net.CrackPaths.size()));
    }

    // Set once a region was found that the full table could not take.
    bool Full() const { return full_; }

    // Returns the number of regions the walks from `a` added.
    int Trace(int a)
    {
        if (a < 0 || a >= int(net_.CrackEnds.size()))
            throw Error(QStringLiteral("no path %1 to trace regions from (the network has %2)")
                            .arg(a)
                            .arg(net_.CrackEnds.size()));
        int regions = 0, closed = 0;
        for (const bool forward : {true, false}) {
            if (full_)
                break;
            const TcrackEnd& e = net_.CrackEnds[a];
            if ((forward ? e.StartFree : e.EndFree) != 1)
                continue;
            const WalkResult w = Walk(a, forward);
            closed += w != WalkResult::Open ? 1 : 0;
            regions += w == WalkResult::Region ? 1 : 0;
        }
        const TcrackEnd& e = net_.CrackEnds[a];
        if (closed == 0 && !full_ && PointsEqual(e.P0, e.Pn)) {
            // A loop that nothing joins is a piece of its own and a hole in the face around it;
            // it never seeds a walk region.
            ClearRegion(work_);
            AppendPath(a, true);
            FinishRegion(work_);
            holes_.push_back(work_.pn);
            if (InsideFrame(work_.bound))
                Commit();
        }
        return regions;
    }

    // Gives every hole found so far to the smallest region whose outline holds it.
    void AttachHoles()
    {
        std::vector<double> area(net_.CrackRegions.size());
        for (std::size_t k = 0; k < area.size(); ++k)
            area[k] = std::fabs(OutlineArea(net_.CrackRegions[k].pn));
        for (std::vector<TPointF>& hole : holes_) {
            if (hole.size() < 3)
                continue;
            const TRectF hb = OutlineBounds(hole);
            const double holeArea = std::fabs(OutlineArea(hole));
            int best = -1;
            for (std::size_t k = 0; k < area.size(); ++k) {
                const TcrackRegion& f = net_.CrackRegions[k];
                // The faces of the loop itself lie inside it: none is larger than the hole.
                if (!(area[k] > holeArea) || !BoxInside(hb, f.bound, 0.0))
                    continue;
                if (best >= 0 && area[k] >= area[std::size_t(best)])
                    continue;
                if (PointInOutline(hole.front(), f.pn, f.ct))
                    best = int(k);
            }
            if (best >= 0)
                net_.CrackRegions[std::size_t(best)].Holes.push_back(std::move(hole));
        }
        holes_.clear();
    }

private:
    TcrackJoin Join(int i, int side) const
    {
        return search_ == RegionSearch::Scan ? FindJoinScan(net_, i, side) : FindJoin(net_, i, side);
    }

    // Appends path j's points in walking order; false when the outline would outgrow its table.
    bool AppendPath(int j, bool forward)
    {
        const TcrackPathA& p = net_.CrackPaths[j];
        const int ct = std::clamp(p.ct, 0, kMaxPathPoints);
        if (work_.pn.size() + std::size_t(ct) > std::size_t(kMaxRegionPoints))
            return false;
        if (forward) {
            for (int k = 0; k < ct; ++k)
                work_.pn.push_back(p.pn[k].P);
        } else {
            for (int k = ct - 1; k >= 0; --k)
                work_.pn.push_back(p.pn[k].P);
        }
        work_.ct = int(work_.pn.size());
        return true;
    }

    bool InsideFrame(const TRectF& bound) const { return !frame_ || BoxInside(bound, *frame_, kFrameTolerance); }

    // Copies the working outline into the table; false (and Full) when the table is full.
    bool Commit()
    {
        if (net_.RegionCount() >= kMaxRegions) {
            full_ = true;
            return false;
        }
        FinishRegion(work_);
        net_.CrackRegions.push_back(work_);
        return true;
    }

    // What the closed working outline is: a face inside the frame (added), the outside of a group
    // of paths (kept as a hole) or nothing to list. Open when the table is full.
    WalkResult Classify()
    {
        FinishRegion(work_);
        const double area = OutlineArea(work_.pn);
        if (area < 0) {
            holes_.push_back(work_.pn);
            return WalkResult::Used;
        }
        if (!(area > 0) || !InsideFrame(work_.bound))
            return WalkResult::Used;
        return Commit() ? WalkResult::Region : WalkResult::Open;
    }

    // One walk from seed a.
    WalkResult Walk(int a, bool forward)
    {
        const std::vector<TcrackEnd>& ends = net_.CrackEnds;
        ClearRegion(work_);
        trail_.clear();
        trail_.push_back({a, forward});
        AppendPath(a, forward);
        const TPointF target = forward ? ends[a].P0 : ends[a].Pn;
        TPointF c = forward ? ends[a].Pn : ends[a].P0;
        int current = a;
        int side = forward ? 1 : 0;
        for (;;) {
            const TcrackJoin join = Join(current, side);
            if (!join.found)
                return WalkResult::Open; // the walk does not close
            const int j = join.path;
            // A walk that keeps going without closing (possible where joins are not mutual) ends
            // here at the latest.
            if (trail_.size() >= std::size_t(kMaxTrailEntries) || !AppendPath(j, join.atStart))
                return WalkResult::Open;
            trail_.push_back({j, join.atStart});
            c = join.atStart ? ends[j].Pn : ends[j].P0;
            current = j;
            side = join.nextSide;
            if (Distance(target, c) < kCloseTolerance)
                break;
        }
        if (stubs_.Blocked(work_, trail_))
            return WalkResult::Open;
        const WalkResult result = Classify();
        if (result == WalkResult::Open)
            return result;
        for (const TwalkStep& step : trail_) {
            if (step.forward)
                net_.CrackEnds[step.path].StartFree = 0;
            else
                net_.CrackEnds[step.path].EndFree = 0;
        }
        return result;
    }

    CrackNetwork& net_;
    RegionSearch search_;
    StubFinder stubs_;
    std::optional<TRectF> frame_;
    TcrackRegion work_;
    std::vector<TwalkStep> trail_;
    std::vector<std::vector<TPointF>> holes_;
    bool full_ = false;
};

} // namespace

void RebuildRegions(CrackNetwork& net, QStringList& lines, RegionSearch search)
{
    net.CrackRegions.clear();
    BuildEndpointTable(net);
    if (search == RegionSearch::Scan)
        MarkDanglingPathsScan(net);
    else
        MarkDanglingPaths(net);
    for (TcrackEnd& e : net.CrackEnds) {
        if (e.Dangling == 1)
            e.Keep = 0;
    }
    RegionWalker walker(net, search);
    for (int i = 0; i < int(net.CrackEnds.size()); ++i) {
        const TcrackEnd& e = net.CrackEnds[i];
        if (e.IsBorder != 0 || e.Keep != 1 || (e.StartFree != 1 && e.EndFree != 1))
            continue;
        const int r = walker.Trace(i);
        lines.append(QString::asprintf("id %d Region %d", i, r));
        if (walker.Full()) {
            lines.append(QString::asprintf("Region table full: %d regions kept, the rest of the network was not walked",
                                           kMaxRegions));
            break;
        }
    }
    walker.AttachHoles();
    lines.append(QString::asprintf("Total%d", net.RegionCount()));
}

int TraceRegionsFrom(CrackNetwork& net, int seed, RegionSearch search)
{
    RegionWalker walker(net, search);
    return walker.Trace(seed);
}

bool RegionIsBlocked(const CrackNetwork& net, const TcrackRegion& outline, const std::vector<TwalkStep>& trail,
                     RegionSearch search)
{
    StubFinder stubs(net, search);
    return stubs.Blocked(outline, trail);
}

bool PointInRegion(TPointF q, const TcrackRegion& region) { return PointInOutline(q, region.pn, region.ct); }

bool PointInRegionArea(TPointF q, const TcrackRegion& region)
{
    if (!PointInOutline(q, region.pn, region.ct))
        return false;
    for (const std::vector<TPointF>& hole : region.Holes)
        if (PointInOutline(q, hole, int(hole.size())))
            return false;
    return true;
}

int RegionAt(const CrackNetwork& net, TPointF q)
{
    for (int k = 0; k < net.RegionCount(); ++k) {
        const TcrackRegion& region = net.CrackRegions[k];
        if (region.BoundEx.Contains(q) && PointInRegionArea(q, region))
            return k;
    }
    return -1;
}

void SelectRegion(CrackNetwork& net, int k)
{
    if (net.RegionCount() == 0)
        return;
    for (TcrackRegion& region : net.CrackRegions)
        region.Selected = 0;
    if (k >= 0 && k < net.RegionCount())
        net.CrackRegions[k].Selected = 1;
}

void ClearRegionSelection(CrackNetwork& net)
{
    for (TcrackRegion& region : net.CrackRegions)
        region.Selected = 0;
}

TcrackRegion OffsetRegion(const TcrackRegion& region, TPointF d)
{
    TcrackRegion out = region;
    for (TPointF& p : out.pn) {
        p.x += d.x;
        p.y += d.y;
    }
    for (std::vector<TPointF>& hole : out.Holes)
        for (TPointF& p : hole) {
            p.x += d.x;
            p.y += d.y;
        }
    for (TRectF* r : {&out.bound, &out.BoundEx}) {
        r->Left += d.x;
        r->Right += d.x;
        r->Top += d.y;
        r->Bottom += d.y;
    }
    return out;
}

TcrackRegion ScaleRegion(const TcrackRegion& region, float f)
{
    TcrackRegion out = region;
    for (TPointF& p : out.pn) {
        p.x *= f;
        p.y *= f;
    }
    for (std::vector<TPointF>& hole : out.Holes)
        for (TPointF& p : hole) {
            p.x *= f;
            p.y *= f;
        }
    for (TRectF* r : {&out.bound, &out.BoundEx}) {
        r->Left *= f;
        r->Right *= f;
        r->Top *= f;
        r->Bottom *= f;
    }
    return out;
}

void ClearRegion(TcrackRegion& region)
{
    region.pn.clear();
    region.ct = 0;
    region.Selected = 0;
    region.Holes.clear();
}

} // namespace tess
