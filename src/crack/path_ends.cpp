#include "crack/path_ends.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

// Looks at one candidate path j for the join at V (turning from N): its start first, then its end.
void ConsiderJoin(const TcrackEnd& e, int j, TPointF n, TPointF v, double& best, TcrackJoin& join)
{
    if (Distance(v, e.P0) < kJoinStartTolerance) {
        const double a = TurnAngle(n, v, e.P1);
        if (a < best) {
            best = a;
            join.path = j;
            join.atStart = true;
        }
    }
    if (Distance(v, e.Pn) < kJoinEndTolerance) {
        const double a = TurnAngle(n, v, e.Pn1);
        if (a < best) {
            best = a;
            join.path = j;
            join.atStart = false;
        }
    }
}

// The candidate is fixed by the turn alone; whether its side is still free decides "found".
TcrackJoin FinishJoin(const CrackNetwork& net, TcrackJoin join)
{
    if (join.path < 0)
        return join;
    const TcrackEnd& e = net.CrackEnds[join.path];
    join.found = join.atStart ? e.StartFree != 0 : e.EndFree != 0;
    join.nextSide = join.atStart ? 1 : 0;
    return join;
}

void JoinStart(const CrackNetwork& net, int i, int side, TPointF& v, TPointF& n)
{
    if (i < 0 || i >= int(net.CrackEnds.size()))
        throw Error(QStringLiteral("no path %1 in the end-point table (it holds %2)").arg(i).arg(net.CrackEnds.size()));
    const TcrackEnd& e = net.CrackEnds[i];
    v = side == 0 ? e.P0 : e.Pn;
    n = side == 0 ? e.P1 : e.Pn1;
}

} // namespace

void BuildEndpointTable(CrackNetwork& net)
{
    net.CrackEnds.clear();
    net.CrackEnds.reserve(net.CrackPaths.size());
    for (const TcrackPathA& p : net.CrackPaths) {
        // Every stored path has at least 2 points (AddCrackPath and the vector-file reader see to it).
        const int ct = std::clamp(p.ct, 2, kMaxPathPoints);
        TcrackEnd e;
        e.P0 = p.pn[0].P;
        e.P1 = p.pn[1].P;
        e.Pn = p.pn[ct - 1].P;
        e.Pn1 = p.pn[ct - 2].P;
        e.IsBorder = p.IsBorder;
        net.CrackEnds.push_back(e);
    }
    net.EndIndex.Build(net.CrackEnds);
}

