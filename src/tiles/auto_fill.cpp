#include "tiles/auto_fill.h"

#include "base/error.h"
#include "base/random.h"
#include "crack/regions.h"
#include "tiles/filler_overlap.h"
#include "tiles/filler_world.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace tess {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kCellUnitsPerWorld = 100.0; // 1 / kWorldPerCellUnit

// ---- small geometry in double precision, cell-plan units ----

struct Vec {
    double x = 0.0;
    double y = 0.0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }
Vec Rotated(Vec v, double c, double s) { return {c * v.x - s * v.y, s * v.x + c * v.y}; }

double PointSegmentDistance(Vec p, Vec a, Vec b)
{
    const Vec ab = b - a;
    const double len2 = Dot(ab, ab);
    double t = len2 > 0.0 ? Dot(p - a, ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(p - (a + t * ab));
}

double SegmentSegmentDistance(Vec a, Vec b, Vec c, Vec d)
{
    const double o1 = Cross(b - a, c - a), o2 = Cross(b - a, d - a);
    const double o3 = Cross(d - c, a - c), o4 = Cross(d - c, b - c);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        return 0.0; // a proper crossing; touching cases give a zero end-point distance below
    return std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d), PointSegmentDistance(c, a, b),
                     PointSegmentDistance(d, a, b)});
}

// A convex polygon with its outward edge normals and its box.
struct Poly {
    int n = 0;
    std::array<Vec, b2_maxPolygonVertices> v{};
    std::array<Vec, b2_maxPolygonVertices> nrm{}; // outward unit normal of the edge v[i] -> v[i+1]
    Vec lo, hi;
};

void UpdateBox(Poly& p)
{
    p.lo = {kInf, kInf};
    p.hi = {-kInf, -kInf};
    for (int i = 0; i < p.n; ++i) {
        p.lo = {std::min(p.lo.x, p.v[i].x), std::min(p.lo.y, p.v[i].y)};
        p.hi = {std::max(p.hi.x, p.v[i].x), std::max(p.hi.y, p.v[i].y)};
    }
}

// The tile's polygon at angle 0 about its body origin, in cell-plan units.
Poly BasePoly(const b2PolygonShape& shape)
{
    Poly p;
    p.n = shape.m_count;
    for (int i = 0; i < p.n; ++i)
        p.v[i] = {double(shape.m_vertices[i].x) * kCellUnitsPerWorld, double(shape.m_vertices[i].y) * kCellUnitsPerWorld};
    double area2 = 0.0;
    for (int i = 0; i < p.n; ++i)
        area2 += Cross(p.v[i], p.v[(i + 1) % p.n]);
    const double sign = area2 >= 0.0 ? 1.0 : -1.0;
    for (int i = 0; i < p.n; ++i) {
        const Vec e = p.v[(i + 1) % p.n] - p.v[i];
        const double len = Length(e);
        p.nrm[i] = {sign * e.y / len, -sign * e.x / len};
    }
    UpdateBox(p);
    return p;
}

double PolyArea(const Poly& p)
{
    double area2 = 0.0;
    for (int i = 0; i < p.n; ++i)
        area2 += Cross(p.v[i], p.v[(i + 1) % p.n]);
    return std::fabs(area2) / 2.0;
}

Poly Placed(const Poly& base, Vec centre, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    Poly p;
    p.n = base.n;
    for (int i = 0; i < p.n; ++i) {
        p.v[i] = Rotated(base.v[i], c, s) + centre;
        p.nrm[i] = Rotated(base.nrm[i], c, s);
    }
    UpdateBox(p);
    return p;
}

bool InsideConvex(const Poly& p, Vec q)
{
    for (int i = 0; i < p.n; ++i)
        if (Dot(p.nrm[i], q - p.v[i]) > 0.0)
            return false;
    return true;
}

