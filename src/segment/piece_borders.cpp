/*
 * Turns a label map into border polylines and reshapes them for drawing. TraceBorders walks the
 * pixel-corner grid along edges between unequal labels of one zone, starting at stop corners
 * (frame, junction, zone line) and then at any remaining closed loop; only its two end points are
 * moved onto the frame or the nearest obstacle. ShapeBorders smooths and simplifies every border
 * at level 0. Each round, any border whose shaped segments come within 0.02 of another segment or
 * an obstacle moves to a less simplified level, until no level rises; the result is then cut into
 * lines of at most MaxPoints points. BorderDeviation measures how far a shaped line strays from
 * its trace.
 */
#include "segment/piece_borders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <unordered_map>

namespace tess {

namespace {

double Dist(TPointF a, TPointF b) { return std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y)); }

// Distance from q to segment a-b and the closest point.
double PointSegment(TPointF q, TPointF a, TPointF b, TPointF* closest = nullptr)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double l = dx * dx + dy * dy;
    // t is where q projects onto a-b as a fraction of its length; a zero-length segment gives t =
    // 0, so the distance is to a. Example: q (1, 1), a (0, 0), b (2, 0) give t = 0.5, closest
    // point (1, 0), distance 1.
    double t = l > 0 ? ((double(q.x) - a.x) * dx + (double(q.y) - a.y) * dy) / l : 0.0;
    // Clamping keeps the closest point on the segment: with b at (0.5, 0), the same q gives t = 2,
    // clamped to 1, so the distance is to b.
    t = std::clamp(t, 0.0, 1.0);
    const double cx = a.x + t * dx, cy = a.y + t * dy;
    if (closest)
        *closest = TPointF {float(cx), float(cy)};
    return std::hypot(double(q.x) - cx, double(q.y) - cy);
}

