#include "tiles/cut_pieces.h"

#include "tiles/cut_boxes.h"
#include "tiles/filler_shapes.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace tess::fill {

namespace {

// Arcs of the grown tiles are flattened inside the exact curve by at most this much, so tiles
// are grown by this much more than the spacing.
constexpr double kArcTolerance = 0.02;
// Corners closer than this are merged before a piece reaches Box2D (which welds points closer
// than a quarter of a cell-plan unit); dropping a corner of a convex piece only shrinks it.
constexpr double kMinPieceEdge = 0.3;
// The smallest piece kept at all (for a region that would otherwise get nothing): well above what
// Box2D refuses (kMinPolygonArea is a quarter of a cell-plan unit squared).
constexpr double kMinKeptArea = 1.0;
// The seam left between the convex parts of one concave cut, cell-plan units: far above the
// rounding of 32-bit world coordinates (about 1e-4 units here), far below anything one can see.
constexpr double kPartSeam = 0.04;

// Area of a convex polygon cut to a box (Sutherland-Hodgman): a bound on its overlap with anything
// inside the box.
double BoxedArea(const Poly& p, const CutBox& b)
{
    std::vector<Vec> poly(p.v.begin(), p.v.begin() + p.n), next;
    auto clip = [&](auto inside, auto cross) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec a = poly[i], c = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ic = inside(c);
            if (ia)
                next.push_back(a);
            if (ia != ic)
                next.push_back(cross(a, c));
        }
        poly.swap(next);
    };
    auto atX = [](Vec a, Vec c, double x) { return Vec{x, a.y + (c.y - a.y) * (x - a.x) / (c.x - a.x)}; };
    auto atY = [](Vec a, Vec c, double y) { return Vec{a.x + (c.x - a.x) * (y - a.y) / (c.y - a.y), y}; };
    clip([&](Vec q) { return q.x >= b.x0; }, [&](Vec a, Vec c) { return atX(a, c, b.x0); });
    clip([&](Vec q) { return q.x <= b.x1; }, [&](Vec a, Vec c) { return atX(a, c, b.x1); });
    clip([&](Vec q) { return q.y >= b.y0; }, [&](Vec a, Vec c) { return atY(a, c, b.y0); });
    clip([&](Vec q) { return q.y <= b.y1; }, [&](Vec a, Vec c) { return atY(a, c, b.y1); });
    double a2 = 0.0;
    for (size_t i = 0; i < poly.size(); ++i)
        a2 += Cross(poly[i], poly[(i + 1) % poly.size()]);
    return std::fabs(a2) / 2.0;
}

// The part of `a` on the left of the line through `at` along `d`.
Polygons LeftOf(const Polygons& a, PointD at, PointD d)
{
    double reach = 10.0;
    for (const Polygon& loop : a)
        for (const PointD& q : loop)
            reach = std::max(reach, 4.0 * std::hypot(q.x - at.x, q.y - at.y));
    const double len = std::hypot(d.x, d.y);
    const PointD u{d.x / len * reach, d.y / len * reach}, n{-u.y, u.x};
    const Polygon half{{at.x - u.x, at.y - u.y}, {at.x + u.x, at.y + u.y}, {at.x + u.x + n.x, at.y + u.y + n.y},
                       {at.x - u.x + n.x, at.y - u.y + n.y}};
    return Intersect(a, {half});
}

// What convex parts keep: the area of those of at least `minArea`.
double KeptArea(const std::vector<Polygon>& parts, double minArea)
{
    double kept = 0.0;
    for (const Polygon& p : parts)
        if (const double a = SignedArea(p); a >= minArea)
            kept += a;
    return kept;
}