// The largest gap along an edge normal of either polygon (negative when they overlap). Never more
// than the true distance between them, so "at least g" is a safe test.
double Separation(const Poly& a, const Poly& b)
{
    double best = -kInf;
    for (int i = 0; i < a.n; ++i) {
        double m = kInf;
        for (int k = 0; k < b.n; ++k)
            m = std::min(m, Dot(a.nrm[i], b.v[k]));
        best = std::max(best, m - Dot(a.nrm[i], a.v[i]));
    }
    for (int j = 0; j < b.n; ++j) {
        double m = kInf;
        for (int k = 0; k < a.n; ++k)
            m = std::min(m, Dot(b.nrm[j], a.v[k]));
        best = std::max(best, m - Dot(b.nrm[j], b.v[j]));
    }
    return best;
}

bool Apart(const Poly& a, const Poly& b, double g)
{
    if (a.hi.x + g <= b.lo.x || b.hi.x + g <= a.lo.x || a.hi.y + g <= b.lo.y || b.hi.y + g <= a.lo.y)
        return true;
    return Separation(a, b) >= g;
}

// ---- lattice search ----

// A tile of the repeating motif: offset and angle in the lattice frame (rows run along x).
struct MotifTile {
    Vec offset;
    double angle = 0.0;
};

// For the pair (p, q moved by o + t dir): the t for which their separation is at least g is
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

// Distinct edge directions of the tile, modulo pi.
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

} // namespace

// The densest lattice found for the tile: the motif's tiles repeat at RowStep along x; row r lies
// at y = r RowPitch, shifted along x by r RowShift (any shift when RowsFree).
struct AutoFiller::Lattice {
    Poly Base;                    // the tile at angle 0, cell-plan units
    double TileArea = 0.0;
    std::vector<MotifTile> Motif; // lattice frame
    double RowStep = 0.0;
    double RowPitch = 0.0;
    double RowShift = 0.0;
    bool RowsFree = false;        // rows are apart by their bands: each may shift on its own
    double Density = 0.0;
    std::vector<double> EdgeDirs; // edge directions of the motif's tiles, lattice frame, mod pi
    double Radius = 0.0;          // largest distance of a vertex from the tile origin
    double MinSide = 0.0;         // smallest extent of the tile across an edge normal
};

