#include "tiles/band_packer.h"

#include "tiles/cut_boxes.h"

#include <algorithm>
#include <cmath>

namespace tess::fill {

namespace {

// A convex turn of the walked loop sharper than this (radians, over a third of a tile's length)
// is a corner: runs of tiles end there.
constexpr double kCornerTurn = 0.5;
// Corners turning between these (radians) are butt-jointed, the others mitred.
constexpr double kButtMin = 0.9;
constexpr double kButtMax = 2.8;
// A guard on the number of rows (each row lays at least one piece or ends the packing).
constexpr int kMaxRows = 4000;
// Notches narrower than twice this share of a row's depth are smoothed over in the loops walked.
constexpr double kOpening = 0.1;

Vec V(PointD p) { return {p.x, p.y}; }
PointD P(Vec v) { return {v.x, v.y}; }

Vec Unit(Vec v)
{
    const double len = Length(v);
    return len > 1e-12 ? (1.0 / len) * v : Vec{};
}

// A closed loop walked by arc length (positions past the end wrap around).
class Walk {
public:
    explicit Walk(const Polygon& loop) : pts_(loop)
    {
        at_.push_back(0.0);
        for (size_t i = 0; i < pts_.size(); ++i)
            at_.push_back(at_.back() + fill::Length(V(pts_[(i + 1) % pts_.size()]) - V(pts_[i])));
    }
    size_t Count() const { return pts_.size(); }
    double Length() const { return at_.back(); }
    double VertexAt(size_t i) const { return at_[i]; }
    Vec At(double d) const
    {
        const double total = Length();
        d = std::fmod(std::fmod(d, total) + total, total);
        const size_t i = size_t(std::upper_bound(at_.begin(), at_.end(), d) - at_.begin()) - 1;
        const size_t k = std::min(i, pts_.size() - 1);
        const double len = at_[k + 1] - at_[k];
        const double t = len > 0.0 ? (d - at_[k]) / len : 0.0;
        return V(pts_[k]) + t * (V(pts_[(k + 1) % pts_.size()]) - V(pts_[k]));
    }
    // The first position after u (and no later than cap) whose point lies `chord` from At(u);
    // cap when there is none.
    double ChordEnd(double u, double chord, double cap) const
    {
        const double total = Length();
        const size_t n = pts_.size();
        const Vec s = At(u);
        const double lap = std::floor(u / total) * total;
        size_t k = size_t(std::upper_bound(at_.begin(), at_.end(), u - lap) - at_.begin());
        double prevArc = u;
        Vec prev = s;
        for (size_t steps = 0; steps <= 2 * n + 2; ++steps, ++k) {
            double arc = lap + at_[k % n] + double(k / n) * total;
            Vec q = V(pts_[k % n]);
            const bool last = arc >= cap;
            if (last) {
                arc = cap;
                q = At(cap);
            }
            if (fill::Length(q - s) >= chord) {
                const Vec d = q - prev, f = prev - s;
                const double dd = Dot(d, d), fd = Dot(f, d), ff = Dot(f, f);
                const double t = dd > 0.0 ? std::clamp((-fd + std::sqrt(std::max(0.0, fd * fd - dd * (ff - chord * chord)))) / dd, 0.0, 1.0) : 0.0;
                return prevArc + t * (arc - prevArc);
            }
            if (last)
                return cap;
            prevArc = arc;
            prev = q;
        }
        return cap;
    }

private:
    Polygon pts_;
    std::vector<double> at_;
};

// A cut line across the loop: tiles before it keep to (q - at) . along <= -gap / 2, tiles after it
// to (q - at) . along >= gap / 2.
struct CutLine {
    Vec at;
    Vec along;
};

class BandPacker {
public:
    BandPacker(const AutoFiller::Lattice& lat, double spacing, const Polygons& room, double minArea, FillPoll* poll)
        : lat_(lat), g_(spacing), room_(room), minArea_(minArea), poll_(poll)
    {
        motifAngle_ = lat.Motif.front().angle;
        const Poly tile0 = Placed(lat.Base, {}, motifAngle_);
        a_ = tile0.hi.x - tile0.lo.x;
        b_ = tile0.hi.y - tile0.lo.y;
        originFromCorner_ = Vec{-tile0.lo.x, -tile0.lo.y};
        tileArea_ = lat.TileArea;
    }

