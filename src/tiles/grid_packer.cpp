#include "tiles/grid_packer.h"

#include "base/random.h"
#include "tiles/slot_phase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tess::fill {

namespace {

// One region's packing run.
class GridPacker {
public:
    GridPacker(const AutoFiller::Lattice& lat, const AutoFillParams& params, const TcrackRegion& shape,
                 const std::vector<TcrackRegion>& holes, int k, const AutoFillProgress& progress)
        : lat_(lat), g_(double(params.Spacing)), m_(double(params.Spacing) / 2),
          minCut_(lat.TileArea * double(params.MinCutFraction)),
          outline_(shape, holes, std::max(lat.Radius, 1.0)),
          rng_(params.Seed ^ (std::uint64_t(std::uint32_t(k)) * 0xD1B54A32D192ED03ull)), progress_(progress)
    {
    }

    std::optional<std::vector<PlacedTile>> Run()
    {
        if (outline_.Empty())
            return std::vector<PlacedTile>{};
        const std::vector<double> angles = LatticeAngles();
        FillPoll poll(progress_, int(angles.size()) + 2);
        poll_ = &poll;

        // 1. The lattice placement keeping the most tiles; with cut pieces to come and a grid of
        // rectangles, the one whose slots cut to the room cover most.
        int bestCount = -1;
        double bestAngle = 0.0;
        Phase bestPhase;
        if (frames_ && room_ && RectangleSlots()) {
            // A grid of rectangles is the same turned by a half turn, and a grid of squares by a
            // quarter turn: such angles are tried once.
            const SlotGrid grid = SlotGridOf();
            const bool square = std::fabs(grid.Step - grid.Pitch) < 1e-9 &&
                                std::fabs((grid.TileHi.x - grid.TileLo.x) - (grid.TileHi.y - grid.TileLo.y)) < 1e-9 &&
                                std::fabs(grid.TileHi.x + grid.TileLo.x) < 1e-9 && std::fabs(grid.TileHi.y + grid.TileLo.y) < 1e-9;
            const double period = square ? kPi / 2 : kPi;
            std::vector<double> tried;
            std::vector<Polygons> rooms;
            for (double a : angles) {
                const bool seen = std::any_of(tried.begin(), tried.end(), [&](double b) {
                    return std::fabs(std::remainder(a - b, period)) < 1e-9;
                });
                if (!seen) {
                    tried.push_back(a);
                    rooms.push_back(FrameRoom(a));
                }
            }
            const SlotPhase sp = BestSlotPhase(rooms, grid);
            poll.Done(int(angles.size()));
            if (poll.Stopped())
                return std::nullopt;
            bestAngle = tried[size_t(sp.Room)];
            const MotifTile& m = lat_.Motif.front();
            bestPhase = {sp.Phase.y - m.offset.y, sp.Phase.x - m.offset.x};
            bestCount = 1; // lay it (LayLattice counts what fits)
        }
        for (size_t i = 0; i < angles.size() && bestCount < 0; ++i) {
            for (const Phase& ph : Phases(angles[i])) {
                const int n = LayLattice(angles[i], ph, nullptr);
                if (poll.Stopped())
                    return std::nullopt;
                if (n > bestCount) {
                    bestCount = n;
                    bestAngle = angles[i];
                    bestPhase = ph;
                }
            }
            poll.Done(int(i) + 1);
        }
        const double cellSize = 2 * lat_.Radius + g_;
        PlacedIndex placed(outline_.Lo() - Vec{cellSize, cellSize}, outline_.Hi() + Vec{cellSize, cellSize}, cellSize);
        if (bestCount > 0)
            LayLattice(bestAngle, bestPhase, &placed);
        if (frames_)
            *frames_ = Slots(bestAngle, bestPhase);

        // 2. Tiles laid against the outline where the lattice left room.
        // With cut pieces to come the grid stays a grid: the cut slots complete it along the
        // outline, where tiles laid askew would leave gaps too narrow for a piece.
        if (!frames_)
            FillAlongOutline(placed);
        poll.Done(int(angles.size()) + 1);
        // 3. Whatever room is left inside.
        if (!frames_)
            FillGaps(placed, bestAngle);
        poll.Done(int(angles.size()) + 2);
        if (poll.Stopped())
            return std::nullopt;
        return placed.Tiles();
    }