namespace {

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

void CheckAutoFillParams(const AutoFillParams& p)
{
    if (p.Shape < 0 || p.Shape >= kFillerShapeCount)
        throw Error(QStringLiteral("tile shape %1 does not exist: shapes are 0..%2").arg(p.Shape).arg(kFillerShapeCount - 1));
    for (float size : {p.Width, p.Height})
        if (!(size >= kMinTileSize && size <= kMaxTileSize))
            throw Error(QStringLiteral("tile size %1 x %2 is outside %3..%4")
                            .arg(double(p.Width))
                            .arg(double(p.Height))
                            .arg(double(kMinTileSize))
                            .arg(double(kMaxTileSize)));
    if (!(p.Spacing >= kMinAutoFillSpacing && p.Spacing <= kMaxAutoFillSpacing))
        throw Error(QStringLiteral("spacing %1 is outside %2..%3 (closer tiles count as overlapping)")
                        .arg(double(p.Spacing))
                        .arg(double(kMinAutoFillSpacing))
                        .arg(double(kMaxAutoFillSpacing)));
    if (!(p.FillerScale > 0.0f && std::isfinite(p.FillerScale)) || !(p.CellPlanScale > 0.0f && std::isfinite(p.CellPlanScale)))
        throw Error(QStringLiteral("filler scale %1 and cell-plan scale %2 must be positive")
                        .arg(double(p.FillerScale))
                        .arg(double(p.CellPlanScale)));
}

AutoFiller::AutoFiller(const AutoFillParams& params) : params_(params)
{
    CheckAutoFillParams(params);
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
    std::optional<Lattice> best;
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
    lattice_ = std::make_unique<Lattice>(std::move(*best));
}

AutoFiller::~AutoFiller() = default;

double AutoFiller::TileArea() const { return lattice_->TileArea; }
double AutoFiller::LatticeDensity() const { return lattice_->Density; }

namespace {

// The region's outline in cell-plan units relative to FillerOrigin, with a grid of its segments
// for the point and distance tests.
class OutlineIndex {
public:
    // `holes` are the outlines of regions lying inside this one: their segments count as outline
    // too, so the crossing test leaves them out and tiles keep the spacing from them.
    OutlineIndex(const TcrackRegion& shape, const std::vector<TcrackRegion>& holes, double cellHint)
    {
        AddLoop(shape);
        const size_t outerSegments = segs_.size();
        for (const TcrackRegion& hole : holes)
            AddLoop(hole);
        lo_ = {kInf, kInf};
        hi_ = {-kInf, -kInf};
        for (const Seg& s : segs_)
            for (Vec p : {s.a, s.b}) {
                lo_ = {std::min(lo_.x, p.x), std::min(lo_.y, p.y)};
                hi_ = {std::max(hi_.x, p.x), std::max(hi_.y, p.y)};
            }
        if (outerSegments < 3 || !std::isfinite(lo_.x) || !std::isfinite(hi_.x) || !std::isfinite(lo_.y) ||
            !std::isfinite(hi_.y)) {
            segs_.clear();
            return;
        }
        // About 64 cells a side at most, none much smaller than a tile.
        const double span = std::max(hi_.x - lo_.x, hi_.y - lo_.y);
        cell_ = std::max({cellHint, span / 64.0, 1e-3});
        nx_ = std::max(1, int(std::ceil((hi_.x - lo_.x) / cell_)) + 1);
        ny_ = std::max(1, int(std::ceil((hi_.y - lo_.y) / cell_)) + 1);

        auto cells = std::vector<std::vector<int>>(size_t(nx_) * size_t(ny_));
        auto rows = std::vector<std::vector<int>>(size_t(ny_));
        for (int i = 0; i < int(segs_.size()); ++i) {
            const Seg& s = segs_[size_t(i)];
            const int x0 = CellX(std::min(s.a.x, s.b.x)), x1 = CellX(std::max(s.a.x, s.b.x));
            const int y0 = CellY(std::min(s.a.y, s.b.y)), y1 = CellY(std::max(s.a.y, s.b.y));
            for (int y = y0; y <= y1; ++y) {
                rows[size_t(y)].push_back(i);
                for (int x = x0; x <= x1; ++x)
                    cells[size_t(y) * size_t(nx_) + size_t(x)].push_back(i);
            }
        }
        Flatten(cells, cellStart_, cellItems_);
        Flatten(rows, rowStart_, rowItems_);
    }

    bool Empty() const { return segs_.empty(); }
    Vec Lo() const { return lo_; }
    Vec Hi() const { return hi_; }

    // Crossing-number test (the rule of PointInRegion), over the segments of q's grid row.
    bool Inside(Vec q) const
    {
        if (segs_.empty() || !(q.y >= lo_.y && q.y <= hi_.y && q.x >= lo_.x && q.x <= hi_.x))
            return false;
        const int r = CellY(q.y);
        bool inside = false;
        for (int k = rowStart_[size_t(r)]; k < rowStart_[size_t(r) + 1]; ++k) {
            const Seg& s = segs_[size_t(rowItems_[size_t(k)])];
            if ((s.a.y > q.y) != (s.b.y > q.y) && q.x < (s.b.x - s.a.x) * (q.y - s.a.y) / (s.b.y - s.a.y) + s.a.x)
                inside = !inside;
        }
        return inside;
    }