    BandPacking Run()
    {
        Polygons free = room_;
        const double opening = kOpening * b_;
        for (int row = 0; row < kMaxRows; ++row) {
            if (Area(free) < minArea_)
                break;
            // The loops the row walks: what is left, with notches narrower than half a tile
            // smoothed over (the gap pass fills those).
            const Polygons walk = Offset(Offset(free, -opening), opening);
            rowGrown_.clear();
            const size_t before = out_.Whole.size() + out_.Pieces.size();
            for (const Polygon& loop : walk) {
                WalkLoop(loop, free);
                if (Stopped())
                    return Finish();
            }
            if (out_.Whole.size() + out_.Pieces.size() == before)
                break;
            Polygons grown;
            for (const Grown& gr : rowGrown_)
                grown.insert(grown.end(), gr.poly.begin(), gr.poly.end());
            free = Subtract(free, grown);
        }
        return Finish();
    }

private:
    struct Grown {
        Polygons poly;
        CutBox box;
    };

    bool Stopped()
    {
        if (poll_ && !poll_->Tick())
            out_.Stopped = true;
        return out_.Stopped;
    }

    BandPacking Finish() { return std::move(out_); }

    // Turn of the loop at arc d over a window w each side (left positive), with the directions.
    static double TurnAt(const Walk& w, double d, double win, Vec* in = nullptr, Vec* out = nullptr)
    {
        const Vec p = w.At(d);
        const Vec di = Unit(p - w.At(d - win)), doo = Unit(w.At(d + win) - p);
        if (in)
            *in = di;
        if (out)
            *out = doo;
        return std::atan2(Cross(di, doo), Dot(di, doo));
    }

    void WalkLoop(const Polygon& loop, const Polygons& free)
    {
        const Walk walk(loop);
        const double total = walk.Length();
        if (!(total > 2 * g_) || walk.Count() < 3)
            return;
        const double win = std::min(a_ / 3, total / 8);
        const size_t n = walk.Count();
        std::vector<double> turn(n);
        for (size_t i = 0; i < n; ++i)
            turn[i] = TurnAt(walk, walk.VertexAt(i), win);
        // Corners: convex turns above the threshold, the sharpest within a window.
        std::vector<size_t> corners;
        for (size_t i = 0; i < n; ++i) {
            if (turn[i] < kCornerTurn)
                continue;
            bool sharpest = true;
            for (size_t j = 0; j < n && sharpest; ++j) {
                if (j == i)
                    continue;
                double dist = std::fabs(walk.VertexAt(j) - walk.VertexAt(i));
                dist = std::min(dist, total - dist);
                if (dist < win && (turn[j] > turn[i] || (turn[j] == turn[i] && j < i)))
                    sharpest = false;
            }
            if (sharpest)
                corners.push_back(i);
        }
        if (corners.empty()) {
            // A loop without corners: one run around it, from where it turns most.
            size_t start = 0;
            for (size_t i = 1; i < n; ++i)
                if (std::fabs(turn[i]) > std::fabs(turn[start]))
                    start = i;
            const double u0 = walk.VertexAt(start);
            const CutLine line{walk.At(u0), Tangent(walk, u0)};
            LayRun(walk, free, u0, u0 + total, line, line, g_ / 2, g_ / 2);
            return;
        }
        // At each corner: a square-ish corner is butt-jointed (the run leaving it lays its first
        // tile into the corner, the run arriving stops a row's depth and a spacing short of it);
        // a shallow or a sharp one is mitred (the runs meet at its bisector).
        struct Joint {
            CutLine line;
            double before = 0.0; // where the arriving run's last tile ends, before the corner
            double after = 0.0;  // where the leaving run's first tile starts, after it (may be < 0)
        };
        std::vector<Joint> joints;
        for (size_t i : corners) {
            const double u = walk.VertexAt(i);
            Vec in, out;
            const double t = TurnAt(walk, u, win, &in, &out);
            const Vec c = walk.At(u);
            Joint j;
            if (t >= kButtMin && t <= kButtMax) {
                const Vec n{-out.y, out.x};
                j.line = {c + (b_ + g_ / 2) * n, -1.0 * n};
                j.before = (b_ + g_) / std::sin(t);
                j.after = t < kPi / 2 ? -std::min(b_ / std::tan(t), a_ / 2) : 0.0;
            } else {
                j.line = {c, Unit(in + out)};
                j.before = j.after = std::min(a_, g_ / 2 / std::max(std::cos(t / 2), 0.05));
            }
            joints.push_back(j);
        }
        for (size_t c = 0; c < corners.size(); ++c) {
            const size_t i0 = corners[c], i1 = corners[(c + 1) % corners.size()];
            const double u0 = walk.VertexAt(i0);
            double u1 = walk.VertexAt(i1);
            if (u1 <= u0)
                u1 += total;
            const Joint& j0 = joints[c];
            const Joint& j1 = joints[(c + 1) % corners.size()];
            LayRun(walk, free, u0, u1, j0.line, j1.line, j0.after, j1.before);
            if (Stopped())
                return;
        }
    }