double TurnAngle(TPointF n, TPointF v, TPointF c)
{
    const double ux = double(n.x) - v.x, uy = double(n.y) - v.y;
    const double vx = double(c.x) - v.x, vy = double(c.y) - v.y;
    double a = std::atan2(-(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / kPi;
    if (a < 0)
        a += 360.0;
    return a;
}

TcrackJoin FindJoinScan(const CrackNetwork& net, int i, int side)
{
    TPointF v, n;
    JoinStart(net, i, side, v, n);
    double best = 360.0;
    TcrackJoin join;
    for (int j = 0; j < int(net.CrackEnds.size()); ++j) {
        if (j == i || net.CrackEnds[j].Keep != 1)
            continue;
        ConsiderJoin(net.CrackEnds[j], j, n, v, best, join);
    }
    return FinishJoin(net, join);
}

TcrackJoin FindJoin(const CrackNetwork& net, int i, int side)
{
    if (net.EndIndex.Empty() && !net.CrackEnds.empty())
        return FindJoinScan(net, i, side); // the table was filled without its index
    TPointF v, n;
    JoinStart(net, i, side, v, n);
    // Both tolerances are far below the index's search radius, so every path the scan would accept
    // is among the candidates; visiting them in index order gives the scan's ties.
    std::vector<int> candidates;
    net.EndIndex.Near(v, 2 * kJoinEndTolerance, candidates);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    double best = 360.0;
    TcrackJoin join;
    for (int j : candidates) {
        if (j == i || j >= int(net.CrackEnds.size()) || net.CrackEnds[j].Keep != 1)
            continue;
        ConsiderJoin(net.CrackEnds[j], j, n, v, best, join);
    }
    return FinishJoin(net, join);
}

void MarkDanglingPaths(CrackNetwork& net)
{
    for (int i = 0; i < int(net.CrackEnds.size()); ++i) {
        const bool joined = FindJoin(net, i, 0).found && FindJoin(net, i, 1).found;
        TcrackEnd& e = net.CrackEnds[i];
        e.Dangling = joined ? 0 : 1;
        if (PointsEqual(e.P0, e.Pn))
            e.Dangling = 0; // a path closed on itself is never dangling
    }
}

namespace {

// Whether any other kept path joins path i at `side`. Right after BuildEndpointTable every side is
// free, so this is FindJoin(i, side).found without choosing among the candidates.
bool AnyJoin(const CrackNetwork& net, int i, int side, std::vector<int>& near)
{
    const TcrackEnd& e = net.CrackEnds[std::size_t(i)];
    const TPointF v = side == 0 ? e.P0 : e.Pn;
    auto joins = [&](int j) {
        if (j == i || net.CrackEnds[std::size_t(j)].Keep != 1)
            return false;
        const TcrackEnd& o = net.CrackEnds[std::size_t(j)];
        return Distance(v, o.P0) < kJoinStartTolerance || Distance(v, o.Pn) < kJoinEndTolerance;
    };
    if (net.EndIndex.Empty()) {
        for (int j = 0; j < int(net.CrackEnds.size()); ++j)
            if (joins(j))
                return true;
        return false;
    }
    near.clear();
    net.EndIndex.Near(v, 2 * kJoinEndTolerance, near);
    for (const int j : near)
        if (j < int(net.CrackEnds.size()) && joins(j))
            return true;
    return false;
}

bool JoinsAtBothEnds(const CrackNetwork& net, int i, std::vector<int>& near)
{
    const TcrackEnd& e = net.CrackEnds[std::size_t(i)];
    if (PointsEqual(e.P0, e.Pn))
        return true; // a path closed on itself is never dangling
    return AnyJoin(net, i, 0, near) && AnyJoin(net, i, 1, near);
}

} // namespace

void MarkTrimmedPaths(CrackNetwork& net)
{
    BuildEndpointTable(net);
    const int n = int(net.CrackEnds.size());
    std::vector<int> near;
    // The dangling marks of MarkDanglingPaths: every side is free, so only whether a join exists
    // counts, not which one is best.
    std::vector<int> work;
    for (int i = 0; i < n; ++i) {
        TcrackEnd& e = net.CrackEnds[std::size_t(i)];
        e.Dangling = JoinsAtBothEnds(net, i, near) ? 0 : 1;
        if (e.Dangling)
            work.push_back(i);
    }
    // Dangling is monotone: a path without a join among some paths has none among fewer. Removing
    // paths one by one from a work list therefore reaches the same set as removing every dangling
    // path and looking again, pass after pass.
    std::vector<int> around;
    while (!work.empty()) {
        const int i = work.back();
        work.pop_back();
        TcrackEnd& e = net.CrackEnds[std::size_t(i)];
        if (e.Keep == 0)
            continue;
        e.Keep = 0;
        // Only paths with an end near one of i's ends could have joined i.
        for (const TPointF v : {e.P0, e.Pn}) {
            around.clear();
            net.EndIndex.Near(v, 2 * kJoinEndTolerance, around);
            for (const int j : around) {
                if (j != i && j < n && net.CrackEnds[std::size_t(j)].Keep == 1 && !JoinsAtBothEnds(net, j, near))
                    work.push_back(j);
            }
        }
    }
}

void TrimAll(CrackNetwork& net)
{
    MarkTrimmedPaths(net);
    // The paths that stay join kept paths at both ends: their end records, rebuilt, would read
    // Keep 1, Dangling 0 and both sides free, which is what they hold already apart from Keep and
    // Dangling. So the end table and its index are compacted along with the paths.
    const int n = net.CrackCount();
    std::vector<std::uint8_t> remove(std::size_t(n), 0);
    std::vector<int> newIndex(std::size_t(n), -1);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        TcrackEnd& e = net.CrackEnds[std::size_t(i)];
        remove[std::size_t(i)] = e.Keep == 0 ? 1 : 0;
        net.CrackPaths[std::size_t(i)].IsSingle = remove[std::size_t(i)];
        if (e.Keep != 0) {
            newIndex[std::size_t(i)] = kept;
            e.Dangling = 0;
            net.CrackEnds[std::size_t(kept++)] = e;
        }
    }
    DeletePaths(net, remove);
    net.CrackEnds.resize(std::size_t(kept));
    net.EndIndex.Remap(newIndex);
}

void TrimAllReference(CrackNetwork& net)
{
    for (bool deleted = true; deleted;) {
        BuildEndpointTable(net);
        MarkDanglingPaths(net);
        for (int i = 0; i < net.CrackCount(); ++i) {
            TcrackEnd& e = net.CrackEnds[i];
            net.CrackPaths[i].IsSingle = e.Dangling;
            e.Keep = e.Dangling ? 0 : 1;
        }
        deleted = false;
        for (int i = net.CrackCount() - 1; i >= 0; --i) {
            if (net.CrackEnds[i].Keep == 0) {
                DeleteCrackPath(net, i);
                deleted = true;
            }
        }
    }
    BuildEndpointTable(net);
    MarkDanglingPaths(net);
}

} // namespace tess