    // True when some outline segment comes closer than m to the polygon (or meets it).
    bool Near(const Poly& p, double m) const
    {
        const int x0 = CellX(p.lo.x - m), x1 = CellX(p.hi.x + m);
        const int y0 = CellY(p.lo.y - m), y1 = CellY(p.hi.y + m);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t c = size_t(y) * size_t(nx_) + size_t(x);
                for (int k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
                    const Seg& s = segs_[size_t(cellItems_[size_t(k)])];
                    if (std::max(s.a.x, s.b.x) < p.lo.x - m || std::min(s.a.x, s.b.x) > p.hi.x + m ||
                        std::max(s.a.y, s.b.y) < p.lo.y - m || std::min(s.a.y, s.b.y) > p.hi.y + m)
                        continue;
                    if (InsideConvex(p, s.a) || InsideConvex(p, s.b))
                        return true;
                    for (int i = 0; i < p.n; ++i)
                        if (SegmentSegmentDistance(s.a, s.b, p.v[i], p.v[(i + 1) % p.n]) < m)
                            return true;
                }
            }
        return false;
    }

    void AddLoop(const TcrackRegion& loop)
    {
        const int ct = std::min<int>(loop.ct, int(loop.pn.size()));
        for (int i = 0; i < ct; ++i) {
            const TPointF a = loop.pn[size_t(i)];
            const TPointF b = loop.pn[size_t((i + 1) % ct)];
            if (a.x == b.x && a.y == b.y)
                continue;
            segs_.push_back({{a.x, a.y}, {b.x, b.y}});
        }
    }

    struct Seg {
        Vec a, b;
    };
    const std::vector<Seg>& Segments() const { return segs_; }

private:
    int CellX(double x) const { return std::clamp(int(std::floor((x - lo_.x) / cell_)), 0, nx_ - 1); }
    int CellY(double y) const { return std::clamp(int(std::floor((y - lo_.y) / cell_)), 0, ny_ - 1); }

    static void Flatten(const std::vector<std::vector<int>>& lists, std::vector<int>& start, std::vector<int>& items)
    {
        start.assign(lists.size() + 1, 0);
        for (size_t i = 0; i < lists.size(); ++i)
            start[i + 1] = start[i] + int(lists[i].size());
        items.clear();
        items.reserve(size_t(start.back()));
        for (const auto& l : lists)
            items.insert(items.end(), l.begin(), l.end());
    }

    std::vector<Seg> segs_;
    Vec lo_, hi_;
    double cell_ = 1.0;
    int nx_ = 1, ny_ = 1;
    std::vector<int> cellStart_, cellItems_, rowStart_, rowItems_;
};

struct PlacedTile {
    Poly poly;
    Vec centre;
    double angle = 0.0;
};

// The kept tiles, found by a grid of their centres: tiles whose centres lie more than 2 radius +
// spacing apart are apart, so the 3 x 3 cells around a centre hold every tile that could be near.
class PlacedIndex {
public:
    PlacedIndex(Vec lo, Vec hi, double cell) : lo_(lo), cell_(cell)
    {
        nx_ = std::max(1, int(std::ceil((hi.x - lo.x) / cell_)) + 1);
        ny_ = std::max(1, int(std::ceil((hi.y - lo.y) / cell_)) + 1);
        // A region far larger than its tiles would make a huge grid; the cell then grows instead.
        while (double(nx_) * double(ny_) > 1.0e6) {
            cell_ *= 2;
            nx_ = std::max(1, int(std::ceil((hi.x - lo.x) / cell_)) + 1);
            ny_ = std::max(1, int(std::ceil((hi.y - lo.y) / cell_)) + 1);
        }
        cells_.resize(size_t(nx_) * size_t(ny_));
    }

    bool ApartFromAll(const Poly& p, Vec centre, double g) const
    {
        const int cx = CellX(centre.x), cy = CellY(centre.y);
        for (int y = std::max(0, cy - 1); y <= std::min(ny_ - 1, cy + 1); ++y)
            for (int x = std::max(0, cx - 1); x <= std::min(nx_ - 1, cx + 1); ++x)
                for (int i : cells_[size_t(y) * size_t(nx_) + size_t(x)])
                    if (!Apart(p, tiles_[size_t(i)].poly, g))
                        return false;
        return true;
    }