// Convex parts of a concave cut that keep the most of it: the split ConvexPieces makes, or a
// first cut through a reflex corner (along either of its edges, or on to another reflex corner)
// with each side split by ConvexPieces, whichever keeps more in parts of at least `minArea`.
// (ConvexPieces always continues the edge arriving at the first reflex corner: on an L-shaped cut
// that can leave a part below the minimum where the other way round keeps both.)
std::vector<Polygon> BestConvexSplit(const Polygons& cut, double tileArea, double minArea)
{
    auto pieces = [&](const Polygons& a) { return ConvexPieces(a, kMaxCutPieceVertices, kMinPieceEdge, tileArea * 0.002); };
    std::vector<Polygon> best = pieces(cut);
    if (best.size() < 2 || cut.size() != 1)
        return best;
    double bestKept = KeptArea(best, minArea);
    const double total = Area(cut);
    // Worth trying only when the first split leaves a fair part out (most concave cuts are
    // tried and re-tried by the passes that move pieces, so the others are let be).
    constexpr double kWorthShare = 0.05; // of a tile
    if (bestKept >= std::fabs(total) - kWorthShare * tileArea)
        return best;
    Polygon loop = cut.front();
    if (SignedArea(loop) < 0.0)
        std::reverse(loop.begin(), loop.end());
    const size_t n = loop.size();
    std::vector<size_t> reflex;
    for (size_t i = 0; i < n; ++i) {
        const PointD a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
        const double cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cr < -1e-6 * (std::hypot(b.x - a.x, b.y - a.y) * std::hypot(c.x - b.x, c.y - b.y)))
            reflex.push_back(i);
    }
    constexpr size_t kMaxReflex = 4; // cuts of a tile have few; more are left to ConvexPieces
    if (reflex.empty() || reflex.size() > kMaxReflex)
        return best;
    std::vector<PointD> lines; // (corner, direction) pairs
    for (size_t r : reflex) {
        const PointD at = loop[r], prev = loop[(r + n - 1) % n], next = loop[(r + 1) % n];
        lines.push_back(at);
        lines.push_back({at.x - prev.x, at.y - prev.y});
        lines.push_back(at);
        lines.push_back({next.x - at.x, next.y - at.y});
        for (size_t q : reflex)
            if (q > r) {
                lines.push_back(at);
                lines.push_back({loop[q].x - at.x, loop[q].y - at.y});
            }
    }
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const PointD at = lines[i], d = lines[i + 1];
        if (!(std::hypot(d.x, d.y) > 1e-9))
            continue;
        std::vector<Polygon> parts = pieces(LeftOf(cut, at, d));
        for (Polygon& p : pieces(LeftOf(cut, at, {-d.x, -d.y})))
            parts.push_back(std::move(p));
        const double kept = KeptArea(parts, minArea);
        if (kept > bestKept + kMinKeptArea) {
            bestKept = kept;
            best = std::move(parts);
        }
    }
    return best;
}

} // namespace

Polygons SplitCut(const Polygons& cut, const TileFrame& frame, double tileArea, double minArea,
                  std::vector<CutPiece>& out, CutPiece* small)
{
    Polygons kept;
    std::vector<Polygon> convex = BestConvexSplit(cut, tileArea, minArea);
    if (convex.size() > 1) {
        // A concave cut goes in as convex parts of one piece of the tile, a hair apart: parts
        // that touched could overlap by a rounding error once stored as 32-bit floats, and the
        // filler's rule would flag them.
        std::vector<Polygon> apart;
        for (const Polygon& part : convex)
            for (Polygon& q : ConvexPieces(Offset({part}, -kPartSeam / 2, kArcTolerance), kMaxCutPieceVertices,
                                           kMinPieceEdge, tileArea * 0.002))
                apart.push_back(std::move(q));
        convex = std::move(apart);
    }
    for (Polygon& piece : convex) {
        const double a = SignedArea(piece);
        if (a >= minArea) {
            kept.push_back(piece);
            out.push_back({std::move(piece), frame, a});
        } else if (small && a > small->Area && a >= kMinKeptArea) {
            *small = {std::move(piece), frame, a};
        }
    }
    return kept;
}