// Its sign tells on which side of the first vector the second lies; zero means collinear.
double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// True only for a proper crossing, each segment's ends strictly on opposite sides of the other's
// line; touching ends and collinear overlap give false and are left to the distance test in
// SegmentSegment.
bool SegmentsCross(TPointF a, TPointF b, TPointF c, TPointF d)
{
    const double d1 = Cross(double(b.x) - a.x, double(b.y) - a.y, double(c.x) - a.x, double(c.y) - a.y);
    const double d2 = Cross(double(b.x) - a.x, double(b.y) - a.y, double(d.x) - a.x, double(d.y) - a.y);
    const double d3 = Cross(double(d.x) - c.x, double(d.y) - c.y, double(a.x) - c.x, double(a.y) - c.y);
    const double d4 = Cross(double(d.x) - c.x, double(d.y) - c.y, double(b.x) - c.x, double(b.y) - c.y);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double SegmentSegment(TPointF a, TPointF b, TPointF c, TPointF d)
{
    if (SegmentsCross(a, b, c, d))
        return 0.0;
    // For segments that do not cross, the least distance is always reached at one of the four end
    // points.
    return std::min({PointSegment(a, c, d), PointSegment(b, c, d), PointSegment(c, a, b), PointSegment(d, a, b)});
}

// A uniform grid of segments, for finding the segments near a point or near another segment.
class SegmentGrid {
public:
    explicit SegmentGrid(double cell) : cell_(cell) { }

    // Visits every cell of the bounding box of a-b grown by margin, not only the cells the segment
    // passes through, so a long diagonal segment is listed in the whole box.
    template <class F> void Cells(TPointF a, TPointF b, double margin, F&& f) const
    {
        const auto cx0 = std::int64_t(std::floor((std::min(a.x, b.x) - margin) / cell_));
        const auto cx1 = std::int64_t(std::floor((std::max(a.x, b.x) + margin) / cell_));
        const auto cy0 = std::int64_t(std::floor((std::min(a.y, b.y) - margin) / cell_));
        const auto cy1 = std::int64_t(std::floor((std::max(a.y, b.y) + margin) / cell_));
        for (auto cy = cy0; cy <= cy1; ++cy)
            for (auto cx = cx0; cx <= cx1; ++cx)
                f(Key(cx, cy));
    }

    // A segment spanning several cells is stored in each, so two segments may be tested once per
    // cell they share.
    void Add(TPointF a, TPointF b, int id)
    {
        Cells(a, b, 0.0, [&](std::uint64_t k) { cells_[k].push_back(id); });
    }

    const std::vector<int>* At(std::uint64_t key) const
    {
        const auto it = cells_.find(key);
        return it == cells_.end() ? nullptr : &it->second;
    }

    template <class F> void ForEachCell(F&& f) const
    {
        for (const auto& [k, ids] : cells_)
            f(ids);
    }

private:
    static std::uint64_t Key(std::int64_t cx, std::int64_t cy)
    {
        // Only the low 32 bits of each index are kept; negative indices wrap to large unsigned
        // values, which stay distinct while the indices fit in 32 bits.
        return (std::uint64_t(std::uint32_t(cx)) << 32) | std::uint64_t(std::uint32_t(cy));
    }
    double cell_;
    std::unordered_map<std::uint64_t, std::vector<int>> cells_;
};

// Nearest point on any obstacle within `radius` of q.
bool NearestObstaclePoint(const SegmentGrid& grid, const std::vector<BorderObstacle>& obstacles, TPointF q,
                          double radius, TPointF& out)
{
    double best = radius;
    bool found = false;
    // Any segment with a point within radius of q was stored in the cell holding that point, which
    // lies in the box q plus or minus radius, so this search sees it.
    grid.Cells(q, q, radius, [&](std::uint64_t key) {
        if (const auto* ids = grid.At(key))
            for (int id : *ids) {
                TPointF c;
                const double d = PointSegment(q, obstacles[std::size_t(id)].A, obstacles[std::size_t(id)].B, &c);
                // The first segment found may lie exactly at radius; later ones must be strictly
                // closer, so ties keep the segment met first.
                if (d < best || (!found && d <= best)) {
                    best = d;
                    out = c;
                    found = true;
                }
            }
    });
    return found;
}

// Douglas-Peucker: keeps the end points and every point farther than tol from the simplified line.
std::vector<TPointF> Simplify(const std::vector<TPointF>& p, double tol)
{
    const std::size_t n = p.size();
    if (n <= 2)
        return p;
    std::vector<char> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    // An explicit stack replaces recursion; each range on it has both ends already kept.
    std::vector<std::pair<std::size_t, std::size_t>> stack {{0, n - 1}};
    while (!stack.empty()) {
        const auto [s, e] = stack.back();
        stack.pop_back();
        double worst = -1;
        std::size_t at = s;
        for (std::size_t i = s + 1; i < e; ++i) {
            const double d = PointSegment(p[i], p[s], p[e]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        // at == s means the range has no interior point. Example with tol 0.5: (0, 0), (1, 0.4),
        // (2, 0) drops the middle point, at distance 0.4.
        if (at != s && worst > tol) {
            keep[at] = 1;
            stack.push_back({s, at});
            stack.push_back({at, e});
        }
    }
    std::vector<TPointF> out;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            out.push_back(p[i]);
    return out;
}

// Moving average over five points (fewer near the ends, which stay put), each point moved at most
// `budget` from where it was.
std::vector<TPointF> SmoothPoints(const std::vector<TPointF>& p, double budget)
{
    const int n = int(p.size());
    std::vector<TPointF> q = p;
    for (int i = 1; i + 1 < n; ++i) {
        // Window half-width shrinks near the ends: i = 1 averages p[0..2], deeper points average
        // five. Points 0 and n-1 are never moved.
        const int k = std::min({2, i, n - 1 - i});
        double sx = 0, sy = 0;
        // Sums read the unsmoothed p, so a moved point does not feed into its neighbours'
        // averages.
        for (int j = i - k; j <= i + k; ++j) {
            sx += p[std::size_t(j)].x;
            sy += p[std::size_t(j)].y;
        }
        sx /= (2 * k + 1);
        sy /= (2 * k + 1);
        const double dx = sx - p[std::size_t(i)].x, dy = sy - p[std::size_t(i)].y;
        const double d = std::hypot(dx, dy);
        // Clamps the move to budget: a point 3 from its average with budget 1 gets f = 1/3 and
        // moves 1 toward it.
        const double f = d > budget && d > 0 ? budget / d : 1.0;
        q[std::size_t(i)] = TPointF {float(p[std::size_t(i)].x + dx * f), float(p[std::size_t(i)].y + dy * f)};
    }
    return q;
}

// Least simplified level; borders start here when Smooth is 0, and no border is raised beyond it.
constexpr int kRawLevel = 3;

std::vector<TPointF> ShapeAtLevel(const std::vector<TPointF>& p, double smooth, int level)
{
    // Example smooth 4: budget 1, tol 3; level 1 uses tol 1, level 2 tolerance 0.5 with no
    // smoothing. Smooth 1 gives budget 0.5, tol 0.5 and level 1 about 0.17.
    const double budget = std::min(smooth / 2.0, 1.0);
    const double tol = smooth - budget;
    switch (level) {
    case 0:
        return Simplify(SmoothPoints(p, budget), tol);
    case 1:
        return Simplify(SmoothPoints(p, budget), tol / 3.0);
    case 2:
        return Simplify(p, std::min(smooth, 0.5));
    default:
        return Simplify(p, 1e-6); // the staircase with its straight runs joined
    }
}

void DropRepeats(std::vector<TPointF>& p)
{
    // std::unique removes only consecutive equal points, which smoothing and simplifying can
    // produce.
    p.erase(std::unique(p.begin(), p.end(), [](TPointF a, TPointF b) { return a.x == b.x && a.y == b.y; }), p.end());
}

struct Seg {
    TPointF a, b;
    // Index into the borders, so segments of one border can be told apart from obstacles.
    int chain; // -1 for an obstacle
    bool aLineEnd; // a is a chain end lying on the frame or a drawn line
    bool bLineEnd;
};

// Pulls the end `from` of a segment toward its other end by a quarter pixel (at most half its
// length), so that segments meeting there by design are not taken for touching.
void Shorten(TPointF& from, TPointF to)
{
    const double l = Dist(from, to);
    if (l <= 0)
        return;
    // Example: a segment 4 long moves its end 0.25; one 0.2 long moves it 0.1, half its length, so
    // the end never passes the other end.
    const double f = std::min(0.25, 0.5 * l) / l;
    from = TPointF {float(from.x + (to.x - from.x) * f), float(from.y + (to.y - from.y) * f)};
}

bool Same(TPointF a, TPointF b) { return a.x == b.x && a.y == b.y; }

bool Conflict(const Seg& s, const Seg& t)
{
    TPointF a = s.a, b = s.b, c = t.a, d = t.b;
    // Shared end points are meeting places of the network, not contacts.
    const bool ac = Same(s.a, t.a), ad = Same(s.a, t.b), bc = Same(s.b, t.a), bd = Same(s.b, t.b);
    // Consecutive segments of one border also share an end, so they are shortened here and not
    // reported against each other; non-adjacent segments of the same border are still tested.
    if (ac || ad)
        Shorten(a, s.b);
    if (bc || bd)
        Shorten(b, s.a);
    if (ac || bc)
        Shorten(c, t.b);
    if (ad || bd)
        Shorten(d, t.a);
    // A border ends on the frame or a kept line by design.
    if (t.chain < 0) {
        if (s.aLineEnd)
            Shorten(a, s.b);
        if (s.bLineEnd)
            Shorten(b, s.a);
    }
    if (s.chain < 0) {
        if (t.aLineEnd)
            Shorten(c, t.b);
        if (t.bLineEnd)
            Shorten(d, t.a);
    }
    // Segments closer than 0.02 after the shortening count as touching.
    return SegmentSegment(a, b, c, d) < 0.02;
}

} // namespace

template <class T>
std::vector<TracedBorder> TraceBorders(const BasicLabelMap<T>& map, ZoneView zones, const BorderPlacement& place,
                                       const std::vector<BorderObstacle>& obstacles)
{
    const int W = map.Width, H = map.Height;
    std::vector<TracedBorder> out;
    // An empty map gives no borders.
    if (W <= 0 || H <= 0)
        return out;
    const auto label = [&](int x, int y) { return map.Label[std::size_t(y) * std::size_t(W) + std::size_t(x)]; };
    const auto sameZone = [&](int x0, int y0, int x1, int y1) {
        return zones.Same(std::size_t(y0) * std::size_t(W) + std::size_t(x0),
                          std::size_t(y1) * std::size_t(W) + std::size_t(x1), std::size_t(W));
    };

    // Edge kinds, read from the labels and zones: 0 none, 1 border to trace, 2 border between zones
    // (left to the drawn line). Vertical edge (x, y) runs from corner (x, y) to (x, y + 1) between
    // pixels (x - 1, y) and (x, y); horizontal edge (x, y) runs from (x, y) to (x + 1, y) between
    // (x, y - 1) and (x, y). Whether an edge has been walked is a bit an edge.
    const std::size_t W1 = std::size_t(W) + 1;
    // Vertical edges form H rows of W + 1, horizontal edges H + 1 rows of W, matching the corner
    // grid.
    std::vector<bool> vSeen(W1 * std::size_t(H), false), hSeen(std::size_t(W) * (std::size_t(H) + 1), false);

    // Incident edges of a corner: up, down, left, right as (vertical?, x, y).
    struct EdgeRef {
        bool vertical;
        int x, y;
    };
    const auto kind = [&](const EdgeRef& e) -> std::uint8_t {
        if (e.vertical) {
            // Edges on the frame are never traced: kind 0, like edges between equal labels.
            if (e.x == 0 || e.x == W || label(e.x - 1, e.y) == label(e.x, e.y))
                return 0;
            return sameZone(e.x - 1, e.y, e.x, e.y) ? 1 : 2;
        }
        if (e.y == 0 || e.y == H || label(e.x, e.y - 1) == label(e.x, e.y))
            return 0;
        return sameZone(e.x, e.y - 1, e.x, e.y) ? 1 : 2;
    };
    const auto markSeen = [&](const EdgeRef& e) {
        if (e.vertical)
            vSeen[std::size_t(e.y) * W1 + std::size_t(e.x)] = true;
        else
            hSeen[std::size_t(e.y) * std::size_t(W) + std::size_t(e.x)] = true;
    };
    const auto seen = [&](const EdgeRef& e) {
        return e.vertical ? bool(vSeen[std::size_t(e.y) * W1 + std::size_t(e.x)])
                          : bool(hSeen[std::size_t(e.y) * std::size_t(W) + std::size_t(e.x)]);
    };
    // Corners on the frame have fewer than four edges; the order filled here is the order walk and
    // the start loops try them.
    const auto incident = [&](int x, int y, EdgeRef* refs) {
        int n = 0;
        if (y > 0)
            refs[n++] = {true, x, y - 1};
        if (y < H)
            refs[n++] = {true, x, y};
        if (x > 0)
            refs[n++] = {false, x - 1, y};
        if (x < W)
            refs[n++] = {false, x, y};
        return n;
    };
    const auto onEdge = [&](int x, int y) { return x == 0 || y == 0 || x == W || y == H; };
    const auto touchesZone = [&](int x, int y) {
        EdgeRef r[4];
        const int n = incident(x, y, r);
        for (int i = 0; i < n; ++i)
            if (kind(r[i]) == 2)
                return true;
        return false;
    };
    const auto degree = [&](int x, int y) {
        EdgeRef r[4];
        const int n = incident(x, y, r);
        int d = 0;
        for (int i = 0; i < n; ++i)
            d += kind(r[i]) == 1;
        return d;
    };
    // A walk may stop at the frame, at a junction or loose end (not exactly two traced edges) or
    // where a zone line meets the corner.
    const auto isStop = [&](int x, int y) { return onEdge(x, y) || degree(x, y) != 2 || touchesZone(x, y); };
    const auto other = [](const EdgeRef& e, int x, int y) {
        const int ex = e.x + (e.vertical ? 0 : 1), ey = e.y + (e.vertical ? 1 : 0);
        // Given one end corner of an edge, returns the other: a vertical edge ends at (x, y + 1),
        // a horizontal one at (x + 1, y).
        return (e.x == x && e.y == y) ? std::pair {ex, ey} : std::pair {e.x, e.y};
    };

    // Obstacles are searched within 3 of a corner, so 8-wide cells keep each search to a few
    // cells.
    SegmentGrid obstacleGrid(8.0);
    for (std::size_t i = 0; i < obstacles.size(); ++i)
        obstacleGrid.Add(obstacles[i].A, obstacles[i].B, int(i));
    const auto place_ = [&](int x, int y, bool& onLine) {
        TPointF p {place.Origin.x + float(x), place.Origin.y + float(y)};
        onLine = false;
        // A map corner on the frame takes both frame coordinates, e.g. (0, 0) becomes (Frame.Left,
        // Frame.Top).
        if (onEdge(x, y)) {
            if (x == 0)
                p.x = place.Frame.Left;
            if (x == W)
                p.x = place.Frame.Right;
            if (y == 0)
                p.y = place.Frame.Top;
            if (y == H)
                p.y = place.Frame.Bottom;
            onLine = true;
        } else if (touchesZone(x, y)) {
            TPointF q;
            if (NearestObstaclePoint(obstacleGrid, obstacles, p, 3.0, q)) {
                p = q;
                onLine = true;
            }
        }
        return p;
    };

    const auto walk = [&](int x, int y, EdgeRef first) {
        TracedBorder b;
        // Only the first and last points go through place_; inner points stay at their pixel
        // corners offset by Origin.
        b.Points.push_back(place_(x, y, b.StartOnLine));
        EdgeRef e = first;
        for (;;) {
            markSeen(e);
            std::tie(x, y) = other(e, x, y);
            // Marking the edge before testing the stop means the same border is not walked again
            // from its other end.
            if (isStop(x, y))
                break;
            EdgeRef r[4];
            const int n = incident(x, y, r);
            bool moved = false;
            for (int i = 0; i < n; ++i)
                if (kind(r[i]) == 1 && !seen(r[i])) {
                    b.Points.push_back(TPointF {place.Origin.x + float(x), place.Origin.y + float(y)});
                    e = r[i];
                    moved = true;
                    break;
                }
            // At a degree-2 corner whose both edges are seen, which happens only on a closed loop;
            // its last point then repeats its first.
            if (!moved) // back at the start of a closed border
                break;
        }
        bool endOnLine = false;
        b.Points.push_back(place_(x, y, endOnLine));
        b.EndOnLine = endOnLine;
        b.Points.shrink_to_fit(); // all borders are held at once
        return b;
    };

    // Every open border has a stop corner at each end, so this pass traces each once.
    for (int y = 0; y <= H; ++y)
        for (int x = 0; x <= W; ++x) {
            if (!isStop(x, y))
                continue;
            EdgeRef r[4];
            const int n = incident(x, y, r);
            for (int i = 0; i < n; ++i)
                if (kind(r[i]) == 1 && !seen(r[i]))
                    out.push_back(walk(x, y, r[i]));
        }
    // Closed borders with no junction on them (a piece inside another; the clean-up of the pieces
    // leaves none, but a border must never be lost).
    for (int y = 0; y <= H; ++y)
        for (int x = 0; x <= W; ++x) {
            EdgeRef r[4];
            const int n = incident(x, y, r);
            for (int i = 0; i < n; ++i)
                if (kind(r[i]) == 1 && !seen(r[i]))
                    out.push_back(walk(x, y, r[i]));
        }
    return out;
}

// Both label widths are built here, so callers may pass either map.
template std::vector<TracedBorder> TraceBorders(const LabelMap&, ZoneView, const BorderPlacement&,
                                                const std::vector<BorderObstacle>&);
template std::vector<TracedBorder> TraceBorders(const SmallLabelMap&, ZoneView, const BorderPlacement&,
                                                const std::vector<BorderObstacle>&);

std::vector<std::vector<TPointF>> ShapeBorders(const std::vector<TracedBorder>& borders,
                                               const std::vector<BorderObstacle>& obstacles,
                                               const BorderShapeParams& params, const std::function<bool()>& stop)
{
    const double smooth = std::max(0.0, double(params.Smooth));
    const std::size_t n = borders.size();
    // With Smooth 0 every border starts raw and no level can rise, so the loop ends after one
    // round.
    std::vector<int> level(n, smooth > 0 ? 0 : kRawLevel);
    std::vector<std::vector<TPointF>> shaped(n);
    std::vector<char> dirty(n, 1);

    for (int round = 0;; ++round) {
        // Asked once per round; stopping returns no lines at all.
        if (stop && stop())
            return {};
        for (std::size_t i = 0; i < n; ++i)
            if (dirty[i]) {
                shaped[i] = ShapeAtLevel(borders[i].Points, smooth, level[i]);
                DropRepeats(shaped[i]);
                dirty[i] = 0;
            }

        std::vector<Seg> segs;
        for (const BorderObstacle& o : obstacles)
            segs.push_back({o.A, o.B, -1, false, false});
        for (std::size_t i = 0; i < n; ++i) {
            const auto& p = shaped[i];
            for (std::size_t k = 0; k + 1 < p.size(); ++k)
                segs.push_back({p[k], p[k + 1], int(i), k == 0 && borders[i].StartOnLine,
                                k + 2 == p.size() && borders[i].EndOnLine});
        }
        SegmentGrid grid(16.0);
        for (std::size_t s = 0; s < segs.size(); ++s)
            grid.Add(segs[s].a, segs[s].b, int(s));
        std::vector<char> conflict(n, 0);
        grid.ForEachCell([&](const std::vector<int>& ids) {
            for (std::size_t u = 0; u < ids.size(); ++u)
                for (std::size_t v = u + 1; v < ids.size(); ++v) {
                    const Seg& s = segs[std::size_t(ids[u])];
                    const Seg& t = segs[std::size_t(ids[v])];
                    // Obstacles among themselves are never reshaped, so their contacts are
                    // ignored.
                    if (s.chain < 0 && t.chain < 0)
                        continue;
                    // Once a border is marked, further pairs adding nothing new are skipped.
                    if (s.chain >= 0 && conflict[std::size_t(s.chain)] &&
                        (t.chain < 0 || conflict[std::size_t(t.chain)]))
                        continue;
                    if (Conflict(s, t)) {
                        if (s.chain >= 0)
                            conflict[std::size_t(s.chain)] = 1;
                        if (t.chain >= 0)
                            conflict[std::size_t(t.chain)] = 1;
                    }
                }
        });
        bool raised = false;
        // Each round raises at least one level and no border goes past kRawLevel, so there are at
        // most three raises per border; raw borders still touching stay as they are.
        for (std::size_t i = 0; i < n; ++i)
            if (conflict[i] && level[i] < kRawLevel) {
                ++level[i];
                dirty[i] = 1;
                raised = true;
            }
        if (!raised)
            break;
    }

    std::vector<std::vector<TPointF>> out;
    // Fewer than two points would give no line.
    const int maxPoints = std::max(2, params.MaxPoints);
    for (auto& p : shaped) {
        // Borders collapsed to one point or of near-zero length are dropped.
        if (p.size() < 2)
            continue;
        double length = 0;
        for (std::size_t k = 0; k + 1 < p.size(); ++k)
            length += Dist(p[k], p[k + 1]);
        if (length < 1e-3)
            continue;
        const std::size_t segments = p.size() - 1;
        // pieces is the segment count divided by maxPoints - 1, rounded up. Example: 10 segments,
        // maxPoints 4 give 4 pieces split at 0, 2, 5, 7, 10, lines of 3, 4, 3 and 4 points sharing
        // their end points.
        const std::size_t pieces = (segments + std::size_t(maxPoints - 2)) / std::size_t(maxPoints - 1);
        for (std::size_t k = 0; k < pieces; ++k) {
            const std::size_t s = segments * k / pieces, e = segments * (k + 1) / pieces;
            out.emplace_back(p.begin() + std::ptrdiff_t(s), p.begin() + std::ptrdiff_t(e) + 1);
            // A straight line between two junctions gets its middle point as well: the region
            // walk tests where a line leaves a junction by its second point, which must not be
            // another junction (that point may lie on the outline of the region being tested).
            auto& line = out.back();
            // The middle point is added only when maxPoints allows a third point.
            if (line.size() == 2 && maxPoints >= 3)
                line.insert(line.begin() + 1, TPointF {(line[0].x + line[1].x) / 2, (line[0].y + line[1].y) / 2});
        }
    }
    return out;
}

double BorderDeviation(const std::vector<TPointF>& traced, const std::vector<TPointF>& shaped)
{
    // Distance from q to the nearest segment of a line, or to its only point when it has one.
    const auto toLine = [](TPointF q, const std::vector<TPointF>& line) {
        if (line.size() == 1)
            return Dist(q, line[0]);
        double best = 1e300;
        for (std::size_t k = 0; k + 1 < line.size(); ++k)
            best = std::min(best, PointSegment(q, line[k], line[k + 1]));
        return best;
    };
    double worst = 0;
    // Measured at vertices both ways, so neither line has a vertex farther than the result from
    // the other. Example: traced (0, 0), (1, 1), (2, 0) against shaped (0, 0), (2, 0) gives 1.
    for (TPointF q : traced)
        worst = std::max(worst, toLine(q, shaped));
    for (TPointF q : shaped)
        worst = std::max(worst, toLine(q, traced));
    return worst;
}

} // namespace tess