    // True when q lies in a kept tile.
    bool Covered(Vec q) const
    {
        const int cx = CellX(q.x), cy = CellY(q.y);
        for (int y = std::max(0, cy - 1); y <= std::min(ny_ - 1, cy + 1); ++y)
            for (int x = std::max(0, cx - 1); x <= std::min(nx_ - 1, cx + 1); ++x)
                for (int i : cells_[size_t(y) * size_t(nx_) + size_t(x)])
                    if (InsideConvex(tiles_[size_t(i)].poly, q))
                        return true;
        return false;
    }

    void Add(const PlacedTile& t)
    {
        cells_[size_t(CellY(t.centre.y)) * size_t(nx_) + size_t(CellX(t.centre.x))].push_back(int(tiles_.size()));
        tiles_.push_back(t);
    }

    const std::vector<PlacedTile>& Tiles() const { return tiles_; }

private:
    int CellX(double x) const { return std::clamp(int(std::floor((x - lo_.x) / cell_)), 0, nx_ - 1); }
    int CellY(double y) const { return std::clamp(int(std::floor((y - lo_.y) / cell_)), 0, ny_ - 1); }

    Vec lo_;
    double cell_;
    int nx_ = 1, ny_ = 1;
    std::vector<std::vector<int>> cells_;
    std::vector<PlacedTile> tiles_;
};

// Asks the progress callback now and then whether to go on.
class Poll {
public:
    Poll(const AutoFillProgress& progress, int total) : progress_(progress), total_(total) {}

    // Counts one unit of fine work; every so often the callback is asked.
    bool Tick()
    {
        if (stopped_)
            return false;
        if (++ticks_ % 2048 == 0)
            Ask();
        return !stopped_;
    }
    void Done(int done)
    {
        done_ = std::min(done, total_);
        Ask();
    }
    bool Stopped() const { return stopped_; }

private:
    void Ask()
    {
        if (progress_ && !stopped_ && !progress_(done_, total_))
            stopped_ = true;
    }

    const AutoFillProgress& progress_;
    int total_;
    int done_ = 0;
    long long ticks_ = 0;
    bool stopped_ = false;
};

// One region's packing run.
class RegionPacker {
public:
    RegionPacker(const AutoFiller::Lattice& lat, const AutoFillParams& params, const TcrackRegion& shape,
                 const std::vector<TcrackRegion>& holes, int k, const AutoFillProgress& progress)
        : lat_(lat), g_(double(params.Spacing)), m_(double(params.Spacing) / 2),
          outline_(shape, holes, std::max(lat.Radius, 1.0)),
          rng_(params.Seed ^ (std::uint64_t(std::uint32_t(k)) * 0xD1B54A32D192ED03ull)), progress_(progress)
    {
    }

