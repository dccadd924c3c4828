#include "crack/crossings.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tess {

namespace {

// Two points closer than this (per coordinate) are one meeting point, and a point closer than this
// to a segment lies on it: a few float steps at the coordinates involved, at least 1.25e-6 pixels.
double CutTolerance(std::initializer_list<TPointF> points)
{
    double m = 1.0;
    for (TPointF p : points)
        m = std::max({m, std::fabs(double(p.x)), std::fabs(double(p.y))});
    return 1.25e-6 * m;
}

bool SameSpot(TPointF a, TPointF b)
{
    const double tol = CutTolerance({a, b});
    return std::fabs(double(a.x) - double(b.x)) <= tol && std::fabs(double(a.y) - double(b.y)) <= tol;
}

bool OnSegment(TPointF e, TPointF a, TPointF b) { return SegmentDistance(a, b, e) <= CutTolerance({e, a, b}); }

// Where a segment of the inserted path meets a segment of another path (or of itself).
struct Contact {
    int b; // path met (the inserted path's own index for a self-crossing)
    int k; // its segment
    int s; // segment of the inserted path
    TPointF X;
};

bool operator<(const Contact& l, const Contact& r)
{
    if (l.b != r.b)
        return l.b < r.b;
    if (l.k != r.k)
        return l.k < r.k;
    if (l.s != r.s)
        return l.s < r.s;
    if (l.X.x != r.X.x)
        return l.X.x < r.X.x;
    return l.X.y < r.X.y;
}

// All meeting points of segment s of q with segment k of r (path index b): the proper crossing,
// and every end point of either segment that lies on the other.
void SegmentPairContacts(const TcrackPathA& q, int s, const TcrackPathA& r, int b, int k, std::vector<Contact>& out)
{
    const TPointF a = r.pn[k].P, bb = r.pn[k + 1].P, c = q.pn[s].P, d = q.pn[s + 1].P;
    if (auto x = SegmentIntersection(a, bb, c, d))
        out.push_back({b, k, s, *x});
    for (TPointF e : {c, d})
        if (OnSegment(e, a, bb))
            out.push_back({b, k, s, e});
    for (TPointF e : {a, bb})
        if (OnSegment(e, c, d))
            out.push_back({b, k, s, e});
}

// A cut of one path: at vertex `seg` (vertex = true) or inside segment seg at distance d from its
// first point.
struct Cut {
    int seg;
    double d;
    TPointF X;
    bool vertex;
};

bool operator<(const Cut& l, const Cut& r)
{
    if (l.seg != r.seg)
        return l.seg < r.seg;
    if (l.d != r.d)
        return l.d < r.d;
    if (l.X.x != r.X.x)
        return l.X.x < r.X.x;
    return l.X.y < r.X.y;
}

// How meeting point x on segment k of p cuts p; nothing when it is p's own end.
std::optional<Cut> CutOn(const TcrackPathA& p, int k, TPointF x)
{
    int v = -1;
    if (SameSpot(x, p.pn[k].P))
        v = k;
    else if (SameSpot(x, p.pn[k + 1].P))
        v = k + 1;
    if (v < 0)
        return Cut{k, Distance(p.pn[k].P, x), x, false};
    if (v == 0 || v == p.ct - 1)
        return std::nullopt;
    return Cut{v, 0.0, x, true};
}

// The one point both paths are cut at: an existing end or point of either segment when the
// meeting point falls on it (ends first, so that joins are exact), else the computed point.
TPointF MeetingPoint(const TcrackPathA& p1, int s1, const TcrackPathA& p2, int s2, TPointF x)
{
    const TPointF candidates[8] = {
        p1.pn[s1].P, p1.pn[s1 + 1].P, p2.pn[s2].P, p2.pn[s2 + 1].P,
        p2.pn[s2].P, p2.pn[s2 + 1].P, p1.pn[s1].P, p1.pn[s1 + 1].P,
    };
    const bool isEnd[4] = {s1 == 0, s1 + 2 == p1.ct, s2 == 0, s2 + 2 == p2.ct};
    for (int c = 0; c < 4; ++c)
        if (isEnd[c] && SameSpot(x, candidates[c]))
            return candidates[c];
    for (int c = 4; c < 8; ++c)
        if (SameSpot(x, candidates[c]))
            return candidates[c];
    return x;
}

// Sorts the cuts of path p along it and drops every cut that would leave a piece without length:
// cuts at one point are made once, and a cut at (or a rounding step from) the path's own end is
// no cut.
void NormaliseCuts(const TcrackPathA& p, std::vector<Cut>& cuts)
{
    std::sort(cuts.begin(), cuts.end());
    std::vector<Cut> kept;
    TPointF start = p.pn[0].P; // first point of the current piece
    int nextVertex = 1;        // first original point after `start`
    for (const Cut& c : cuts) {
        if (c.vertex && !kept.empty() && kept.back().vertex && kept.back().seg == c.seg)
            continue; // one point is cut once, whichever meeting point snapped to it first
        const int lastVertex = c.vertex ? c.seg - 1 : c.seg;
        bool point = SameSpot(start, c.X);
        for (int v = nextVertex; point && v <= lastVertex; ++v)
            point = SameSpot(p.pn[v].P, c.X);
        if (point)
            continue;
        kept.push_back(c);
        start = c.X;
        nextVertex = c.seg + 1;
    }
    if (!kept.empty()) {
        bool point = true;
        for (int v = nextVertex; point && v < p.ct; ++v)
            point = SameSpot(p.pn[v].P, start);
        if (point)
            kept.pop_back();
    }
    cuts = std::move(kept);
}

void GrowToInclude(TRectF& r, TPointF x)
{
    r.Left = std::min(r.Left, x.x);
    r.Top = std::min(r.Top, x.y);
    r.Right = std::max(r.Right, x.x);
    r.Bottom = std::max(r.Bottom, x.y);
}

// Cuts path `index` at its inner point v, moved to x: the tail from v is appended and the path
// ends at v. Used when a meeting point falls on an existing point, so no piece has zero length.
void SplitPathAtVertex(CrackNetwork& net, int index, int v, TPointF x)
{
    TcrackPathA tail = SubPath(net.CrackPaths[index], v, net.CrackPaths[index].ct - 1);
    tail.pn[0].P = x;
    AddCrackPath(net, tail);
    TcrackPathA& path = net.CrackPaths[index];
    path.ct = v + 1;
    path.pn[v].P = x;
    path.Level += 1;
    path.Trim();
    GrowToInclude(path.BoundEx, x);
}

void ApplyCuts(CrackNetwork& net, int index, const std::vector<Cut>& cuts)
{
    // From the last cut back to the first, so the earlier segment indices stay valid.
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        if (it->vertex)
            SplitPathAtVertex(net, index, it->seg, it->X);
        else
            SplitPathAt(net, index, it->seg, it->X);
    }
}

