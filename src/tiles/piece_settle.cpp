#include "tiles/piece_settle.h"

#include "tiles/cut_boxes.h"

#include <algorithm>
#include <cmath>

namespace tess::fill {

namespace {

// Room left of at least this share of a tile makes the pieces beside it worth settling.
constexpr double kMinLeft = 0.0025;
// A new cut must hold this share of a tile more than the piece it replaces.
constexpr double kMinGain = 0.002;
// A piece's tile turns at most this far (radians) from where it was, and moves at most this share
// of the tile's smaller side.
constexpr double kMaxTurn = 0.26;
constexpr double kMaxShare = 0.35;
// The search's first steps (a spacing; radians), halved this many times.
constexpr double kFirstTurn = 0.08;
constexpr int kHalvings = 3;
constexpr int kMaxTries = 60;
constexpr double kMergeShare = 0.6;
constexpr double kMinHole = 0.005;
constexpr int kMaxRemoved = 3;
constexpr double kSnug = 0.3;
constexpr int kRounds = 3;

// Signed area of a loop clipped to a convex polygon's half planes (Sutherland-Hodgman: for a
// concave loop the pieces come out joined by edges of no area, which the sum does not see).
double ClippedArea(const std::vector<Vec>& loop, const Poly& convex, std::vector<Vec>& poly, std::vector<Vec>& next)
{
    poly.assign(loop.begin(), loop.end());
    for (int e = 0; e < convex.n && !poly.empty(); ++e) {
        const Vec at = convex.v[size_t(e)], nrm = convex.nrm[size_t(e)];
        next.clear();
        for (size_t k = 0; k < poly.size(); ++k) {
            const Vec a = poly[k], b = poly[(k + 1) % poly.size()];
            const double da = Dot(a - at, nrm), db = Dot(b - at, nrm);
            if (da <= 0.0)
                next.push_back(a);
            if ((da < 0.0 && db > 0.0) || (da > 0.0 && db < 0.0))
                next.push_back(a + (da / (da - db)) * (b - a));
        }
        poly.swap(next);
    }
    double a2 = 0.0;
    for (size_t k = 0; k < poly.size(); ++k)
        a2 += Cross(poly[k], poly[(k + 1) % poly.size()]);
    return a2 / 2.0;
}

struct Loops {
    Polygons loops;
    std::vector<CutBox> boxes;
};

// What the room leaves inside `zone` once every whole tile and every piece but piece `i` is kept
// a spacing away.
Polygons RoomAround(const Polygons& room, const Loops& whole, const std::vector<CutPiece>& pieces, size_t i,
                    const CutBox& zone, double g, const std::vector<char>* skip = nullptr, size_t i2 = size_t(-1))
{
    Polygons others;
    for (size_t w = 0; w < whole.loops.size(); ++w)
        if (whole.boxes[w].Meets(zone))
            others.push_back(whole.loops[w]);
    for (size_t j = 0; j < pieces.size(); ++j)
        if (j != i && j != i2 && !(skip && (*skip)[j]) && BoxOf({pieces[j].Outline}).Meets(zone))
            others.push_back(pieces[j].Outline);
    Polygons avail = Intersect(room, {zone.Loop()});
    if (!others.empty())
        avail = Subtract(avail, OffsetMitred(others, g));
    return avail;
}


// The convex polygon grown by d with mitred corners.
Poly Grown(const Poly& p, double d)
{
    Poly q = p;
    for (int i = 0; i < p.n; ++i) {
        const Vec a = p.nrm[size_t((i + p.n - 1) % p.n)], b = p.nrm[size_t(i)];
        q.v[size_t(i)] = p.v[size_t(i)] + (d / (1.0 + Dot(a, b))) * (a + b);
    }
    UpdateBox(q);
    return q;
}

// The tile at `seed` slid along each of its axes (then across) as far as `reach` while it takes
// no less of `avail`; of those places, the one with the least of `avail` left within the spacing
// around it.
TileFrame Slid(const AreaSet& avail, const Poly& base, const TileFrame& seed, double g, double reach)
{
    const Poly grown = Grown(base, g);
    auto taken = [&](const TileFrame& f) { return avail.Inside(Placed(base, f.centre, f.angle)); };
    auto ring = [&](const TileFrame& f, double t) { return avail.Inside(Placed(grown, f.centre, f.angle)) - t; };
    const double c = std::cos(seed.angle), s = std::sin(seed.angle);
    const Vec axes[4] = {{c, s}, {-c, -s}, {-s, c}, {s, -c}};
    const double step = g / 2;
    auto slide = [&](const TileFrame& from, double area, Vec dir) {
        TileFrame at = from;
        for (double d = step; d <= reach + 1e-9; d += step) {
            const TileFrame next{from.centre + d * dir, from.angle};
            if (taken(next) < area - 1e-6)
                break;
            at = next;
        }
        return at;
    };
    const double area = taken(seed);
    TileFrame best = seed;
    double bestRing = ring(seed, area);
    for (int i = 0; i < 4; ++i) {
        const TileFrame once = slide(seed, area, axes[i]);
        for (int j = -1; j < 4; ++j) {
            if (j >= 0 && (j / 2 == i / 2))
                continue;
            const TileFrame f = j < 0 ? once : slide(once, area, axes[j]);
            const double r = ring(f, area);
            if (r < bestRing - 1e-6) {
                bestRing = r;
                best = f;
            }
        }
    }
    return best;
}

// The place near `seed` (within maxShift of `from` and kMaxTurn of its angle) where the tile
// takes the most of `avail`: a pattern search over shifts along the tile's axes and turns about
// `pivot`, the steps halved whenever none gains. `*area` is what it takes there.
TileFrame Search(const AreaSet& avail, const Poly& base, const TileFrame& seed, Vec pivot, const TileFrame& from,
                 double maxShift, double g, double* area, double snug = 0.0)
{
    // With `snug`, room left within the spacing around the tile counts against it, so of places
    // taking as much the one against its neighbours wins.
    const Poly grown = Grown(base, g);
    auto value = [&](const TileFrame& f, double* taken) {
        *taken = avail.Inside(Placed(base, f.centre, f.angle));
        return snug > 0.0 ? *taken - snug * (avail.Inside(Placed(grown, f.centre, f.angle)) - *taken) : *taken;
    };
    TileFrame best = seed;
    double bestTaken = 0.0;
    double bestArea = value(best, &bestTaken);
    double step = g, turn = kFirstTurn;
    int tries = 0;
    for (int level = 0; level <= kHalvings && tries < kMaxTries;) {
        const double c = std::cos(best.angle), s = std::sin(best.angle);
        const Vec u{c, s}, v{-s, c};
        TileFrame moves[6] = {{best.centre + step * u, best.angle}, {best.centre - step * u, best.angle},
                              {best.centre + step * v, best.angle}, {best.centre - step * v, best.angle},
                              {}, {}};
        for (int k = 0; k < 2; ++k) {
            const double d = k == 0 ? turn : -turn;
            moves[4 + k] = {pivot + Rotated(best.centre - pivot, std::cos(d), std::sin(d)), best.angle + d};
        }
        int pick = -1;
        double pickArea = bestArea + 1e-6, pickTaken = 0.0;
        for (int k = 0; k < 6; ++k) {
            if (Length(moves[k].centre - from.centre) > maxShift ||
                std::fabs(std::remainder(moves[k].angle - from.angle, 2 * kPi)) > kMaxTurn)
                continue;
            ++tries;
            double taken = 0.0;
            const double a = value(moves[k], &taken);
            if (a > pickArea) {
                pickArea = a;
                pickTaken = taken;
                pick = k;
            }
        }
        if (pick < 0) {
            step /= 2;
            turn /= 2;
            ++level;
            continue;
        }
        best = moves[pick];
        bestArea = pickArea;
        bestTaken = pickTaken;
    }
    *area = bestTaken;
    return best;
}


// Pairs of cut pieces of different tiles, together well under a tile: one tile laid over both
// takes them and the grout between them. Returns the number of pairs merged.
// Cuts the tile placed at `f` from what `avail` leaves into convex pieces appended to `made`
// (empty on entry); returns the area they keep.
double CutAt(const Polygons& avail, const Poly& base, const TileFrame& f, double tileArea, double minArea,
             std::vector<CutPiece>& made)
{
    SplitCut(Intersect(avail, {PolyLoop(Placed(base, f.centre, f.angle))}), f, tileArea, minArea, made);
    double kept = 0.0;
    for (const CutPiece& m : made)
        kept += m.Area;
    return kept;
}

int MergeRound(const Polygons& room, const Loops& tiles, std::vector<CutPiece>& pieces, std::vector<TileFrame>& start,
               const CutParams& params)
{
    const double g = params.Spacing;
    const Poly& base = params.Base;
    const double tileArea = PolyArea(base);
    const double bw = base.hi.x - base.lo.x, bh = base.hi.y - base.lo.y;
    const size_t count = pieces.size();
    std::vector<char> gone(count, 0);
    std::vector<CutBox> boxes;
    for (const CutPiece& p : pieces)
        boxes.push_back(BoxOf({p.Outline}));
    int merged = 0;
    for (size_t i = 0; i < count; ++i) {
        if (gone[i] || pieces[i].Area > kMergeShare * tileArea)
            continue;
        const CutBox near = boxes[i].Grown(2 * g);
        std::vector<std::pair<double, size_t>> mates;
        for (size_t j = 0; j < count; ++j) {
            if (j == i || gone[j] || !boxes[j].Meets(near) || pieces[i].Area + pieces[j].Area > (1.0 - kMinGain) * tileArea)
                continue;
            const TileFrame &fi = pieces[i].Frame, &fj = pieces[j].Frame;
            if (Length(fi.centre - fj.centre) < 1e-6 && std::fabs(fi.angle - fj.angle) < 1e-9)
                continue; // parts of one cut tile lie a hair apart already
            mates.emplace_back(pieces[j].Area, j);
        }
        std::stable_sort(mates.begin(), mates.end());
        for (const auto& [unused, j] : mates) {
            (void)unused;
            const double both = pieces[i].Area + pieces[j].Area;
            Polygon pts = pieces[i].Outline;
            pts.insert(pts.end(), pieces[j].Outline.begin(), pieces[j].Outline.end());
            // Tiles turned like either piece, centred on the pair where it fits in them.
            std::vector<TileFrame> seeds;
            for (double angle : {pieces[i].Frame.angle, pieces[j].Frame.angle}) {
                const double c = std::cos(angle), s = std::sin(angle);
                double u0 = kInf, u1 = -kInf, v0 = kInf, v1 = -kInf;
                for (const PointD& q : pts) {
                    const Vec r = Rotated({q.x, q.y}, c, -s);
                    u0 = std::min(u0, r.x);
                    u1 = std::max(u1, r.x);
                    v0 = std::min(v0, r.y);
                    v1 = std::max(v1, r.y);
                }
                if (u1 - u0 > bw + g || v1 - v0 > bh + g)
                    continue;
                const Vec mid{(u0 + u1) / 2 - (base.lo.x + base.hi.x) / 2, (v0 + v1) / 2 - (base.lo.y + base.hi.y) / 2};
                seeds.push_back({Rotated(mid, c, s), angle});
            }
            if (seeds.empty())
                continue;
            CutBox zone = boxes[i];
            zone.Add({pieces[j].Outline});
            zone = zone.Grown(std::max(bw, bh));
            const Polygons avail = RoomAround(room, tiles, pieces, i, zone, g, &gone, j);
            CutBox pairBox = boxes[i];
            pairBox.Add({pieces[j].Outline});
            const Vec pivot{(pairBox.x0 + pairBox.x1) / 2, (pairBox.y0 + pairBox.y1) / 2};
            double bestArea = 0.0;
            TileFrame best;
            const AreaSet availSet(avail);
            for (const TileFrame& seed : seeds) {
                double a = 0.0;
                const TileFrame f = Search(availSet, base, seed, pivot, seed, std::min(bw, bh) / 2, g, &a);
                if (a > bestArea) {
                    bestArea = a;
                    best = f;
                }
            }
            if (bestArea < both + kMinGain * tileArea)
                continue;
            std::vector<CutPiece> made;
            const double kept = CutAt(avail, base, best, tileArea, params.MinArea, made);
            if (made.empty() || kept < both + kMinGain * tileArea)
                continue;
            pieces[i] = std::move(made.front());
            boxes[i] = BoxOf({pieces[i].Outline});
            start[i] = best;
            gone[j] = 1;
            for (size_t m = 1; m < made.size(); ++m) {
                pieces.push_back(std::move(made[m]));
                start.push_back(best);
                gone.push_back(0); // kept clear of by the next merges, not merged again this round
            }
            ++merged;
            break;
        }
    }
    // The pieces merged away go; the extra parts of new cuts stay.
    std::vector<CutPiece> kept;
    std::vector<TileFrame> keptStart;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (i >= count || !gone[i]) {
            kept.push_back(std::move(pieces[i]));
            keptStart.push_back(start[i]);
        }
    pieces = std::move(kept);
    start = std::move(keptStart);
    return merged;
}

} // namespace

double AreaInside(const Polygons& set, const Poly& convex)
{
    std::vector<Vec> pts, poly, next;
    double total = 0.0;
    for (const Polygon& loop : set) {
        pts.clear();
        for (const PointD& q : loop)
            pts.push_back({q.x, q.y});
        total += ClippedArea(pts, convex, poly, next);
    }
    return total;
}

AreaSet::AreaSet(const Polygons& set)
{
    for (const Polygon& loop : set) {
        std::vector<Vec> pts;
        pts.reserve(loop.size());
        for (const PointD& q : loop)
            pts.push_back({q.x, q.y});
        loops_.push_back(std::move(pts));
        boxes_.push_back(BoxOf(loop));
    }
}

double AreaSet::Inside(const Poly& convex) const
{
    thread_local std::vector<Vec> poly, next;
    const CutBox box{convex.lo.x, convex.lo.y, convex.hi.x, convex.hi.y};
    double total = 0.0;
    for (size_t i = 0; i < loops_.size(); ++i)
        if (boxes_[i].Meets(box))
            total += ClippedArea(loops_[i], convex, poly, next);
    return total;
}

int RefillHoles(const Polygons& room, std::vector<PlacedTile>& whole, std::vector<CutPiece>& pieces, const CutParams& params)
{
    const double g = params.Spacing;
    const Poly& base = params.Base;
    const double tileArea = PolyArea(base);
    const double side = std::min(base.hi.x - base.lo.x, base.hi.y - base.lo.y);
    Polygons all;
    for (const PlacedTile& t : whole)
        all.push_back(PolyLoop(t.poly));
    for (const CutPiece& p : pieces)
        all.push_back(p.Outline);
    std::vector<std::pair<double, Polygons>> holes;
    for (Polygons& part : Components(Subtract(room, OffsetMitred(all, g)))) {
        const double a = Area(part);
        if (a >= kMinHole * tileArea)
            holes.emplace_back(-a, std::move(part));
    }
    std::stable_sort(holes.begin(), holes.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // Every item: whole tiles first, then pieces, then what the refills lay.
    struct Item {
        Polygon outline;
        TileFrame frame;
        double area = 0.0;
        bool whole = false;
        bool gone = false;
        CutBox box;
    };
    std::vector<Item> items;
    for (const PlacedTile& t : whole) {
        Item it{PolyLoop(t.poly), {t.centre, t.angle}, tileArea, true, false, {}};
        it.box = BoxOf({it.outline});
        items.push_back(std::move(it));
    }
    for (CutPiece& p : pieces) {
        Item it{std::move(p.Outline), p.Frame, p.Area, false, false, {}};
        it.box = BoxOf({it.outline});
        items.push_back(std::move(it));
    }
    int refilled = 0;
    for (const auto& [negArea, hole] : holes) {
        (void)negArea;
        const CutBox hb = BoxOf(hole).Grown(1.5 * g);
        const Vec hc{(hb.x0 + hb.x1) / 2, (hb.y0 + hb.y1) / 2};
        std::vector<std::pair<double, size_t>> near;
        for (size_t i = 0; i < items.size(); ++i)
            if (!items[i].gone && items[i].box.Meets(hb))
                near.emplace_back(Length(items[i].frame.centre - hc), i);
        if (near.empty())
            continue;
        std::stable_sort(near.begin(), near.end());
        if (near.size() > size_t(kMaxRemoved))
            near.resize(size_t(kMaxRemoved));
        std::vector<char> out(items.size(), 0);
        double oldArea = 0.0;
        CutBox zone = BoxOf(hole);
        std::vector<TileFrame> seeds;
        for (const auto& [d, i] : near) {
            (void)d;
            out[i] = 1;
            oldArea += items[i].area;
            zone.Add({items[i].outline});
            seeds.push_back(items[i].frame);
        }
        zone = zone.Grown(side / 2);
        Polygons others;
        for (size_t i = 0; i < items.size(); ++i)
            if (!items[i].gone && !out[i] && items[i].box.Meets(zone))
                others.push_back(items[i].outline);
        Polygons free = Intersect(room, {zone.Loop()});
        if (!others.empty())
            free = Subtract(free, OffsetMitred(others, g));
        std::vector<Item> made;
        double newArea = 0.0;
        for (size_t round = 0; round <= near.size(); ++round) {
            double bestArea = 0.0;
            TileFrame best;
            const AreaSet freeSet(free);
            for (const TileFrame& seed0 : seeds) {
                // Slid along its axes as far as it takes no less (then across), so it lies
                // against its neighbours rather than a gap away from them.
                const TileFrame seed = Slid(freeSet, base, seed0, g, side / 2);
                double a = 0.0;
                const TileFrame f = Search(freeSet, base, seed, seed.centre, seed, side / 2, g, &a, kSnug);
                if (a > bestArea + 1e-9) {
                    bestArea = a;
                    best = f;
                }
            }
            if (bestArea < params.MinArea)
                break;
            const Poly tile = Placed(base, best.centre, best.angle);
            const Polygons cut = Intersect(free, {PolyLoop(tile)});
            Polygons kept;
            if (Area(cut) >= tileArea * kWholeCutShare) {
                kept.push_back(PolyLoop(tile));
                made.push_back({kept.back(), best, tileArea, true, false, BoxOf(kept)});
                newArea += tileArea;
            } else {
                std::vector<CutPiece> parts;
                kept = SplitCut(cut, best, tileArea, params.MinArea, parts);
                for (CutPiece& c : parts) {
                    newArea += c.Area;
                    const CutBox b = BoxOf({c.Outline});
                    made.push_back({std::move(c.Outline), best, c.Area, false, false, b});
                }
            }
            if (kept.empty())
                break;
            free = Subtract(free, OffsetMitred(kept, g));
        }
        if (newArea < oldArea + kMinGain * tileArea)
            continue;
        for (const auto& [d, i] : near) {
            (void)d;
            items[i].gone = true;
        }
        for (Item& m : made)
            items.push_back(std::move(m));
        ++refilled;
    }
    whole.clear();
    pieces.clear();
    for (Item& it : items) {
        if (it.gone)
            continue;
        if (it.whole)
            whole.push_back({Placed(base, it.frame.centre, it.frame.angle), it.frame.centre, it.frame.angle});
        else
            pieces.push_back({std::move(it.outline), it.frame, it.area});
    }
    return refilled;
}

int SettlePieces(const Polygons& room, const std::vector<PlacedTile>& whole, std::vector<CutPiece>& pieces,
                 const CutParams& params)
{
    const double g = params.Spacing;
    const Poly& base = params.Base;
    const double tileArea = PolyArea(base);
    const double side = std::min(base.hi.x - base.lo.x, base.hi.y - base.lo.y);
    const double maxShift = kMaxShare * side;
    const double reach = maxShift + std::hypot(base.hi.x - base.lo.x, base.hi.y - base.lo.y) * std::sin(kMaxTurn) + 2 * g;
    Loops tiles;
    for (const PlacedTile& t : whole) {
        tiles.loops.push_back(PolyLoop(t.poly));
        tiles.boxes.push_back(BoxOf({tiles.loops.back()}));
    }
    // Where each piece's tile started: the search keeps near it over every round.
    std::vector<TileFrame> start;
    for (const CutPiece& p : pieces)
        start.push_back(p.Frame);

    int replaced = MergeRound(room, tiles, pieces, start, params);
    for (int round = 0; round < kRounds; ++round) {
        Polygons all = tiles.loops;
        for (const CutPiece& p : pieces)
            all.push_back(p.Outline);
        std::vector<CutBox> leftBoxes;
        for (const Polygons& part : Components(Subtract(room, OffsetMitred(all, g))))
            if (Area(part) >= kMinLeft * tileArea)
                leftBoxes.push_back(BoxOf(part));
        if (leftBoxes.empty())
            break;
        int changed = 0;
        const size_t count = pieces.size();
        for (size_t i = 0; i < count; ++i) {
            const CutPiece q = pieces[i];
            const CutBox own = BoxOf({q.Outline}).Grown(2 * g);
            if (std::none_of(leftBoxes.begin(), leftBoxes.end(), [&](const CutBox& l) { return l.Meets(own); }))
                continue;
            const TileFrame from = start[i];
            const CutBox zone = BoxOf({PolyLoop(Placed(base, from.centre, from.angle))}).Grown(reach);
            const Polygons avail = RoomAround(room, tiles, pieces, i, zone, g);
            const Vec pivot = Centroid({q.Outline});
            double bestArea = 0.0;
            const TileFrame best = Search(AreaSet(avail), base, q.Frame, pivot, from, maxShift, g, &bestArea);
            if (bestArea < q.Area + kMinGain * tileArea)
                continue;
            std::vector<CutPiece> made;
            const double kept = CutAt(avail, base, best, tileArea, params.MinArea, made);
            if (kept < q.Area + kMinGain * tileArea)
                continue;
            pieces[i] = std::move(made.front());
            for (size_t m = 1; m < made.size(); ++m) {
                pieces.push_back(std::move(made[m]));
                start.push_back(from);
            }
            ++changed;
        }
        replaced += changed;
        if (changed == 0)
            break;
    }
    return replaced;
}

} // namespace tess::fill