    std::optional<std::vector<PlacedTile>> Run()
    {
        if (outline_.Empty())
            return std::vector<PlacedTile>{};
        const std::vector<double> angles = LatticeAngles();
        Poll poll(progress_, int(angles.size()) + 2);
        poll_ = &poll;

        // 1. The lattice placement keeping the most tiles.
        int bestCount = -1;
        double bestAngle = 0.0;
        Phase bestPhase;
        for (size_t i = 0; i < angles.size(); ++i) {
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

        // 2. Tiles laid against the outline where the lattice left room.
        FillAlongOutline(placed);
        poll.Done(int(angles.size()) + 1);
        // 3. Whatever room is left inside.
        FillGaps(placed, bestAngle);
        poll.Done(int(angles.size()) + 2);
        if (poll.Stopped())
            return std::nullopt;
        return placed.Tiles();
    }

private:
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
        if (!lat_.RowsFree) {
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
            if (lat_.Motif.size() == 1 && lat_.RowsFree) {
                count += LayFreeRow(c, s, angle, across, out ? &stretches : nullptr);
                continue;
            }
            // Tiles at fixed slots: rows shift together, or the best of a few shifts per free row.
            std::vector<double> shifts;
            if (lat_.RowsFree) {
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
    OutlineIndex outline_;
    Random rng_;
    const AutoFillProgress& progress_;
    Poll* poll_ = nullptr;
};

} // namespace

double OutlineArea(const TcrackRegion& region)
{
    const int ct = std::min<int>(region.ct, int(region.pn.size()));
    double area2 = 0.0;
    for (int i = 0; i < ct; ++i) {
        const TPointF a = region.pn[size_t(i)], b = region.pn[size_t((i + 1) % ct)];
        area2 += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    return std::fabs(area2) / 2.0;
}

RegionPacking AutoFiller::Pack(const TcrackRegion& region, int k, const AutoFillProgress& progress,
                                const std::vector<TcrackRegion>& holes) const
{
    // The filler's own view of the region: scaled to cell-plan units and moved to FillerOrigin,
    // exactly as SetupFillerRegion does it; the holes go the same way.
    const TcrackRegion scaled = ScaleRegion(region, params_.FillerScale);
    const TPointF offset{-scaled.bound.Left, -scaled.bound.Top};
    const TcrackRegion shape = OffsetRegion(scaled, offset);
    std::vector<TcrackRegion> holeShapes;
    for (const TcrackRegion& hole : holes)
        holeShapes.push_back(OffsetRegion(ScaleRegion(hole, params_.FillerScale), offset));
    RegionPacking packing;
    packing.Region = k;
    packing.RegionArea = OutlineArea(shape);
    RegionPacker packer(*lattice_, params_, shape, holeShapes, k, progress);
    const auto tiles = packer.Run();
    if (!tiles) {
        packing.Cancelled = true;
        return packing;
    }
    packing.Tiles.reserve(tiles->size());
    for (const PlacedTile& t : *tiles)
        packing.Tiles.push_back({float(t.centre.x / kCellUnitsPerWorld), float(t.centre.y / kCellUnitsPerWorld),
                                 float(std::remainder(t.angle, 2 * kPi))});
    return packing;
}

std::vector<TcrackRegion> NestedRegions(const CrackNetwork& net, int k)
{
    std::vector<TcrackRegion> nested;
    if (k < 0 || k >= net.RegionCount())
        return nested;
    const TcrackRegion& outer = net.CrackRegions[size_t(k)];
    for (int j = 0; j < net.RegionCount(); ++j) {
        const TcrackRegion& r = net.CrackRegions[size_t(j)];
        if (j == k || r.pn.empty() || r.bound.Left < outer.bound.Left || r.bound.Top < outer.bound.Top ||
            r.bound.Right > outer.bound.Right || r.bound.Bottom > outer.bound.Bottom)
            continue;
        // A neighbour shares outline with this region and lies outside it; a nested region lies
        // wholly inside.
        if (std::all_of(r.pn.begin(), r.pn.end(), [&](TPointF p) { return PointInRegion(p, outer); }))
            nested.push_back(r);
    }
    return nested;
}

// ---- into the filler and the cell plan ----

namespace {

// The corners of the tile's outline as BodyToCell will save them, in picture pixels, all in the
// region (the same arithmetic as the cell's Outline, then times CellPlanScale).
bool SavedOutlineInside(const TileFiller& filler, b2Body* body)
{
    const auto* polygon = static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape());
    const b2Transform& xf = body->GetTransform();
    const TPointF origin = filler.FillerOrigin();
    const float scale = filler.CellPlanScale();
    for (int i = 0; i < polygon->m_count; ++i) {
        const b2Vec2 w = b2Mul(xf, polygon->m_vertices[i]);
        const TPointF cell{float(double(w.x) * kPixelsPerUnit + origin.x), float(double(w.y) * kPixelsPerUnit + origin.y)};
        if (!PointInRegion({cell.x * scale, cell.y * scale}, filler.FillerRegion()))
            return false;
    }
    return true;
}

} // namespace

int PlacePackedTiles(TileFiller& filler, const RegionPacking& packing, const AutoFillParams& params)
{
    filler.DeleteAll();
    std::vector<b2Body*> bodies;
    bodies.reserve(packing.Tiles.size());
    for (const TilePlacement& t : packing.Tiles) {
        b2Body* body = filler.AddTile(t.X, t.Y, params.Width, params.Height, params.Shape, true);
        body->SetTransform({t.X, t.Y}, t.Angle);
        bodies.push_back(body);
    }
    // The packing keeps every gap at the spacing or more, so nothing should go here; the filler's
    // own rules are what the saved plan is judged by, so they have the last word.
    int dropped = 0;
    for (b2Body* body : bodies) {
        if (SavedOutlineInside(filler, body) && !BodyOverlapsAny(body))
            continue;
        filler.World()->DestroyBody(body);
        ++dropped;
    }
    return dropped;
}

std::vector<RegionPacking> PackRegions(const AutoFiller& filler, const CrackNetwork& net, const std::vector<int>& regions,
                                       const AutoFillProgress& progress, int threads)
{
    std::vector<int> list;
    if (regions.empty()) {
        for (int k = 0; k < net.RegionCount(); ++k)
            list.push_back(k);
    } else {
        for (int k : regions) {
            if (k < 0 || k >= net.RegionCount())
                throw Error(QStringLiteral("region %1 does not exist: there are %2 regions").arg(k).arg(net.RegionCount()));
            if (std::find(list.begin(), list.end(), k) == list.end())
                list.push_back(k);
        }
    }
    const int total = int(list.size());
    std::vector<RegionPacking> out(list.size());
    if (total == 0)
        return out;
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, total);

    std::atomic<bool> stop{false};
    if (threads == 1) {
        // On the calling thread alone: the callback is asked inside each region as well.
        for (int i = 0; i < total && !stop; ++i) {
            if (progress && !progress(i, total)) {
                stop = true;
                break;
            }
            const int k = list[size_t(i)];
            out[size_t(i)] = filler.Pack(
                net.CrackRegions[size_t(k)], k,
                [&](int, int) {
                    if (progress && !progress(i, total))
                        stop = true;
                    return !stop.load();
                },
                NestedRegions(net, k));
        }
    } else {
        std::mutex mutex;
        std::condition_variable wake;
        std::atomic<int> next{0};
        int finished = 0;
        std::vector<std::thread> workers;
        for (int w = 0; w < threads; ++w)
            workers.emplace_back([&] {
                for (;;) {
                    const int i = next.fetch_add(1);
                    if (i >= total || stop.load())
                        return;
                    const int k = list[size_t(i)];
                    out[size_t(i)] = filler.Pack(net.CrackRegions[size_t(k)], k, [&](int, int) { return !stop.load(); },
                                                 NestedRegions(net, k));
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        ++finished;
                    }
                    wake.notify_one();
                }
            });
        // The callback is asked from this thread only: when a region is done, and a few times a
        // second meanwhile, so that a large region can be cancelled too.
        for (;;) {
            int done = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                const int seen = finished;
                wake.wait_for(lock, std::chrono::milliseconds(50), [&] { return finished != seen; });
                done = finished;
            }
            if (done >= total)
                break;
            if (progress && !progress(done, total)) {
                stop = true;
                break;
            }
        }
        for (std::thread& t : workers)
            t.join();
    }
    if (!stop && progress && !progress(total, total))
        stop = true;
    if (stop) {
        for (RegionPacking& p : out) {
            p.Tiles.clear();
            p.Cancelled = true;
        }
    }
    return out;
}

