#include "tiles/row_packer.h"

#include <algorithm>
#include <cmath>

namespace tess::fill {

namespace {

constexpr double kRowArcTolerance = 0.02;
constexpr double kRowMargin = 2 * kRowArcTolerance;

Polygon LoopOf(const TcrackRegion& r)
{
    Polygon p;
    const int ct = std::min<int>(r.ct, int(r.pn.size()));
    for (int i = 0; i < ct; ++i)
        p.push_back({double(r.pn[size_t(i)].x), double(r.pn[size_t(i)].y)});
    return p;
}

// A closed loop walked by arc length.
class LoopWalk {
public:
    explicit LoopWalk(const Polygon& loop) : pts_(loop)
    {
        at_.push_back(0.0);
        for (size_t i = 0; i < pts_.size(); ++i) {
            const PointD a = pts_[i], b = pts_[(i + 1) % pts_.size()];
            at_.push_back(at_.back() + std::hypot(b.x - a.x, b.y - a.y));
        }
    }
    double Length() const { return at_.back(); }
    Vec At(double d) const
    {
        const double total = Length();
        d = std::fmod(std::fmod(d, total) + total, total);
        const size_t i = size_t(std::upper_bound(at_.begin(), at_.end(), d) - at_.begin()) - 1;
        const size_t k = std::min(i, pts_.size() - 1);
        const double len = at_[k + 1] - at_[k];
        const double t = len > 0.0 ? (d - at_[k]) / len : 0.0;
        const PointD a = pts_[k], b = pts_[(k + 1) % pts_.size()];
        return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
    // Where the loop turns most sharply (a corner), so rows start and end at corners.
    double SharpestCorner() const
    {
        double best = -1.0, where = 0.0;
        const size_t n = pts_.size();
        for (size_t i = 0; i < n; ++i) {
            const PointD a = pts_[(i + n - 1) % n], b = pts_[i], c = pts_[(i + 1) % n];
            const double t1 = std::atan2(b.y - a.y, b.x - a.x), t2 = std::atan2(c.y - b.y, c.x - b.x);
            const double turn = std::fabs(std::remainder(t2 - t1, 2 * kPi));
            if (turn > best + 1e-9) {
                best = turn;
                where = at_[i];
            }
        }
        return where;
    }

private:
    Polygon pts_;
    std::vector<double> at_;
};

class RowPacker {
public:
    RowPacker(const AutoFiller::Lattice& lat, const AutoFillParams& params, const TcrackRegion& shape,
              const std::vector<TcrackRegion>& holes, const Polygons& room, const AutoFillProgress& progress)
        : lat_(lat), g_(double(params.Spacing)), m_(double(params.Spacing) / 2),
          outline_(shape, holes, std::max(lat.Radius, 1.0)), room_(room), progress_(progress)
    {
        bandLo_ = kInf;
        bandHi_ = -kInf;
        for (const MotifTile& mt : lat_.Motif) {
            const Poly p = Placed(lat_.Base, mt.offset, mt.angle);
            bandLo_ = std::min(bandLo_, p.lo.y);
            bandHi_ = std::max(bandHi_, p.hi.y);
        }
    }

    std::optional<std::vector<PlacedTile>> Run(std::vector<TileFrame>* stations)
    {
        if (outline_.Empty() || room_.empty())
            return std::vector<PlacedTile>{};
        const double cellSize = 2 * lat_.Radius + g_;
        PlacedIndex placed(outline_.Lo() - Vec{cellSize, cellSize}, outline_.Hi() + Vec{cellSize, cellSize}, cellSize);
        // Offsets are flattened to within kArcTolerance and rounded to Clipper's grid; a hair more
        // than the spacing between rows (and from the outline) keeps exact neighbours from failing
        // the spacing test by a rounding error and falling a nudge apart.
        const double pitch = (bandHi_ - bandLo_) + g_ + kRowMargin;
        // Rows until the room shrunk by the rows laid so far is gone; the count is not known
        // beforehand, so progress is reported against the rows the room's size allows.
        const Vec lo = outline_.Lo(), hi = outline_.Hi();
        const int maxRows = std::max(1, int(std::ceil(std::min(hi.x - lo.x, hi.y - lo.y) / 2 / pitch)) + 1);
        FillPoll poll(progress_, maxRows);
        poll_ = &poll;
        for (int k = 0;; ++k) {
            const double depth = k * pitch;
            const Polygons band = k == 0 ? room_ : Offset(room_, -depth, kRowArcTolerance);
            if (band.empty())
                break;
            // The line the motif's origin follows: its outer edge lies `depth` inside the room.
            Polygons line = Offset(room_, -(depth - bandLo_ + kRowMargin), kRowArcTolerance);
            double across = 0.0;
            if (line.empty()) {
                // Less than a row is left: lay the row along what is left, its outer edge on it.
                line = Offset(room_, -(depth + std::min(0.05, 0.25 * pitch)), kRowArcTolerance);
                across = -bandLo_;
            }
            for (const Polygon& loop : line)
                LayRow(loop, across, placed, stations);
            poll.Done(std::min(k + 1, maxRows));
            if (poll.Stopped())
                return std::nullopt;
        }
        return placed.Tiles();
    }

private:
    bool TryAdd(PlacedIndex& placed, Vec centre, double angle)
    {
        poll_->Tick();
        const Poly p = Placed(lat_.Base, centre, angle);
        if (!outline_.Inside(centre) || outline_.Near(p, m_) || !placed.ApartFromAll(p, centre, g_))
            return false;
        placed.Add({p, centre, angle});
        return true;
    }