    // With `frames`, Run also hands back the slots of the lattice it chose, over the whole outline:
    // where cut pieces continue the pattern.
    void KeepSlots(std::vector<TileFrame>* frames) { frames_ = frames; }
    // The region's room (FillRoom), for choosing the slots by what they cover of it.
    void UseRoom(const Polygons* room) { room_ = room; }

private:
    // The lattice is a grid of rectangles: one tile, unturned, axis-parallel, rows not shifted.
    bool RectangleSlots() const
    {
        if (lat_.Motif.size() != 1 || std::fabs(std::remainder(lat_.Motif.front().angle, 2 * kPi)) > 1e-12)
            return false;
        if (!lat_.RowsFree && std::fabs(lat_.RowShift) > 1e-12)
            return false;
        const Poly& b = lat_.Base;
        if (b.n != 4)
            return false;
        for (int i = 0; i < b.n; ++i) {
            const Vec v = b.v[i];
            const bool cornerX = std::fabs(v.x - b.lo.x) < 1e-9 || std::fabs(v.x - b.hi.x) < 1e-9;
            const bool cornerY = std::fabs(v.y - b.lo.y) < 1e-9 || std::fabs(v.y - b.hi.y) < 1e-9;
            if (!cornerX || !cornerY)
                return false;
        }
        return true;
    }

    SlotGrid SlotGridOf() const
    {
        SlotGrid g;
        g.Step = lat_.RowStep;
        g.Pitch = lat_.RowPitch;
        g.TileLo = lat_.Base.lo;
        g.TileHi = lat_.Base.hi;
        g.MinArea = minCut_;
        return g;
    }

    // The room turned into the lattice frame of `angle`.
    Polygons FrameRoom(double angle) const
    {
        const double c = std::cos(angle), s = std::sin(angle);
        Polygons out = *room_;
        for (Polygon& loop : out)
            for (PointD& p : loop) {
                const Vec r = Rotated({p.x, p.y}, c, -s);
                p = {r.x, r.y};
            }
        return out;
    }

    // Where the rows lie: the first row's offset across the rows and, for rows that shift
    // together, the shift of the first row along them.
    struct Phase {
        double Across = 0.0;
        double Along = 0.0;
    };

    bool Fits(const Poly& p, Vec centre)
    {
        poll_->Tick();
        return outline_.Inside(centre) && !outline_.Near(p, m_);
    }

    // Lattice angles worth trying: the main directions of the outline, each matched with every
    // edge direction of the motif's tiles, then two seeded random angles.
    std::vector<double> LatticeAngles()
    {
        constexpr int kBins = 180;
        std::array<double, kBins> weight{};
        std::array<double, kBins> sx{}, sy{};
        for (const auto& s : outline_.Segments()) {
            const Vec d = s.b - s.a;
            const double len = Length(d);
            double a = std::fmod(std::atan2(d.y, d.x) + 2 * kPi, kPi);
            const int bin = std::clamp(int(a / kPi * kBins), 0, kBins - 1);
            weight[size_t(bin)] += len;
            // Directions modulo pi average as doubled angles.
            sx[size_t(bin)] += len * std::cos(2 * a);
            sy[size_t(bin)] += len * std::sin(2 * a);
        }
        std::array<double, kBins> smooth{};
        for (int i = 0; i < kBins; ++i)
            for (int d = -1; d <= 1; ++d)
                smooth[size_t(i)] += weight[size_t((i + d + kBins) % kBins)];
        std::vector<double> mains;
        constexpr int kMainDirections = 3;
        for (int round = 0; round < kMainDirections; ++round) {
            int best = -1;
            for (int i = 0; i < kBins; ++i)
                if (smooth[size_t(i)] > 0.0 && (best < 0 || smooth[size_t(i)] > smooth[size_t(best)]))
                    best = i;
            if (best < 0)
                break;
            double x = 0.0, y = 0.0;
            for (int d = -1; d <= 1; ++d) {
                x += sx[size_t((best + d + kBins) % kBins)];
                y += sy[size_t((best + d + kBins) % kBins)];
            }
            mains.push_back(std::atan2(y, x) / 2);
            for (int d = -6; d <= 6; ++d)
                smooth[size_t((best + d + kBins) % kBins)] = 0.0;
        }
        std::vector<double> angles;
        auto add = [&](double a) {
            a = std::remainder(a, 2 * kPi);
            for (double b : angles)
                if (std::fabs(std::remainder(a - b, 2 * kPi)) < 1e-9)
                    return;
            angles.push_back(a);
        };
        for (double main : mains)
            for (double e : lat_.EdgeDirs)
                add(main - e);
        add(0.0);
        for (int i = 0; i < 2; ++i)
            add(rng_.Uniform(0.0, kPi));
        return angles;
    }

