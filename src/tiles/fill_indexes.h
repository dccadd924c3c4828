#pragma once
// The lookups of one region's packing: the outline's segments in a grid (inside test, distance to
// a tile), the kept tiles in a grid of their centres, and the occasional progress question.

#include "crack/crack_path.h"
#include "tiles/auto_fill.h"
#include "tiles/fill_geometry.h"

#include <vector>

namespace tess::fill {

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

// Where a tile may go: its centre and angle (cell-plan units, radians).
struct TileFrame {
    Vec centre;
    double angle = 0.0;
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
class FillPoll {
public:
    FillPoll(const AutoFillProgress& progress, int total) : progress_(progress), total_(total) {}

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


} // namespace tess::fill