AutoFillSummary CommitPackings(const CrackNetwork& net, const std::vector<RegionPacking>& packings, CellPlan& plan,
                               const AutoFillParams& params)
{
    CheckAutoFillParams(params);
    AutoFillSummary summary;
    for (const RegionPacking& p : packings) {
        if (p.Cancelled) {
            summary.Cancelled = true;
            return summary;
        }
        if (p.Region < 0 || p.Region >= net.RegionCount())
            throw Error(QStringLiteral("region %1 does not exist: there are %2 regions").arg(p.Region).arg(net.RegionCount()));
    }

    // Work on a copy: the plan changes only once every region has been saved.
    CellPlan work = plan;
    TagCellRegions(work, net, params.CellPlanScale);
    TileFiller filler(params.FillerScale, params.CellPlanScale);
    const double tileArea = PolyArea(BasePoly(TileShape(params.Shape, params.Width, params.Height)));
    double tileTotal = 0.0, regionTotal = 0.0;
    for (const RegionPacking& p : packings) {
        filler.ResetFillerWorld();
        filler.SetupFillerRegion(net.CrackRegions[size_t(p.Region)], p.Region);
        RegionFillResult r;
        r.Region = p.Region;
        r.Dropped = PlacePackedTiles(filler, p, params);
        // "Save Changes" into a plan of its own, then the region's cells replace the old ones at
        // the end of the plan, as SaveFillerChanges on the plan itself would leave them. (Deleting
        // one cell at a time from a full plan, region after region, moves megabytes per cell.)
        CellPlan saved;
        const FillerSaveResult s = filler.SaveFillerChanges(saved);
        if (s.NotSaved > 0)
            throw Error(QStringLiteral("region %1 alone needs more than %2 cells").arg(p.Region).arg(kMaxCells));
        std::erase_if(work.Cells, [&](const TCell& c) { return c.Region == p.Region; });
        if (work.CellCount() + saved.CellCount() > kMaxCells)
            throw Error(QStringLiteral("the cell plan cannot hold the tiles of region %1: it would need %2 cells, at most %3 fit")
                            .arg(p.Region)
                            .arg(work.CellCount() + saved.CellCount())
                            .arg(kMaxCells));
        work.Cells.insert(work.Cells.end(), saved.Cells.begin(), saved.Cells.end());
        r.Tiles = saved.CellCount();
        r.TileArea = tileArea * r.Tiles;
        r.RegionArea = p.RegionArea;
        r.Coverage = r.RegionArea > 0.0 ? r.TileArea / r.RegionArea : 0.0;
        tileTotal += r.TileArea;
        regionTotal += r.RegionArea;
        summary.TilesPlaced += r.Tiles;
        summary.RegionsFilled += r.Tiles > 0 ? 1 : 0;
        summary.Regions.push_back(r);
    }
    summary.Coverage = regionTotal > 0.0 ? tileTotal / regionTotal : 0.0;
    plan = std::move(work);
    return summary;
}