    // Extent of the outline in the lattice frame turned by `angle`.
    void FrameBox(double angle, Vec& lo, Vec& hi) const
    {
        const double c = std::cos(angle), s = std::sin(angle);
        lo = {kInf, kInf};
        hi = {-kInf, -kInf};
        for (const auto& seg : outline_.Segments()) {
            const Vec p = Rotated(seg.a, c, -s);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    }

    // Band of the motif across the rows (y extent of its tiles in the lattice frame).
    void MotifBand(double& lo, double& hi) const
    {
        lo = kInf;
        hi = -kInf;
        for (const MotifTile& m : lat_.Motif) {
            const Poly p = Placed(lat_.Base, m.offset, m.angle);
            lo = std::min(lo, p.lo.y);
            hi = std::max(hi, p.hi.y);
        }
    }

    // Row offsets to try: rows snug against either side of the outline's extent, rows centred in
    // it, and two seeded ones. With rows that shift together, each with a few shifts along.
    std::vector<Phase> Phases(double angle)
    {
        Vec lo, hi;
        FrameBox(angle, lo, hi);
        double bandLo, bandHi;
        MotifBand(bandLo, bandHi);
        const double pitch = lat_.RowPitch;
        const double first = lo.y + m_ - bandLo + 1e-6;        // first row touching the low side
        const double last = hi.y - m_ - bandHi - 1e-6;         // a row touching the high side
        const double rows = std::floor((last - first) / pitch); // whole pitches between them
        std::vector<double> across{first, last - std::max(0.0, rows) * pitch,
                                   first + 0.5 * ((last - first) - std::max(0.0, rows) * pitch)};
        for (int i = 0; i < 2; ++i)
            across.push_back(first + rng_.Uniform() * pitch);

        std::vector<double> along{0.0};
        // With cut pieces every row keeps to the lattice's slots (a true grid that the cut slots
        // complete), so the shift along the rows is searched here for free rows too.
        if (!lat_.RowsFree || frames_) {
            constexpr int kAlongSamples = 8;
            along.clear();
            for (int i = 0; i < kAlongSamples; ++i)
                along.push_back(lat_.RowStep * (i + rng_.Uniform()) / kAlongSamples);
        }
        std::vector<Phase> phases;
        for (double a : across)
            for (double b : along)
                phases.push_back({a, b});
        return phases;
    }

    // Where the line y = across (lattice frame turned by angle) runs inside the outline: sorted
    // crossing positions along it, taken in pairs.
    std::vector<double> Crossings(double c, double s, double across) const
    {
        std::vector<double> xs;
        for (const auto& seg : outline_.Segments()) {
            const Vec a = Rotated(seg.a, c, -s), b = Rotated(seg.b, c, -s);
            if ((a.y > across) != (b.y > across))
                xs.push_back(a.x + (across - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        if (xs.size() % 2 != 0)
            xs.pop_back();
        return xs;
    }

    // Lays the lattice turned by `angle` at `phase`; returns the number of whole tiles kept and,
    // with `out`, adds them.
    int LayLattice(double angle, const Phase& phase, PlacedIndex* out)
    {
        const double c = std::cos(angle), s = std::sin(angle);
        Vec lo, hi;
        FrameBox(angle, lo, hi);
        double bandLo, bandHi;
        MotifBand(bandLo, bandHi);
        int count = 0;
        const double pitch = lat_.RowPitch;
        const double step = lat_.RowStep;
        // The first row at or below the outline's low side that belongs to the phase.
        const double startRow = phase.Across - std::ceil((phase.Across - (lo.y - bandHi)) / pitch) * pitch;
        std::vector<Stretch> stretches;
        int r = 0;
        for (double across = startRow; across + bandLo <= hi.y; across += pitch, ++r) {
            if (poll_->Stopped())
                return count;
            if (lat_.Motif.size() == 1 && lat_.RowsFree && !frames_) {
                count += LayFreeRow(c, s, angle, across, out ? &stretches : nullptr);
                continue;
            }
            // Tiles at fixed slots: rows shift together, or the best of a few shifts per free row.
            std::vector<double> shifts;
            if (lat_.RowsFree && !frames_) {
                constexpr int kRowShifts = 12;
                for (int i = 0; i < kRowShifts; ++i)
                    shifts.push_back(step * i / kRowShifts);
            } else {
                shifts.push_back(phase.Along + r * lat_.RowShift);
            }
            int bestN = -1;
            double bestShift = 0.0;
            for (double shift : shifts) {
                const int n = LaySlotRow(c, s, angle, across, shift, lo.x, hi.x, nullptr);
                if (n > bestN) {
                    bestN = n;
                    bestShift = shift;
                }
            }
            if (out && bestN > 0)
                LaySlotRow(c, s, angle, across, bestShift, lo.x, hi.x, out);
            count += std::max(0, bestN);
        }
        if (out && !stretches.empty())
            AlignAndLay(angle, stretches, *out);
        return count;
    }

    // One stretch of a free row: where its tiles go when packed from its start, and how far the
    // whole run may slide toward its end with every tile still fitting.
    struct Stretch {
        double y = 0.0;
        std::vector<double> xs;   // packed from the start
        std::vector<double> back; // packed from the end (when both are runs of the same length)
        double slack = 0.0;       // back - xs
    };

    bool FitsAt(double c, double s, double angle, double x, double y)
    {
        const Vec centre = Rotated({x, y}, c, s);
        return Fits(Placed(lat_.Base, centre, angle), centre);
    }

    // Tiles packed along [from, to] (centre positions along the row), each as soon as it fits,
    // from the start or (backward) from the end.
    std::vector<double> Greedy(double c, double s, double angle, double y, double from, double to, bool backward)
    {
        std::vector<double> xs;
        const double nudge = lat_.RowStep / 24;
        if (!backward) {
            for (double x = from; x <= to && !poll_->Stopped();) {
                if (FitsAt(c, s, angle, x, y)) {
                    xs.push_back(x);
                    x += lat_.RowStep;
                } else {
                    x += nudge;
                }
            }
        } else {
            for (double x = to; x >= from && !poll_->Stopped();) {
                if (FitsAt(c, s, angle, x, y)) {
                    xs.insert(xs.begin(), x);
                    x -= lat_.RowStep;
                } else {
                    x -= nudge;
                }
            }
        }
        return xs;
    }

    bool Rigid(const std::vector<double>& xs) const
    {
        for (size_t i = 1; i < xs.size(); ++i)
            if (std::fabs(xs[i] - xs[i - 1] - lat_.RowStep) > 1e-9)
                return false;
        return true;
    }

    // A row of the one-tile motif whose tiles may sit anywhere along it: in every stretch of the
    // row inside the outline, tiles from its start, each as soon as it fits. With `stretches` the
    // stretches are kept (with their slack) for AlignAndLay instead of being counted only.
    int LayFreeRow(double c, double s, double angle, double across, std::vector<Stretch>* stretches)
    {
        const MotifTile& m = lat_.Motif.front();
        const Poly local = Placed(lat_.Base, {}, m.angle);
        const double y = across + m.offset.y;
        const std::vector<double> xs = Crossings(c, s, y);
        int count = 0;
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const double from = xs[i] - local.lo.x + m_, to = xs[i + 1] - local.hi.x - m_;
            Stretch st;
            st.y = y;
            st.xs = Greedy(c, s, angle + m.angle, y, from, to, false);
            count += int(st.xs.size());
            if (stretches && !st.xs.empty()) {
                std::vector<double> back = Greedy(c, s, angle + m.angle, y, from, to, true);
                if (back.size() == st.xs.size() && Rigid(st.xs) && Rigid(back) && back.front() > st.xs.front()) {
                    st.slack = back.front() - st.xs.front();
                    st.back = std::move(back);
                }
                stretches->push_back(std::move(st));
            }
            if (poll_->Stopped())
                return count;
        }
        return count;
    }

    // Lays the stretches of free rows with their runs slid so that as many tiles as possible line
    // up in columns: the column phase is the one most runs can reach within their slack, chosen
    // among the runs' own ends, so rows end flush against a straight side where there is one.
    // Only the look changes; every tile is tested again where it finally goes.
    void AlignAndLay(double angle, const std::vector<Stretch>& stretches, PlacedIndex& out)
    {
        const double c = std::cos(angle), s = std::sin(angle);
        const double tileAngle = angle + lat_.Motif.front().angle;
        const double step = lat_.RowStep;
        auto reach = [&](const Stretch& st, double phase) -> std::optional<double> {
            double d = std::fmod(phase - st.xs.front(), step);
            if (d < 0)
                d += step;
            if (d > step - 1e-9)
                d = 0.0;
            return d <= st.slack + 1e-12 ? std::optional<double>(d) : std::nullopt;
        };
        std::vector<double> phases;
        for (const Stretch& st : stretches)
            if (st.slack > 0.0) {
                phases.push_back(st.xs.front());
                phases.push_back(st.xs.front() + st.slack);
            }
        double bestPhase = 0.0;
        size_t bestVotes = 0;
        for (double phase : phases) {
            size_t votes = 0;
            for (const Stretch& st : stretches)
                if (reach(st, phase))
                    votes += st.xs.size();
            if (votes > bestVotes) {
                bestVotes = votes;
                bestPhase = phase;
            }
        }
        for (const Stretch& st : stretches) {
            std::vector<double> xs = st.xs;
            if (bestVotes > 0 && !st.back.empty())
                if (const auto d = reach(st, bestPhase); d && *d > 1e-9) {
                    std::vector<double> moved = xs;
                    bool ok = true;
                    for (size_t i = 0; i < moved.size(); ++i) {
                        // Never past the packing from the end, which was tested there.
                        moved[i] = std::min(moved[i] + *d, st.back[i]);
                        ok = ok && FitsAt(c, s, tileAngle, moved[i], st.y);
                    }
                    if (ok)
                        xs = std::move(moved);
                }
            for (double x : xs) {
                const Vec centre = Rotated({x, st.y}, c, s);
                out.Add({Placed(lat_.Base, centre, tileAngle), centre, tileAngle});
            }
        }
    }

    // Every slot of the lattice turned by `angle` at `phase` whose tile could reach into the
    // outline's box. Free rows (which each shift on their own) take the phase's shift.
    std::vector<TileFrame> Slots(double angle, const Phase& phase) const
    {
        std::vector<TileFrame> frames;
        const double c = std::cos(angle), s = std::sin(angle);
        Vec lo, hi;
        FrameBox(angle, lo, hi);
        double bandLo, bandHi;
        MotifBand(bandLo, bandHi);
        const double pitch = lat_.RowPitch, step = lat_.RowStep;
        const double startRow = phase.Across - std::ceil((phase.Across - (lo.y - bandHi)) / pitch) * pitch;
        int r = 0;
        for (double across = startRow; across + bandLo <= hi.y; across += pitch, ++r) {
            const double shift = lat_.RowsFree ? phase.Along : phase.Along + r * lat_.RowShift;
            for (const MotifTile& m : lat_.Motif) {
                const double y = across + m.offset.y;
                const double base = shift + m.offset.x;
                const double k0 = std::floor((lo.x - lat_.Radius - base) / step);
                for (double k = k0; base + k * step <= hi.x + lat_.Radius; k += 1.0)
                    frames.push_back({Rotated({base + k * step, y}, c, s), angle + m.angle});
            }
        }
        return frames;
    }

    // A row of motif slots at `shift` along it.
    int LaySlotRow(double c, double s, double angle, double across, double shift, double lo, double hi,
                   PlacedIndex* out)
    {
        int count = 0;
        const double step = lat_.RowStep;
        for (const MotifTile& m : lat_.Motif) {
            const double y = across + m.offset.y;
            const std::vector<double> xs = Crossings(c, s, y);
            if (xs.empty())
                continue;
            const double base = shift + m.offset.x;
            const double k0 = std::floor((lo - lat_.Radius - base) / step);
            for (double k = k0; base + k * step <= hi + lat_.Radius; k += 1.0) {
                const double x = base + k * step;
                bool inside = false;
                for (size_t i = 0; i + 1 < xs.size() && !inside; i += 2)
                    inside = x > xs[i] && x < xs[i + 1];
                if (!inside)
                    continue;
                const Vec centre = Rotated({x, y}, c, s);
                const Poly p = Placed(lat_.Base, centre, angle + m.angle);
                if (Fits(p, centre)) {
                    ++count;
                    if (out)
                        out->Add({p, centre, angle + m.angle});
                }
                if (poll_->Stopped())
                    return count;
            }
        }
        return count;
    }

    bool TryAdd(PlacedIndex& placed, Vec centre, double angle)
    {
        const Poly p = Placed(lat_.Base, centre, angle);
        if (!placed.ApartFromAll(p, centre, g_) || !Fits(p, centre))
            return false;
        placed.Add({p, centre, angle});
        return true;
    }

    // Walks the outline in steps of a quarter of the tile's smaller side; at each station tries
    // the tile with each of its edges laid against the outline, half a spacing from it.
    void FillAlongOutline(PlacedIndex& placed)
    {
        const auto& segs = outline_.Segments();
        std::vector<double> at(segs.size() + 1, 0.0);
        double area2 = 0.0;
        for (size_t i = 0; i < segs.size(); ++i) {
            at[i + 1] = at[i] + Length(segs[i].b - segs[i].a);
            area2 += Cross(segs[i].a, segs[i].b);
        }
        const double total = at.back();
        if (!(total > 0.0))
            return;
        const double inward = area2 >= 0.0 ? 1.0 : -1.0; // interior on the left of the walk when positive
        auto pointAt = [&](double d) {
            d = std::fmod(std::fmod(d, total) + total, total);
            const size_t i = size_t(std::upper_bound(at.begin(), at.end(), d) - at.begin()) - 1;
            const size_t k = std::min(i, segs.size() - 1);
            const double len = at[k + 1] - at[k];
            const double t = len > 0.0 ? (d - at[k]) / len : 0.0;
            return segs[k].a + t * (segs[k].b - segs[k].a);
        };
        const double stepLen = std::max(lat_.MinSide / 4, 0.25);
        const double reach = lat_.MinSide / 2;
        const Poly& base = lat_.Base;
        for (double d = 0.0; d < total; d += stepLen) {
            if (poll_->Stopped())
                return;
            const Vec p = pointAt(d);
            const Vec chord = pointAt(d + reach) - pointAt(d - reach);
            const double len = Length(chord);
            if (!(len > 1e-9))
                continue;
            const Vec t = (1.0 / len) * chord;
            const Vec n = inward * Vec{-t.y, t.x};
            if (placed.Covered(p + (m_ + 0.5) * n))
                continue;
            for (int e = 0; e < base.n; ++e) {
                const double angle = std::atan2(-n.y, -n.x) - std::atan2(base.nrm[e].y, base.nrm[e].x);
                const double depth = Dot(base.nrm[e], base.v[e]); // edge's distance from the tile origin
                if (TryAdd(placed, p + (depth + m_ + 0.05) * n, angle))
                    break;
            }
        }
    }

    // Tries a tile at every point of a fine grid (seeded offset) not yet covered: at the lattice's
    // angles, then at a seeded random angle.
    void FillGaps(PlacedIndex& placed, double latticeAngle)
    {
        const double stepLen = std::max(lat_.MinSide / 4, 0.25);
        const Vec lo = outline_.Lo(), hi = outline_.Hi();
        const Vec start = lo + Vec{rng_.Uniform() * stepLen, rng_.Uniform() * stepLen};
        std::vector<double> angles;
        for (const MotifTile& m : lat_.Motif)
            angles.push_back(latticeAngle + m.angle);
        for (double y = start.y; y <= hi.y; y += stepLen) {
            for (double x = start.x; x <= hi.x; x += stepLen) {
                if (poll_->Stopped())
                    return;
                const Vec q{x, y};
                if (placed.Covered(q) || !outline_.Inside(q))
                    continue;
                bool done = false;
                for (double a : angles)
                    if ((done = TryAdd(placed, q, a)))
                        break;
                if (!done)
                    TryAdd(placed, q, rng_.Uniform(-kPi, kPi));
            }
        }
    }

    const AutoFiller::Lattice& lat_;
    double g_;
    double m_;
    double minCut_;
    OutlineIndex outline_;
    Random rng_;
    const AutoFillProgress& progress_;
    FillPoll* poll_ = nullptr;
    std::vector<TileFrame>* frames_ = nullptr;
    const Polygons* room_ = nullptr;
};


} // namespace

std::optional<std::vector<PlacedTile>> PackGrid(const AutoFiller::Lattice& lat, const AutoFillParams& params,
                                                const TcrackRegion& shape, const std::vector<TcrackRegion>& holes, int k,
                                                const AutoFillProgress& progress, std::vector<TileFrame>* frames,
                                                const Polygons* room)
{
    GridPacker packer(lat, params, shape, holes, k, progress);
    packer.KeepSlots(frames);
    packer.UseRoom(room);
    return packer.Run();
}

} // namespace tess::fill