struct Box {
    double l, t, r, b;
};

Box SegmentBox(TPointF a, TPointF b)
{
    return {std::min(double(a.x), double(b.x)), std::min(double(a.y), double(b.y)), std::max(double(a.x), double(b.x)),
            std::max(double(a.y), double(b.y))};
}

Box Union(const Box& p, const Box& q)
{
    return {std::min(p.l, q.l), std::min(p.t, q.t), std::max(p.r, q.r), std::max(p.b, q.b)};
}

bool Near(const Box& p, const Box& q, double margin)
{
    return p.l - margin <= q.r && q.l - margin <= p.r && p.t - margin <= q.b && q.t - margin <= p.b;
}

double Magnitude(const Box& p) { return std::max({std::fabs(p.l), std::fabs(p.t), std::fabs(p.r), std::fabs(p.b)}); }

// Pruning margin for boxes of this magnitude: far above both the rounding of SegmentIntersection
// (a few float steps) and the touching tolerance, so no pruned pair could have met.
double PruneMargin(double magnitude) { return 1.0 + 1e-5 * magnitude; }

void AllPairsContacts(const CrackNetwork& net, const TcrackPathA& q, int qIndex, std::vector<Contact>& out)
{
    for (int s = q.ct - 2; s >= 0; --s) {
        for (int b = 0; b < net.CrackCount(); ++b) {
            const TcrackPathA& r = net.CrackPaths[b];
            for (int k = 0; k + 1 < r.ct; ++k)
                SegmentPairContacts(q, s, r, b, k, out);
        }
        // The path against itself: each pair of segments once, the earlier one as AB, so both
        // cuts of a self-crossing use one computed point. Neighbouring segments share a point.
        for (int k = 0; k + 2 <= s; ++k)
            SegmentPairContacts(q, s, q, qIndex, k, out);
    }
}