    Vec Tangent(const Walk& w, double d) const
    {
        const double h = std::min(a_ / 4, w.Length() / 8);
        return Unit(w.At(d + h) - w.At(d - h));
    }

    // Tiles along the loop from u0 to u1, between the cut lines at the ends; the first tile starts
    // x0 after u0 and the last ends x1 before u1.
    void LayRun(const Walk& walk, const Polygons& free, double u0, double u1, const CutLine& first, const CutLine& end,
                double x0, double x1)
    {
        CutLine prev = first;
        const double cap = u1 - x1;
        for (double u = u0 + std::max(0.0, x0); u < cap - 1e-6;) {
            if (Stopped())
                return;
            double e;
            Vec s, t;
            if (x0 < 0.0 && u == u0) {
                // The first tile reaches back past the corner (an obtuse one), its outer edge
                // continuing the run's first chord.
                // Turned like a whole tile's length of the run, not like the stub past the corner.
                t = Unit(walk.At(walk.ChordEnd(u, a_, cap)) - walk.At(u));
                e = walk.ChordEnd(u, a_ + x0, cap);
                s = walk.At(u) + x0 * t;
            } else {
                e = walk.ChordEnd(u, a_, cap);
                s = walk.At(u);
                t = Unit(walk.At(e) - s);
            }
            if (Length(t) < 0.5)
                break;
            bool last = e >= cap - 1e-9 || e + g_ >= cap - 1e-6;
            CutLine next = end;
            if (!last) {
                // The cut between this tile and the next halves the angle between them, so two
                // tiles in line are parted square and a bend gives two like keystones.
                const double u2 = e + g_;
                const Vec t2 = Unit(walk.At(walk.ChordEnd(u2, a_, cap)) - walk.At(u2));
                const Vec along = Unit(t + t2);
                if (Length(t2) < 0.5 || Length(along) < 0.5)
                    last = true;
                else
                    next = {walk.At(e + g_ / 2), along};
            }
            // How far the loop bulges out past the tile's chord between its ends.
            double bulge = 0.0;
            const Vec n{-t.y, t.x};
            for (double d = u; d < e; d += std::max(0.5, (e - u) / 16))
                bulge = std::max(bulge, -Dot(walk.At(d) - s, n));
            LayTile(free, s, t, prev, next, std::min(bulge, g_));
            if (last)
                break;
            prev = next;
            u = e + g_;
        }
    }

    Polygon Slab(const Poly& tile, const CutLine& prev, const CutLine& next) const
    {
        Polygon q = PolyLoop(tile);
        q = CutByHalfPlane(q, P(prev.at + (g_ / 2) * prev.along), P(prev.along));
        if (q.empty())
            return q;
        return CutByHalfPlane(q, P(next.at - (g_ / 2) * next.along), P(-1.0 * next.along));
    }

