#include "geometry/polygon_clip.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace tess {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

cInt ToInt(double v) { return cInt(std::llround(v * kClipScale)); }

Paths ToPaths(const Polygons& polys)
{
    Paths out;
    out.reserve(polys.size());
    for (const Polygon& poly : polys) {
        Path path;
        path.reserve(poly.size());
        for (const PointD& p : poly)
            path.push_back(IntPoint(ToInt(p.x), ToInt(p.y)));
        if (path.size() >= 3)
            out.push_back(std::move(path));
    }
    return out;
}

Polygon ToPolygon(const Path& path)
{
    Polygon poly;
    poly.reserve(path.size());
    for (const IntPoint& p : path)
        poly.push_back({double(p.X) / kClipScale, double(p.Y) / kClipScale});
    return poly;
}

Polygons ToPolygons(const Paths& paths)
{
    Polygons out;
    out.reserve(paths.size());
    for (const Path& path : paths)
        if (path.size() >= 3)
            out.push_back(ToPolygon(path));
    return out;
}

Polygons Boolean(ClipperLib::ClipType op, const Polygons& a, const Polygons& b)
{
    ClipperLib::Clipper c;
    c.AddPaths(ToPaths(a), ClipperLib::ptSubject, true);
    c.AddPaths(ToPaths(b), ClipperLib::ptClip, true);
    Paths out;
    c.Execute(op, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return ToPolygons(out);
}

double Cross(PointD o, PointD a, PointD b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
double Dist(PointD a, PointD b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Turn at corner b of a -> b -> c as the sine of the angle (positive: left), and the distance of
// b from the chord a-c.
struct Turn {
    double sine = 0.0;
    double offChord = 0.0;
};
Turn TurnAt(PointD a, PointD b, PointD c)
{
    const double la = Dist(a, b), lc = Dist(b, c), ac = Dist(a, c);
    const double cr = Cross(a, b, c);
    Turn t;
    t.sine = la > 0.0 && lc > 0.0 ? cr / (la * lc) : 0.0;
    t.offChord = ac > 0.0 ? std::fabs(cr) / ac : 0.0;
    return t;
}

// Counter-clockwise, no point within minEdge of the previous one, no corner that hardly turns.
Polygon Tidy(Polygon p, double minEdge)
{
    if (SignedArea(p) < 0.0)
        std::reverse(p.begin(), p.end());
    const double weld = std::max(minEdge, 1e-4);
    bool changed = true;
    while (changed && p.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
            const size_t n = p.size();
            const PointD a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
            const Turn t = TurnAt(a, b, c);
            // A point on top of the last one, a corner that hardly turns, and a spike or notch
            // of no width (what cutting along a line through a corner can leave) all go.
            if (Dist(a, b) < weld || t.offChord < 1e-4 || std::fabs(t.sine) < 1e-6 ||
                std::fabs(Cross(a, b, c)) < 2e-5) {
                p.erase(p.begin() + std::ptrdiff_t(i));
                changed = true;
                --i;
            }
        }
    }
    if (p.size() < 3)
        p.clear();
    return p;
}

// The part of `a` on the left of the line through p along d (left: true) or on its right.
Polygons HalfPlaneCut(const Polygons& a, PointD p, PointD d, bool left)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const Polygon& poly : a)
        for (const PointD& q : poly) {
            lo = std::min({lo, q.x, q.y});
            hi = std::max({hi, q.x, q.y});
        }
    const double big = (hi - lo) * 4.0 + 10.0 + std::fabs(p.x) + std::fabs(p.y);
    const double len = std::hypot(d.x, d.y);
    d = {d.x / len, d.y / len};
    PointD n{-d.y, d.x};
    if (!left)
        n = {-n.x, -n.y};
    const Polygon half{{p.x - big * d.x, p.y - big * d.y},
                       {p.x + big * d.x, p.y + big * d.y},
                       {p.x + big * d.x + big * n.x, p.y + big * d.y + big * n.y},
                       {p.x - big * d.x + big * n.x, p.y - big * d.y + big * n.y}};
    return Intersect(a, {half});
}

} // namespace