void PrunedContacts(const CrackNetwork& net, const TcrackPathA& q, int qIndex, std::vector<Contact>& out)
{
    const int segs = q.ct - 1;
    std::vector<Box> segBox(segs);
    for (int s = 0; s < segs; ++s)
        segBox[s] = SegmentBox(q.pn[s].P, q.pn[s + 1].P);
    // Runs of consecutive segments share one box for the first test against each path.
    constexpr int kRun = 8;
    std::vector<Box> runBox;
    for (int s0 = 0; s0 < segs; s0 += kRun) {
        Box box = segBox[s0];
        for (int s = s0 + 1; s < std::min(segs, s0 + kRun); ++s)
            box = Union(box, segBox[s]);
        runBox.push_back(box);
    }
    Box all = runBox[0];
    for (const Box& r : runBox)
        all = Union(all, r);
    const double qMagnitude = Magnitude(all);

    std::vector<Box> otherBox;
    for (int b = 0; b < net.CrackCount(); ++b) {
        const TcrackPathA& r = net.CrackPaths[b];
        if (r.ct < 2)
            continue;
        const Box bx{r.BoundEx.Left, r.BoundEx.Top, r.BoundEx.Right, r.BoundEx.Bottom};
        const double margin = PruneMargin(std::max(qMagnitude, Magnitude(bx)));
        if (!Near(bx, all, margin))
            continue;
        otherBox.clear();
        for (int run = 0; run < int(runBox.size()); ++run) {
            if (!Near(bx, runBox[run], margin))
                continue;
            if (otherBox.empty())
                for (int k = 0; k + 1 < r.ct; ++k)
                    otherBox.push_back(SegmentBox(r.pn[k].P, r.pn[k + 1].P));
            for (int k = 0; k + 1 < r.ct; ++k) {
                if (!Near(otherBox[k], runBox[run], margin))
                    continue;
                for (int s = run * kRun; s < std::min(segs, (run + 1) * kRun); ++s)
                    if (Near(otherBox[k], segBox[s], margin))
                        SegmentPairContacts(q, s, r, b, k, out);
            }
        }
    }
    const double selfMargin = PruneMargin(qMagnitude);
    for (int s = 2; s < segs; ++s)
        for (int k = 0; k + 2 <= s; ++k)
            if (Near(segBox[k], segBox[s], selfMargin))
                SegmentPairContacts(q, s, q, qIndex, k, out);
}

using SavedPaths = std::vector<std::pair<int, TcrackPathA>>;

// The shared insertion: find the meeting points, turn them into cuts of each path, check that
// everything fits, then add and cut. Records the original of every existing path it changes in
// `saved` when given.
void Insert(CrackNetwork& net, const TcrackPathA& path, bool pruned, SavedPaths* saved)
{
    if (path.ct < 2 || path.ct > kMaxPathPointsInUse)
        throw Error(QStringLiteral("a crack path of %1 points cannot be stored: a path has 2 to %2 points")
                        .arg(path.ct)
                        .arg(kMaxPathPointsInUse));
    bool hasLength = false;
    for (int k = 1; k < path.ct && !hasLength; ++k)
        hasLength = !SameSpot(path.pn[k].P, path.pn[0].P);
    if (!hasLength)
        throw Error(QStringLiteral("a crack path needs two distinct points"));
    const int qi = net.CrackCount();
    TcrackPathA q = path;
    q.cpid = qi;
    q.Level = 0;
    q.IsBorder = 0;

    std::vector<Contact> contacts;
    if (pruned)
        PrunedContacts(net, q, qi, contacts);
    else
        AllPairsContacts(net, q, qi, contacts);
    // Cuts depend only on the set of contacts, not on the order the search met them.
    std::sort(contacts.begin(), contacts.end());

    std::vector<std::pair<int, Cut>> otherCuts;
    std::vector<Cut> ownCuts;
    for (const Contact& c : contacts) {
        if (c.b == qi) {
            const TPointF x = MeetingPoint(q, c.s, q, c.k, c.X);
            if (auto cut = CutOn(q, c.k, x))
                ownCuts.push_back(*cut);
            if (auto cut = CutOn(q, c.s, x))
                ownCuts.push_back(*cut);
            continue;
        }
        const TcrackPathA& r = net.CrackPaths[c.b];
        const TPointF x = MeetingPoint(q, c.s, r, c.k, c.X);
        if (auto cut = CutOn(r, c.k, x))
            otherCuts.push_back({c.b, *cut});
        if (auto cut = CutOn(q, c.s, x))
            ownCuts.push_back(*cut);
    }

    // Group the cuts of each crossed path (contacts are sorted by path already).
    std::vector<std::pair<int, std::vector<Cut>>> perPath;
    for (const auto& [b, cut] : otherCuts) {
        if (perPath.empty() || perPath.back().first != b)
            perPath.push_back({b, {}});
        perPath.back().second.push_back(cut);
    }
    std::size_t pieces = 1;
    for (auto& [b, cuts] : perPath) {
        NormaliseCuts(net.CrackPaths[b], cuts);
        pieces += cuts.size();
    }
    NormaliseCuts(q, ownCuts);
    pieces += ownCuts.size();
    if (std::size_t(net.CrackCount()) + pieces > std::size_t(kMaxCrackPaths))
        throw Error(QStringLiteral("the crack network is full: adding this line needs %1 more paths and only %2 of "
                                   "%3 are free")
                        .arg(pieces)
                        .arg(kMaxCrackPaths - net.CrackCount())
                        .arg(kMaxCrackPaths));

    // Nothing below can fail: the capacity is checked and every cut is valid.
    AddCrackPath(net, q);
    for (const auto& [b, cuts] : perPath) {
        if (saved)
            saved->push_back({b, net.CrackPaths[b]});
        ApplyCuts(net, b, cuts);
    }
    ApplyCuts(net, qi, ownCuts);
}

} // namespace

