#include "tiles/fill_lattice.h"

#include "base/error.h"
#include "tiles/filler_shapes.h"

#include <algorithm>
#include <optional>

namespace tess::fill {

namespace {

// (-inf, L] or [U, inf), or every t.
struct ShiftRange {
    double L = -kInf;
    double U = kInf;
    bool all = false;
    bool Holds(double t) const { return all || t <= L || t >= U; }
};

ShiftRange PairShiftRange(const Poly& p, const Poly& q, Vec o, Vec dir, double g)
{
    ShiftRange r;
    auto axis = [&](double c, double k) {
        if (k > 1e-12)
            r.U = std::min(r.U, (g - c) / k);
        else if (k < -1e-12)
            r.L = std::max(r.L, (g - c) / k);
        else if (c >= g)
            r.all = true;
    };
    for (int i = 0; i < p.n; ++i) {
        const Vec n = p.nrm[i];
        double m = kInf;
        for (int k = 0; k < q.n; ++k)
            m = std::min(m, Dot(n, q.v[k] + o));
        axis(m - Dot(n, p.v[i]), Dot(n, dir));
    }
    for (int j = 0; j < q.n; ++j) {
        const Vec n = q.nrm[j];
        double m = kInf;
        for (int k = 0; k < p.n; ++k)
            m = std::min(m, Dot(n, p.v[k]));
        axis(m - Dot(n, q.v[j] + o), -Dot(n, dir));
    }
    return r;
}

// A copy of the motif moved by Offset + Times t dir.
struct Copy {
    Vec Offset;
    double Times = 1.0;
};

// The smallest t >= t0 at which every polygon of `a` is at least g from every polygon of `b` in
// every copy; infinity if there is none.
double MinShift(const std::vector<Poly>& a, const std::vector<Poly>& b, const std::vector<Copy>& copies, Vec dir,
                double g, double t0)
{
    std::vector<ShiftRange> ranges;
    std::vector<double> candidates{t0};
    for (const Poly& p : a)
        for (const Poly& q : b)
            for (const Copy& c : copies) {
                // Moving by Times t along dir is moving by t along Times dir.
                const ShiftRange r = PairShiftRange(p, q, c.Offset, c.Times * dir, g);
                if (r.all)
                    continue;
                ranges.push_back(r);
                if (r.U >= t0 && r.U < kInf)
                    candidates.push_back(r.U);
            }
    std::sort(candidates.begin(), candidates.end());
    for (double t : candidates) {
        if (t < t0)
            continue;
        bool ok = true;
        for (const ShiftRange& r : ranges)
            if (!r.Holds(t)) {
                ok = false;
                break;
            }
        if (ok)
            return t;
    }
    return kInf;
}

std::vector<Poly> MotifPolys(const Poly& base, const std::vector<MotifTile>& motif, Vec shift = {})
{
    std::vector<Poly> polys;
    for (const MotifTile& m : motif)
        polys.push_back(Placed(base, m.offset + shift, m.angle));
    return polys;
}



// Lattice of `motif` (tile frame) with rows along direction e: row step, the best row pitch and
// shift. Returns nullopt when no lattice exists for it.
std::optional<AutoFiller::Lattice> LatticeFor(const Poly& base, std::vector<MotifTile> motif, double e, double g)
{
    // Turn the motif so the rows run along x.
    const double c = std::cos(-e), s = std::sin(-e);
    for (MotifTile& m : motif) {
        m.offset = Rotated(m.offset, c, s);
        m.angle -= e;
    }
    const std::vector<Poly> polys = MotifPolys(base, motif);
    const double t0 = 1e-6;
    // The whole row: neighbours one, two and three steps away.
    const double step = MinShift(polys, polys, {{{}, 1.0}, {{}, 2.0}, {{}, 3.0}}, {1, 0}, g, t0);
    if (!std::isfinite(step))
        return std::nullopt;

    double bandLo = kInf, bandHi = -kInf;
    for (const Poly& p : polys) {
        bandLo = std::min(bandLo, p.lo.y);
        bandHi = std::max(bandHi, p.hi.y);
    }
    const double bandPitch = bandHi - bandLo + g;

    constexpr int kShiftSamples = 24;
    double bestPitch = kInf, bestShift = 0.0;
    for (int i = 0; i < kShiftSamples; ++i) {
        const double shift = step * i / kShiftSamples;
        // The rows one, two and three pitches away, each with its tiles a few steps either side.
        std::vector<Copy> copies;
        for (int row = 1; row <= 3; ++row)
            for (int k = -4; k <= 4; ++k)
                copies.push_back({{row * shift + k * step, 0.0}, double(row)});
        const double pitch = MinShift(polys, polys, copies, {0, 1}, g, t0);
        if (pitch < bestPitch - 1e-9) {
            bestPitch = pitch;
            bestShift = shift;
        }
    }
    // Rows and steps further away than the copies checked above must be apart by their extent.
    double spanLo = kInf, spanHi = -kInf;
    for (const Poly& p : polys) {
        spanLo = std::min(spanLo, p.lo.x);
        spanHi = std::max(spanHi, p.hi.x);
    }
    if (!std::isfinite(bestPitch) || bandHi - bandLo + g > 4 * bestPitch || spanHi - spanLo + g > 4 * step)
        return std::nullopt;
    AutoFiller::Lattice lat;
    lat.Base = base;
    lat.TileArea = PolyArea(base);
    lat.Motif = motif;
    lat.RowStep = step;
    lat.RowsFree = bestPitch >= bandPitch - 1e-9;
    lat.RowPitch = lat.RowsFree ? bandPitch : bestPitch;
    lat.RowShift = lat.RowsFree ? 0.0 : bestShift;
    lat.Density = lat.TileArea * double(motif.size()) / (step * lat.RowPitch);
    return lat;
}

} // namespace

std::vector<double> EdgeDirections(const Poly& base)
{
    std::vector<double> dirs;
    for (int i = 0; i < base.n; ++i) {
        const Vec e = base.v[(i + 1) % base.n] - base.v[i];
        double a = std::atan2(e.y, e.x);
        a = std::fmod(a + 2 * kPi, kPi);
        bool known = false;
        for (double d : dirs) {
            const double diff = std::fabs(d - a);
            known = known || diff < 1e-9 || std::fabs(diff - kPi) < 1e-9;
        }
        if (!known)
            dirs.push_back(a);
    }
    return dirs;
}

AutoFiller::Lattice FindLattice(const AutoFillParams& params)
{
    const Poly base = BasePoly(TileShape(params.Shape, params.Width, params.Height));
    const double g = double(params.Spacing) + 1e-6; // lattice neighbours end up a hair above the spacing

    // Candidate motifs: the tile alone; and (for shapes without a half-turn symmetry) the tile with
    // a half-turned twin beside it, in many directions, as triangles pair into parallelograms.
    std::vector<std::vector<MotifTile>> motifs{{MotifTile{}}};
    const bool symmetric = params.Shape < 2 || params.Shape >= kFillerShapeCount;
    if (!symmetric) {
        const std::vector<Poly> one{base};
        const std::vector<Poly> twin{Placed(base, {}, kPi)};
        std::vector<Vec> dirs;
        constexpr int kPairDirections = 36;
        for (int i = 0; i < kPairDirections; ++i) {
            const double a = 2 * kPi * i / kPairDirections;
            dirs.push_back({std::cos(a), std::sin(a)});
        }
        for (int i = 0; i < base.n; ++i) {
            dirs.push_back(base.nrm[i]);
            dirs.push_back(-1.0 * base.nrm[i]);
        }
        for (Vec d : dirs) {
            const double t = MinShift(one, twin, {{{}, 1.0}}, d, g, 1e-6);
            if (std::isfinite(t))
                motifs.push_back({MotifTile{}, MotifTile{t * d, kPi}});
        }
    }
    const std::vector<double> dirs = EdgeDirections(base);
    std::optional<AutoFiller::Lattice> best;
    for (const auto& motif : motifs)
        for (double e : dirs) {
            auto lat = LatticeFor(base, motif, e, g);
            if (lat && (!best || lat->Density > best->Density + 1e-12))
                best = std::move(lat);
        }
    if (!best)
        throw Error(QStringLiteral("no tile lattice found for shape %1").arg(params.Shape));

    for (const MotifTile& m : best->Motif) {
        Poly p = Placed(base, {}, m.angle);
        for (double d : EdgeDirections(p)) {
            bool known = false;
            for (double k : best->EdgeDirs)
                known = known || std::fabs(k - d) < 1e-9;
            if (!known)
                best->EdgeDirs.push_back(d);
        }
    }
    for (int i = 0; i < base.n; ++i)
        best->Radius = std::max(best->Radius, Length(base.v[i]));
    best->MinSide = kInf;
    for (int i = 0; i < base.n; ++i) {
        double lo = kInf, hi = -kInf;
        for (int k = 0; k < base.n; ++k) {
            lo = std::min(lo, Dot(base.nrm[i], base.v[k]));
            hi = std::max(hi, Dot(base.nrm[i], base.v[k]));
        }
        best->MinSide = std::min(best->MinSide, hi - lo);
    }
    return std::move(*best);
}

} // namespace tess::fill