RegionFillResult AutoFillRegion(const CrackNetwork& net, int k, CellPlan& plan, const AutoFillParams& params,
                                const AutoFillProgress& progress, bool* cancelled)
{
    if (k < 0 || k >= net.RegionCount())
        throw Error(QStringLiteral("region %1 does not exist: there are %2 regions").arg(k).arg(net.RegionCount()));
    const AutoFiller filler(params);
    const RegionPacking packing = filler.Pack(net.CrackRegions[size_t(k)], k, progress, NestedRegions(net, k));
    if (cancelled)
        *cancelled = packing.Cancelled;
    if (packing.Cancelled)
        return RegionFillResult{k};
    const AutoFillSummary summary = CommitPackings(net, {packing}, plan, params);
    return summary.Regions.front();
}

AutoFillSummary AutoFillRegions(const CrackNetwork& net, const std::vector<int>& regions, CellPlan& plan,
                                const AutoFillParams& params, const AutoFillProgress& progress, int threads)
{
    const AutoFiller filler(params);
    const std::vector<RegionPacking> packings = PackRegions(filler, net, regions, progress, threads);
    for (const RegionPacking& p : packings)
        if (p.Cancelled) {
            AutoFillSummary summary;
            summary.Cancelled = true;
            return summary;
        }
    return CommitPackings(net, packings, plan, params);
}

} // namespace tess