CutResult CutToRoom(const Polygons& room, const std::vector<PlacedTile>& whole, const std::vector<TileFrame>& places,
                    const CutParams& params, FillPoll* poll, const std::vector<CutPiece>& laid)
{
    CutResult result;
    Polygons tiles;
    tiles.reserve(whole.size() + laid.size());
    for (const PlacedTile& t : whole)
        tiles.push_back(PolyLoop(t.poly));
    for (const CutPiece& p : laid)
        tiles.push_back(p.Outline);
    const Polygons left = tiles.empty() ? room : Subtract(room, OffsetMitred(tiles, params.Spacing));

    // The places as polygons with their boxes, made once.
    struct Place {
        Poly poly;
        CutBox box;
    };
    std::vector<Place> placed;
    placed.reserve(places.size());
    for (const TileFrame& f : places) {
        Place p{Placed(params.Base, f.centre, f.angle), {}};
        p.box = {p.poly.lo.x, p.poly.lo.y, p.poly.hi.x, p.poly.hi.y};
        placed.push_back(p);
    }
    const double tileArea = PolyArea(params.Base);
    CutPiece bestSmall; // the largest piece below the minimum, for a region left empty

    // Keeps the cut of one place: a whole tile, or its convex pieces of the minimum size (the
    // largest smaller one is remembered for a region that would get nothing). Returns what was kept.
    auto keep = [&](const Polygons& cut, double area, const Poly& poly, const TileFrame& frame) {
        if (area >= tileArea * kWholeCutShare) {
            result.WholeTiles.push_back({poly, frame.centre, frame.angle});
            return Polygons{PolyLoop(poly)};
        }
        return SplitCut(cut, frame, tileArea, params.MinArea, result.Pieces, &bestSmall);
    };

    std::vector<Polygons> parts = Components(left);
    std::vector<CutBox> partBoxes;
    for (const Polygons& part : parts)
        partBoxes.push_back(BoxOf(part));

    if (params.PlacesApart) {
        for (size_t i = 0; i < placed.size(); ++i) {
            if (poll && !poll->Tick()) {
                result.Stopped = true;
                return result;
            }
            Polygons near;
            for (size_t j = 0; j < parts.size(); ++j)
                if (partBoxes[j].Meets(placed[i].box))
                    near.insert(near.end(), parts[j].begin(), parts[j].end());
            if (near.empty())
                continue;
            const Polygons cut = Intersect(near, {PolyLoop(placed[i].poly)});
            const double a = Area(cut);
            if (a > 0.0)
                keep(cut, a, placed[i].poly, places[i]);
        }
    } else {
        std::deque<Polygons> todo(parts.begin(), parts.end());
        constexpr int kMaxParts = 20000; // a guard: every round keeps a piece or drops a part
        for (int round = 0; !todo.empty() && round < kMaxParts; ++round) {
            if (poll && !poll->Tick()) {
                result.Stopped = true;
                return result;
            }
            Polygons part = std::move(todo.front());
            todo.pop_front();
            const double partArea = Area(part);
            const bool nothingYet = whole.empty() && laid.empty() && result.Pieces.empty() && result.WholeTiles.empty();
            const double floor = params.KeepOneIfEmpty && nothingYet ? std::max(bestSmall.Area, kMinKeptArea) : params.MinArea;
            if (partArea < floor)
                continue;
            const CutBox box = BoxOf(part);
            // The candidates: the stations near the part, and a small lattice turned like the
            // station nearest to it, started at its corner (so a pocket between rows gets a tile
            // laid square into it).
            std::vector<std::pair<Poly, TileFrame>> candidates;
            const Vec mid{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
            double nearest = kInf, angle = 0.0;
            for (size_t i = 0; i < placed.size(); ++i) {
                if (!placed[i].box.Meets(box))
                    continue;
                candidates.emplace_back(placed[i].poly, places[i]);
                const double d = Length(places[i].centre - mid);
                if (d < nearest) {
                    nearest = d;
                    angle = places[i].angle;
                }
            }
            if (std::isfinite(nearest)) {
                // Turned like the nearest station, and along the part's longest edge; from each
                // corner of the part's box in that frame, and a few lattice steps from one.
                double longest = 0.0, edgeAngle = angle;
                const Polygon& outer = part.front();
                for (size_t i = 0; i < outer.size(); ++i) {
                    const PointD p = outer[i], q = outer[(i + 1) % outer.size()];
                    const double len = std::hypot(q.x - p.x, q.y - p.y);
                    if (len > longest) {
                        longest = len;
                        edgeAngle = std::atan2(q.y - p.y, q.x - p.x);
                    }
                }
                const Poly& b = params.Base;
                const double bw = b.hi.x - b.lo.x, bh = b.hi.y - b.lo.y;
                for (double turn : {angle, edgeAngle}) {
                    const double c = std::cos(turn), s = std::sin(turn);
                    double u0 = kInf, u1 = -kInf, v0 = kInf, v1 = -kInf;
                    for (const Polygon& loop : part)
                        for (const PointD& q : loop) {
                            const Vec r = Rotated({q.x, q.y}, c, -s);
                            u0 = std::min(u0, r.x);
                            u1 = std::max(u1, r.x);
                            v0 = std::min(v0, r.y);
                            v1 = std::max(v1, r.y);
                        }
                    auto add = [&](double u, double v) {
                        const Vec at = Rotated({u - b.lo.x, v - b.lo.y}, c, s);
                        candidates.emplace_back(Placed(b, at, turn), TileFrame{at, turn});
                    };
                    const double w = bw + params.Spacing, h = bh + params.Spacing;
                    const int nu = std::min(3, int(std::ceil((u1 - u0) / w))), nv = std::min(3, int(std::ceil((v1 - v0) / h)));
                    for (int j = 0; j < nv; ++j)
                        for (int i = 0; i < nu; ++i)
                            add(u0 + i * w, v0 + j * h);
                    add(u1 - bw, v0);
                    add(u0, v1 - bh);
                    add(u1 - bw, v1 - bh);
                }
            }
            // Best first by a cheap bound (the tile cut to the part's box), so most candidates
            // are passed over without clipping.
            std::vector<std::pair<double, size_t>> order;
            for (size_t i = 0; i < candidates.size(); ++i)
                order.emplace_back(BoxedArea(candidates[i].first, box), i);
            std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
            double bestArea = 0.0;
            int best = -1;
            Polygons bestCut;
            for (const auto& [bound, i] : order) {
                if (bound <= bestArea + 1e-9 || bound < floor)
                    break;
                Polygons cut = Intersect(part, {PolyLoop(candidates[i].first)});
                const double a = Area(cut);
                if (a > bestArea + 1e-9) {
                    bestArea = a;
                    best = int(i);
                    bestCut = std::move(cut);
                }
            }
            if (best < 0)
                continue;
            const Polygons kept = keep(bestCut, bestArea, candidates[size_t(best)].first, candidates[size_t(best)].second);
            if (kept.empty())
                continue;
            for (Polygons& c : Components(Subtract(part, OffsetMitred(kept, params.Spacing))))
                todo.push_back(std::move(c));
        }
    }
    if (params.KeepOneIfEmpty && whole.empty() && laid.empty() && result.Pieces.empty() && result.WholeTiles.empty() &&
        bestSmall.Area > 0.0)
        result.Pieces.push_back(std::move(bestSmall));
    return result;
}

} // namespace tess::fill