    // What the room and the pieces laid before leave of a convex polygon.
    Polygons Cut(const Polygons& free, const Polygon& q) const
    {
        Polygons cut = Intersect(free, {q});
        const CutBox box = BoxOf({q});
        Polygons near;
        for (const Grown& gr : rowGrown_)
            if (gr.box.Meets(box))
                near.insert(near.end(), gr.poly.begin(), gr.poly.end());
        return near.empty() ? cut : Subtract(cut, near);
    }

    void Keep(const Polygons& kept)
    {
        if (kept.empty())
            return;
        Polygons grown = OffsetMitred(kept, g_);
        const CutBox box = BoxOf(grown);
        rowGrown_.push_back({std::move(grown), box});
    }

    void LayTile(const Polygons& free, Vec s, Vec t, const CutLine& prev, const CutLine& next, double bulge)
    {
        const double angle = std::atan2(t.y, t.x);
        const Vec nrm{-t.y, t.x};
        const Vec centre = s + Rotated(originFromCorner_, t.x, t.y);
        const double tileAngle = angle + motifAngle_;
        const Poly tile = Placed(lat_.Base, centre, tileAngle);
        const Polygon q = Slab(tile, prev, next);
        if (q.empty())
            return;
        const double whole = tileArea_ * kWholeCutShare;
        const Polygons cut = Cut(free, q);
        const double area = Area(cut);
        {
            // A tile that fits whole is laid whole, a little inward if the room's edge shaves it,
            // and even past the cut toward the next tile (which the next tile then keeps clear of).
            for (double push : {0.0, 0.25, 0.5, 1.0}) {
                const Vec c = centre + (push * g_) * nrm;
                const Poly moved = Placed(lat_.Base, c, tileAngle);
                const Polygon mq = CutByHalfPlane(PolyLoop(moved), P(prev.at + (g_ / 2) * prev.along), P(prev.along));
                if (mq.empty() || std::fabs(SignedArea(mq)) < whole)
                    break;
                if (Area(Cut(free, mq)) >= whole) {
                    out_.Whole.push_back({moved, c, tileAngle});
                    out_.Stations.push_back({c, tileAngle});
                    Keep({PolyLoop(moved)});
                    return;
                }
            }
        }
        // A cut tile moves out to the loop where it bulges past the tile's chord.
        Vec at = centre;
        Polygons best = cut;
        double bestArea = area;
        if (bulge > 1e-3) {
            const Vec c = centre - bulge * nrm;
            const Polygon mq = Slab(Placed(lat_.Base, c, tileAngle), prev, next);
            if (!mq.empty()) {
                Polygons moved = Cut(free, mq);
                const double ma = Area(moved);
                if (ma > bestArea) {
                    bestArea = ma;
                    best = std::move(moved);
                    at = c;
                }
            }
        }
        out_.Stations.push_back({at, tileAngle});
        if (bestArea < minArea_)
            return;
        Keep(SplitCut(best, {at, tileAngle}, tileArea_, minArea_, out_.Pieces));
    }

    const AutoFiller::Lattice& lat_;
    double g_;
    const Polygons& room_;
    double minArea_;
    FillPoll* poll_;
    double motifAngle_ = 0.0;
    double a_ = 0.0, b_ = 0.0;
    Vec originFromCorner_;
    double tileArea_ = 0.0;
    std::vector<Grown> rowGrown_;
    BandPacking out_;
};

} // namespace

bool BandsFit(const AutoFiller::Lattice& lat)
{
    if (lat.Motif.size() != 1 || lat.Base.n != 4)
        return false;
    const Poly tile0 = Placed(lat.Base, {}, lat.Motif.front().angle);
    const double box = (tile0.hi.x - tile0.lo.x) * (tile0.hi.y - tile0.lo.y);
    return std::fabs(box - PolyArea(tile0)) <= 1e-6 * box;
}

BandPacking PackBands(const AutoFiller::Lattice& lat, double spacing, const Polygons& room, double minArea, FillPoll* poll)
{
    BandPacker packer(lat, spacing, room, minArea, poll);
    return packer.Run();
}

} // namespace tess::fill