    // Walks one loop of a row's line (its filled side on the left: the inward normal is (-dy, dx)
    // of the walk) and lays the motif end to end, each tile as soon as it fits; where it does not,
    // the walk goes on in small steps. `across` moves the motif inward from the line.
    void LayRow(const Polygon& loop, double across, PlacedIndex& placed, std::vector<TileFrame>* stations)
    {
        const LoopWalk walk(loop);
        const double total = walk.Length();
        const double step = lat_.RowStep;
        if (!(total > 1e-6))
            return;
        const double start = walk.SharpestCorner();
        const double nudge = step / 32;
        // Tiles on a bend that turns away from them (outside corners of a row) stick out at their
        // ends: they may sit a little deeper in their row.
        const double depth = bandHi_ - bandLo_;
        const double sinks[] = {0.0, 0.1 * depth, 0.2 * depth};
        double lastStation = -kInf;
        for (double d = step / 2; d < total - step / 2 + 1e-9 && !poll_->Stopped();) {
            const Vec p = walk.At(start + d);
            Vec t = walk.At(start + d + step / 2) - walk.At(start + d - step / 2);
            const double len = Length(t);
            if (!(len > 1e-9)) {
                d += nudge;
                continue;
            }
            t = (1.0 / len) * t;
            const Vec n{-t.y, t.x};
            const double angle = std::atan2(t.y, t.x);
            const double c = std::cos(angle), s = std::sin(angle);
            bool laid = false;
            for (double sink : sinks) {
                for (const MotifTile& mt : lat_.Motif) {
                    const Vec centre = p + (across + sink) * n + Rotated(mt.offset, c, s);
                    laid = TryAdd(placed, centre, angle + mt.angle) || laid;
                }
                if (laid)
                    break;
            }
            if (stations && (laid || d - lastStation >= step / 2)) {
                for (const MotifTile& mt : lat_.Motif)
                    stations->push_back({p + across * n + Rotated(mt.offset, c, s), angle + mt.angle});
                lastStation = d;
            }
            d += laid ? step : nudge;
        }
    }

    const AutoFiller::Lattice& lat_;
    double g_;
    double m_;
    OutlineIndex outline_;
    const Polygons& room_;
    const AutoFillProgress& progress_;
    FillPoll* poll_ = nullptr;
    double bandLo_ = 0.0, bandHi_ = 0.0;
};

} // namespace

Polygons FillRoom(const TcrackRegion& shape, const std::vector<TcrackRegion>& holes, double spacing)
{
    Polygons holeLoops;
    for (const TcrackRegion& h : holes)
        holeLoops.push_back(LoopOf(h));
    const Polygons free = holeLoops.empty() ? Unite({LoopOf(shape)}) : Subtract({LoopOf(shape)}, holeLoops);
    return Offset(free, -spacing / 2);
}

std::optional<std::vector<PlacedTile>> PackRows(const AutoFiller::Lattice& lat, const AutoFillParams& params,
                                                const TcrackRegion& shape, const std::vector<TcrackRegion>& holes,
                                                const Polygons& room, const AutoFillProgress& progress,
                                                std::vector<TileFrame>* stations)
{
    RowPacker packer(lat, params, shape, holes, room, progress);
    return packer.Run(stations);
}

} // namespace tess::fill
