#include "tiles/cut_pieces.h"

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

Polygon PolyLoop(const Poly& p)
{
    Polygon loop;
    for (int i = 0; i < p.n; ++i)
        loop.push_back({p.v[size_t(i)].x, p.v[size_t(i)].y});
    return loop;
}

struct Box {
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    void Add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

Box BoxOf(const Polygons& ps)
{
    Box b;
    for (const Polygon& p : ps)
        for (const PointD& q : p)
            b.Add(q.x, q.y);
    return b;
}

} // namespace

CutResult CutToRoom(const Polygons& room, const std::vector<PlacedTile>& whole, const std::vector<TileFrame>& places,
                    const CutParams& params, FillPoll* poll)
{
    CutResult result;
    const double grow = params.Spacing + kArcTolerance;
    Polygons tiles;
    tiles.reserve(whole.size());
    for (const PlacedTile& t : whole)
        tiles.push_back(PolyLoop(t.poly));
    const Polygons left = tiles.empty() ? room : Subtract(room, Offset(tiles, grow, kArcTolerance));

    // The places as polygons with their boxes, made once.
    struct Place {
        Poly poly;
        Box box;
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

    std::deque<Polygons> todo;
    for (Polygons& c : Components(left))
        todo.push_back(std::move(c));
    constexpr int kMaxParts = 20000; // a guard: every round keeps a piece or drops a part
    for (int round = 0; !todo.empty() && round < kMaxParts; ++round) {
        if (poll && !poll->Tick()) {
            result.Stopped = true;
            return result;
        }
        Polygons part = std::move(todo.front());
        todo.pop_front();
        const double partArea = Area(part);
        const bool nothingYet = whole.empty() && result.Pieces.empty() && result.WholeTiles.empty();
        if (partArea < params.MinArea && !(params.KeepOneIfEmpty && nothingYet && partArea > bestSmall.Area))
            continue;
        const Box box = BoxOf(part);
        // The place whose tile covers most of the part.
        double bestArea = 0.0;
        int best = -1;
        Polygons bestCut;
        for (size_t i = 0; i < placed.size(); ++i) {
            if (!placed[i].box.Meets(box))
                continue;
            Polygons cut = Intersect(part, {PolyLoop(placed[i].poly)});
            const double a = Area(cut);
            if (a > bestArea + 1e-9) {
                bestArea = a;
                best = int(i);
                bestCut = std::move(cut);
            }
        }
        if (best < 0)
            continue;
        const TileFrame frame = places[size_t(best)];
        if (bestArea >= tileArea * (1.0 - 1e-6)) {
            // The whole tile fits here after all.
            result.WholeTiles.push_back({placed[size_t(best)].poly, frame.centre, frame.angle});
        }
        std::vector<Polygon> convex;
        if (bestArea < tileArea * (1.0 - 1e-6))
            convex = ConvexPieces(bestCut, kMaxCutPieceVertices, kMinPieceEdge, tileArea * 0.002);
        Polygons kept;
        if (bestArea >= tileArea * (1.0 - 1e-6))
            kept.push_back(PolyLoop(placed[size_t(best)].poly));
        for (Polygon& piece : convex) {
            const double a = SignedArea(piece);
            if (a >= params.MinArea) {
                kept.push_back(piece);
                result.Pieces.push_back({std::move(piece), frame, a});
            } else if (a > bestSmall.Area && a >= double(kMinPolygonArea) * 1e4 * 4) {
                bestSmall = {std::move(piece), frame, a};
            }
        }
        if (kept.empty())
            continue;
        for (Polygons& c : Components(Subtract(part, Offset(kept, grow, kArcTolerance))))
            todo.push_back(std::move(c));
    }
    if (params.KeepOneIfEmpty && whole.empty() && result.Pieces.empty() && result.WholeTiles.empty() &&
        bestSmall.Area > 0.0)
        result.Pieces.push_back(std::move(bestSmall));
    return result;
}

} // namespace tess::fill