std::optional<TPointF> SegmentIntersection(TPointF a, TPointF b, TPointF c, TPointF d)
{
    if (a == b || c == d)
        return std::nullopt;
    if (a == c || b == c || a == d || b == d)
        return std::nullopt;
    const TPointF bl{b.x - a.x, b.y - a.y};
    const TPointF cl{c.x - a.x, c.y - a.y};
    const TPointF dl{d.x - a.x, d.y - a.y};
    const double len = std::sqrt(double(bl.x) * bl.x + double(bl.y) * bl.y);
    const double cs = bl.x / len;
    const double sn = bl.y / len;
    const float cx = float(cl.x * cs + cl.y * sn);
    const float cy = float(cl.y * cs - cl.x * sn);
    const float dx = float(dl.x * cs + dl.y * sn);
    const float dy = float(dl.y * cs - dl.x * sn);
    if (cy < 0 && dy < 0)
        return std::nullopt;
    if (cy >= 0 && dy >= 0)
        return std::nullopt;
    const double t = dx + (double(cx) - dx) * dy / (double(dy) - cy);
    // Written so that a step that is not a number (an overflowing coordinate) is no hit either.
    if (!(t >= 0 && t <= len))
        return std::nullopt;
    const TPointF x{float(a.x + t * cs), float(a.y + t * sn)};
    if (!std::isfinite(x.x) || !std::isfinite(x.y))
        return std::nullopt;
    return x;
}

std::vector<Ticr> FindIntersections(const TcrackPathA& q, const TcrackPathA& r, int i, int j)
{
    const int qct = std::min(q.ct, kMaxPathPoints);
    if (i < 0 || j < 0 || i >= qct || j >= qct)
        throw Error(QStringLiteral("crack path %1 has no segment %2-%3 (it has %4 points)").arg(q.cpid).arg(i).arg(j).arg(q.ct));
    std::vector<Ticr> out;
    const int rct = std::min(r.ct, kMaxPathPoints);
    if (rct < 2)
        return out;
    const TPointF c = q.pn[i].P, d = q.pn[j].P;
    for (int k = 0; k + 1 < rct; ++k) {
        if (auto x = SegmentIntersection(r.pn[k].P, r.pn[k + 1].P, c, d)) {
            out.push_back({q.cpid, i, j, r.cpid, k, k + 1, *x, float(Distance(c, *x)),
                           float(Distance(r.pn[k].P, *x))});
        }
    }
    return out;
}

void SplitPathAt(CrackNetwork& net, int index, int k, TPointF x)
{
    if (index < 0 || index >= net.CrackCount())
        throw Error(QStringLiteral("no crack path %1 to cut").arg(index));
    if (k < 0 || k + 2 > net.CrackPaths[index].ct)
        throw Error(QStringLiteral("crack path %1 has no segment %2").arg(index).arg(k));
    TcrackPathA tail = SubPath(net.CrackPaths[index], k, net.CrackPaths[index].ct - 1);
    tail.pn[0].P = x;
    AddCrackPath(net, tail);
    TcrackPathA& path = net.CrackPaths[index];
    path.ct = k + 2;
    path.pn[k + 1].P = x;
    path.Level += 1;
    path.Trim();
    // The shortened path keeps its box; the cut point can lie a rounding step off the old
    // segment, and the box must still enclose the path for the crossing search.
    GrowToInclude(path.BoundEx, x);
}

void InsertWithCrossings(CrackNetwork& net, const TcrackPathA& q) { Insert(net, q, true, nullptr); }

void InsertWithCrossingsReference(CrackNetwork& net, const TcrackPathA& q) { Insert(net, q, false, nullptr); }

void InsertPathsWithCrossings(CrackNetwork& net, const std::vector<TcrackPathA>& paths)
{
    const int count = net.CrackCount();
    SavedPaths saved;
    try {
        for (const TcrackPathA& p : paths)
            Insert(net, p, true, &saved);
    } catch (...) {
        // Undo in reverse order, so each path gets back the state before its first change.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->first < count)
                net.CrackPaths[it->first] = it->second;
        net.CrackPaths.resize(count);
        throw;
    }
}

} // namespace tess
