#include "tiles/sliver_absorb.h"

#include "tiles/cut_boxes.h"
#include "tiles/filler_shapes.h"
#include "tiles/piece_settle.h"

#include <algorithm>
#include <cmath>

namespace tess::fill {

namespace {

// The smallest sliver worth looking at, cell-plan units squared.
constexpr double kMinSliver = 1.0;
// A new cut must hold this share of a tile more than the piece it replaces.
constexpr double kMinGain = 0.01;
// Rounds of absorbing at most.
constexpr int kRounds = 3;
// Cut pieces are tried moved this many spacings along their tile's axes.
constexpr double kGrowStep = 1.0;

// The whole tiles as loops with their boxes, made once for every round.
struct WholeTiles {
    Polygons loops;
    std::vector<CutBox> boxes;

    explicit WholeTiles(const std::vector<PlacedTile>& whole)
    {
        for (const PlacedTile& t : whole) {
            loops.push_back(PolyLoop(t.poly));
            boxes.push_back(BoxOf({loops.back()}));
        }
    }
};

// What the room leaves inside `zone` once every whole tile and every piece but piece `i` is kept
// a spacing away.
Polygons RoomAround(const Polygons& room, const WholeTiles& whole, const std::vector<CutPiece>& pieces, size_t i,
                    const CutBox& zone, double g)
{
    Polygons others;
    for (size_t w = 0; w < whole.loops.size(); ++w)
        if (whole.boxes[w].Meets(zone))
            others.push_back(whole.loops[w]);
    for (size_t j = 0; j < pieces.size(); ++j)
        if (j != i && BoxOf({pieces[j].Outline}).Meets(zone))
            others.push_back(pieces[j].Outline);
    Polygons avail = Intersect(room, {zone.Loop()});
    if (!others.empty())
        avail = Subtract(avail, OffsetMitred(others, g));
    return avail;
}

// The best cut of piece q's tile moved by one of `shifts` into `avail`: its parts when they hold
// at least kMinGain of a tile more than q, nothing otherwise.
std::vector<CutPiece> BestRecut(const Polygons& avail, const CutPiece& q, const std::vector<Vec>& shifts,
                                const CutParams& params, double tileArea)
{
    double bestKept = q.Area + kMinGain * tileArea;
    std::vector<CutPiece> best;
    for (const Vec& d : shifts) {
        const TileFrame frame{q.Frame.centre + d, q.Frame.angle};
        const Poly tile = Placed(params.Base, frame.centre, frame.angle);
        if (AreaInside(avail, tile) <= bestKept)
            continue; // the exact area without clipping: most shifts end here
        const Polygons cut = Intersect(avail, {PolyLoop(tile)});
        if (Area(cut) <= bestKept)
            continue;
        std::vector<CutPiece> made;
        SplitCut(cut, frame, tileArea, params.MinArea, made);
        double kept = 0.0;
        for (const CutPiece& m : made)
            kept += m.Area;
        if (kept > bestKept) {
            bestKept = kept;
            best = std::move(made);
        }
    }
    return best;
}

// Piece i becomes the first part of `parts`; the other parts are added at the end.
void ReplacePiece(std::vector<CutPiece>& pieces, size_t i, std::vector<CutPiece>& parts)
{
    pieces[i] = std::move(parts.front());
    for (size_t m = 1; m < parts.size(); ++m)
        pieces.push_back(std::move(parts[m]));
}

int AbsorbRound(const Polygons& room, const WholeTiles& whole, std::vector<CutPiece>& pieces, const CutParams& params)
{
    if (pieces.empty())
        return 0;
    const double g = params.Spacing;
    const double tileArea = PolyArea(params.Base);
    const Poly& b = params.Base;
    const double reach = std::hypot(b.hi.x - b.lo.x, b.hi.y - b.lo.y) + 2 * g;

    Polygons all = whole.loops;
    for (const CutPiece& p : pieces)
        all.push_back(p.Outline);
    std::vector<Polygons> slivers;
    for (Polygons& part : Components(Subtract(room, OffsetMitred(all, g)))) {
        const double a = Area(part);
        if (a >= kMinSliver && a < params.MinArea)
            slivers.push_back(std::move(part));
    }

    int replaced = 0;
    for (const Polygons& sliver : slivers) {
        const CutBox sb = BoxOf(sliver);
        const Vec sc = Centroid(sliver);
        // The pieces beside the sliver, nearest first.
        std::vector<std::pair<double, size_t>> near;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (BoxOf({pieces[i].Outline}).Meets(sb.Grown(2 * g)))
                near.emplace_back(Length(Centroid({pieces[i].Outline}) - sc), i);
        std::stable_sort(near.begin(), near.end());
        for (const auto& [dist, i] : near) {
            (void)dist;
            const CutPiece& q = pieces[i];
            // What the room and every other piece leave around the piece and the sliver.
            CutBox zone = BoxOf({q.Outline});
            zone.Add(sliver);
            zone = zone.Grown(reach);
            const Polygons avail = RoomAround(room, whole, pieces, i, zone, g);
            // The piece's tile moved toward the sliver, along its own axes and straight at it.
            const double c = std::cos(q.Frame.angle), s = std::sin(q.Frame.angle);
            const Vec toward = sc - Centroid({q.Outline});
            const Vec local = Rotated(toward, c, -s);
            std::vector<Vec> shifts;
            for (double f : {0.25, 0.5, 0.75, 1.0}) {
                shifts.push_back(f * toward);
                shifts.push_back(Rotated({f * local.x, 0.0}, c, s));
                shifts.push_back(Rotated({0.0, f * local.y}, c, s));
            }
            std::vector<CutPiece> best = BestRecut(avail, q, shifts, params, tileArea);
            if (best.empty())
                continue;
            ReplacePiece(pieces, i, best);
            ++replaced;
            break;
        }
    }
    return replaced;
}

// Every cut piece whose tile, moved a little along its axes, would hold more of what the others
// leave is cut again from there.
int GrowRound(const Polygons& room, const WholeTiles& whole, std::vector<CutPiece>& pieces, const CutParams& params)
{
    const double g = params.Spacing;
    const double tileArea = PolyArea(params.Base);
    const Poly& b = params.Base;
    const double reach = std::max(b.hi.x - b.lo.x, b.hi.y - b.lo.y) / 2 + 2 * g;
    // Only pieces beside some room left (beyond the spacing from everything) can gain.
    Polygons all = whole.loops;
    for (const CutPiece& p : pieces)
        all.push_back(p.Outline);
    std::vector<CutBox> leftBoxes;
    for (const Polygons& part : Components(Subtract(room, OffsetMitred(all, g))))
        if (Area(part) >= kMinGain * tileArea / 4)
            leftBoxes.push_back(BoxOf(part));
    int replaced = 0;
    const size_t count = pieces.size();
    for (size_t i = 0; i < count; ++i) {
        const CutPiece q = pieces[i];
        const CutBox own = BoxOf({q.Outline}).Grown(2 * g);
        if (std::none_of(leftBoxes.begin(), leftBoxes.end(), [&](const CutBox& l) { return l.Meets(own); }))
            continue;
        const CutBox zone = BoxOf({PolyLoop(Placed(b, q.Frame.centre, q.Frame.angle))}).Grown(reach);
        const Polygons avail = RoomAround(room, whole, pieces, i, zone, g);
        const double c = std::cos(q.Frame.angle), s = std::sin(q.Frame.angle);
        std::vector<Vec> shifts;
        for (Vec dir : {Vec{1, 0}, Vec{-1, 0}, Vec{0, 1}, Vec{0, -1}})
            shifts.push_back(Rotated(kGrowStep * g * dir, c, s));
        std::vector<CutPiece> best = BestRecut(avail, q, shifts, params, tileArea);
        if (best.empty())
            continue;
        ReplacePiece(pieces, i, best);
        ++replaced;
    }
    return replaced;
}

} // namespace

int AbsorbSlivers(const Polygons& room, const std::vector<PlacedTile>& whole, std::vector<CutPiece>& pieces,
                  const CutParams& params)
{
    // A piece moved toward one sliver may leave another behind it: a few rounds.
    const WholeTiles tiles(whole);
    int replaced = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int n = AbsorbRound(room, tiles, pieces, params);
        replaced += n;
        if (n == 0)
            break;
    }
    replaced += GrowRound(room, tiles, pieces, params);
    return replaced;
}

} // namespace tess::fill