double SignedArea(const Polygon& p)
{
    double a2 = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const PointD& a = p[i];
        const PointD& b = p[(i + 1) % p.size()];
        a2 += a.x * b.y - b.x * a.y;
    }
    return a2 / 2.0;
}

double Area(const Polygons& p)
{
    double a = 0.0;
    for (const Polygon& poly : p)
        a += SignedArea(poly);
    return a;
}

Polygons Intersect(const Polygons& a, const Polygons& b) { return Boolean(ClipperLib::ctIntersection, a, b); }
Polygons Subtract(const Polygons& a, const Polygons& b) { return Boolean(ClipperLib::ctDifference, a, b); }
Polygons Unite(const Polygons& a) { return Boolean(ClipperLib::ctUnion, a, {}); }

Polygons Offset(const Polygons& a, double delta, double arcTolerance)
{
    // Clipper's offset wants outer loops positive and holes negative: a union gives exactly that.
    ClipperLib::Clipper c;
    c.AddPaths(ToPaths(a), ClipperLib::ptSubject, true);
    Paths normal;
    c.Execute(ClipperLib::ctUnion, normal, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ClipperLib::ClipperOffset off(2.0, std::max(arcTolerance, 1e-4) * kClipScale);
    off.AddPaths(normal, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths out;
    off.Execute(out, delta * kClipScale);
    return ToPolygons(out);
}

Polygons OffsetMitred(const Polygons& a, double delta)
{
    ClipperLib::Clipper c;
    c.AddPaths(ToPaths(a), ClipperLib::ptSubject, true);
    Paths normal;
    c.Execute(ClipperLib::ctUnion, normal, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ClipperLib::ClipperOffset off(2.0);
    off.AddPaths(normal, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    Paths out;
    off.Execute(out, delta * kClipScale);
    return ToPolygons(out);
}

Polygon CutByHalfPlane(const Polygon& convex, PointD at, PointD normal)
{
    Polygon out;
    const size_t n = convex.size();
    auto side = [&](PointD q) { return (q.x - at.x) * normal.x + (q.y - at.y) * normal.y; };
    for (size_t i = 0; i < n; ++i) {
        const PointD a = convex[i], b = convex[(i + 1) % n];
        const double sa = side(a), sb = side(b);
        if (sa >= 0.0)
            out.push_back(a);
        if ((sa >= 0.0) != (sb >= 0.0)) {
            const double t = sa / (sa - sb);
            out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    if (out.size() < 3)
        out.clear();
    return out;
}

std::vector<Polygons> Components(const Polygons& a)
{
    ClipperLib::Clipper c;
    c.AddPaths(ToPaths(a), ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    std::vector<Polygons> out;
    // Outer loops are the nodes at even depth; their children are their holes, whose own children
    // are outer loops again (islands in a hole).
    std::vector<const ClipperLib::PolyNode*> stack;
    for (const ClipperLib::PolyNode* n : tree.Childs)
        stack.push_back(n);
    while (!stack.empty()) {
        const ClipperLib::PolyNode* n = stack.back();
        stack.pop_back();
        Polygons comp{ToPolygon(n->Contour)};
        for (const ClipperLib::PolyNode* hole : n->Childs) {
            comp.push_back(ToPolygon(hole->Contour));
            for (const ClipperLib::PolyNode* island : hole->Childs)
                stack.push_back(island);
        }
        if (comp.front().size() >= 3)
            out.push_back(std::move(comp));
    }
    // Deterministic order: by the lowest, then leftmost point of the outer loop.
    auto key = [](const Polygons& c) {
        PointD best = c.front().front();
        for (const PointD& p : c.front())
            if (p.y < best.y || (p.y == best.y && p.x < best.x))
                best = p;
        return best;
    };
    std::stable_sort(out.begin(), out.end(), [&](const Polygons& x, const Polygons& y) {
        const PointD kx = key(x), ky = key(y);
        return kx.y < ky.y || (kx.y == ky.y && kx.x < ky.x);
    });
    return out;
}

bool IsConvex(const Polygon& p)
{
    const size_t n = p.size();
    if (n < 3)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0.0)
            return false;
    return true;
}

std::vector<Polygon> ConvexPieces(const Polygons& a, int maxVertices, double minEdge, double dropArea)
{
    maxVertices = std::max(maxVertices, 3);
    std::vector<Polygon> pieces;
    std::deque<Polygons> todo;
    for (Polygons& c : Components(a))
        todo.push_back(std::move(c));
    constexpr double kTinyArea = 1e-6;
    constexpr int kMaxSteps = 512; // a guard: every step removes a reflex corner, a hole or corners
    for (int step = 0; !todo.empty() && step < kMaxSteps; ++step) {
        Polygons comp = std::move(todo.front());
        todo.pop_front();
        if (comp.size() > 1) {
            // A hole: cut across it along x through its first point.
            const PointD p = comp[1].front();
            for (bool left : {true, false})
                for (Polygons& c : Components(HalfPlaneCut(comp, p, {0.0, 1.0}, left)))
                    todo.push_back(std::move(c));
            continue;
        }
        Polygon p = Tidy(comp.front(), minEdge);
        if (p.size() < 3 || SignedArea(p) < kTinyArea)
            continue;
        const size_t n = p.size();
        size_t reflex = n;
        for (size_t i = 0; i < n && reflex == n; ++i) {
            const Turn t = TurnAt(p[(i + n - 1) % n], p[i], p[(i + 1) % n]);
            if (t.sine < 0.0)
                reflex = i;
        }
        if (reflex < n) {
            // Continue the edge that arrives at the reflex corner through the polygon; should
            // rounding leave that cut taking nothing off, the edge that leaves it, then the
            // bisector. A piece none of them cuts is given up (leaving area out never makes a
            // piece stick out).
            const PointD at = p[reflex], prev = p[(reflex + n - 1) % n], next = p[(reflex + 1) % n];
            const double la = Dist(prev, at), lb = Dist(at, next);
            const PointD in{(at.x - prev.x) / la, (at.y - prev.y) / la}, out{(next.x - at.x) / lb, (next.y - at.y) / lb};
            const PointD lines[] = {in, out, {in.x - out.x, in.y - out.y}};
            const double before = SignedArea(p);
            for (const PointD& d : lines) {
                if (!(std::hypot(d.x, d.y) > 1e-9))
                    continue;
                std::vector<Polygons> parts;
                for (bool left : {true, false})
                    for (Polygons& c : Components(HalfPlaneCut({p}, at, d, left)))
                        parts.push_back(std::move(c));
                const bool progress = parts.size() > 1 || (parts.size() == 1 && Area(parts[0]) < before - 1e-9);
                if (!progress)
                    continue;
                for (Polygons& c : parts)
                    todo.push_back(std::move(c));
                break;
            }
            continue;
        }
        // Convex: bring it down to maxVertices corners.
        bool split = false;
        while (int(p.size()) > maxVertices) {
            const size_t m = p.size();
            size_t cheapest = 0;
            double least = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < m; ++i) {
                const double t = std::fabs(Cross(p[(i + m - 1) % m], p[i], p[(i + 1) % m])) / 2.0;
                if (t < least) {
                    least = t;
                    cheapest = i;
                }
            }
            if (least <= dropArea) {
                p.erase(p.begin() + std::ptrdiff_t(cheapest));
                continue;
            }
            const size_t half = m / 2;
            todo.push_back({Polygon(p.begin(), p.begin() + std::ptrdiff_t(half) + 1)});
            Polygon rest(p.begin() + std::ptrdiff_t(half), p.end());
            rest.push_back(p.front());
            todo.push_back({std::move(rest)});
            split = true;
            break;
        }
        if (!split)
            pieces.push_back(std::move(p));
    }
    return pieces;
}

} // namespace tess
