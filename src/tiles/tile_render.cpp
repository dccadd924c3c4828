#include "tiles/tile_render.h"

#include "imaging/ciede2000.h"

#include "base/error.h"
#include "imaging/bitmap_ops.h"
#include "tiles/tilelib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tess {

namespace {

// Sample-square coordinates are kept within +-2^30 so that widths and intersections stay in int.
constexpr double kCoordLimit = 1073741824.0;

int ClampedCoord(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -kCoordLimit, kCoordLimit));
}

// (a - s) * scale or (a + s) * scale, formed in double precision and stored as a single.
float ScaledEdge(float a, float s, float scale, bool plus)
{
    const double v = plus ? double(a) + double(s) : double(a) - double(s);
    return float(v * double(scale));
}

} // namespace

// ---- reading colours ----

TPointF CellSampleCentre(const TCell& cell)
{
    const int n = std::clamp(cell.OutlineCount, 0, kCellShapePoints);
    if (n == 0)
        return cell.Pos;
    // Shoelace centroid about the first point, in double precision: the offsets keep the products
    // small for outlines far from the origin.
    const double x0 = cell.Outline[0].x;
    const double y0 = cell.Outline[0].y;
    double area2 = 0.0, cx = 0.0, cy = 0.0, mx = 0.0, my = 0.0;
    for (int i = 0; i < n; ++i) {
        const double ax = double(cell.Outline[i].x) - x0;
        const double ay = double(cell.Outline[i].y) - y0;
        const double bx = double(cell.Outline[(i + 1) % n].x) - x0;
        const double by = double(cell.Outline[(i + 1) % n].y) - y0;
        const double cross = ax * by - bx * ay;
        area2 += cross;
        cx += (ax + bx) * cross;
        cy += (ay + by) * cross;
        mx += ax;
        my += ay;
    }
    TPointF c;
    double span = 0.0;
    for (int i = 0; i < n; ++i)
        span = std::max({span, std::fabs(double(cell.Outline[i].x) - x0), std::fabs(double(cell.Outline[i].y) - y0)});
    // An outline without area (all points on a line, or a single point) has no area centroid.
    if (std::fabs(area2) > 1e-9 * span * span && span > 0.0) {
        c = {float(x0 + cx / (3.0 * area2)), float(y0 + cy / (3.0 * area2))};
    } else {
        c = {float(x0 + mx / n), float(y0 + my / n)};
    }
    if (!std::isfinite(c.x) || !std::isfinite(c.y))
        return cell.Pos;
    return c;
}

SampleRect CellSampleRect(const TCell& cell, float cellPlanScale)
{
    const TPointF c = CellSampleCentre(cell);
    const float s = cell.HalfSize;
    SampleRect r;
    r.Left = ClampedCoord(std::ceil(double(ScaledEdge(c.x, s, cellPlanScale, false))));
    r.Top = ClampedCoord(std::ceil(double(ScaledEdge(c.y, s, cellPlanScale, false))));
    r.Right = ClampedCoord(std::floor(double(ScaledEdge(c.x, s, cellPlanScale, true))));
    r.Bottom = ClampedCoord(std::floor(double(ScaledEdge(c.y, s, cellPlanScale, true))));
    return r;
}

QRect CellSampleRectIn(const TCell& cell, QSize pictureSize, float cellPlanScale)
{
    const SampleRect r = CellSampleRect(cell, cellPlanScale);
    const int left = std::max(r.Left, 0);
    const int top = std::max(r.Top, 0);
    const int right = std::min(r.Right, pictureSize.width());
    const int bottom = std::min(r.Bottom, pictureSize.height());
    if (right <= left || bottom <= top)
        return QRect();
    return QRect(left, top, right - left, bottom - top);
}

ReadColorsReport ReadCellColors(CellPlan& plan, const QImage& source, float cellPlanScale)
{
    ReadColorsReport report;
    const QImage picture = ToArgb32(source);
    for (int i = 0; i < plan.CellCount(); ++i) {
        TCell& cell = plan.Cells[size_t(i)];
        // Only the part of the square inside the picture is read: pixels outside it would come in
        // as transparent black and darken every cell along the picture's edges.
        const QRect rect = picture.isNull() ? QRect() : CellSampleRectIn(cell, picture.size(), cellPlanScale);
        if (rect.isEmpty()) {
            report.Unread.push_back(i);
            continue;
        }
        const TColor5 a = AverageColor(picture.copy(rect), true);
        cell.SampleColor = a;
        cell.WorkColor = a;
        cell.FillColor = Color5ToARGB(a);
        ++report.Read;
    }
    return report;
}

QStringList ReadColorsMessages(const ReadColorsReport& report)
{
    QStringList lines;
    if (report.Unread.empty())
        return lines;
    QStringList ids;
    constexpr size_t kListed = 20;
    for (size_t i = 0; i < report.Unread.size() && i < kListed; ++i)
        ids << QString::number(report.Unread[i]);
    if (report.Unread.size() > kListed)
        ids << QStringLiteral("...");
    lines << QStringLiteral("ReadColor: %1 cell(s) lie outside the source picture and keep their colours: %2")
                 .arg(report.Unread.size())
                 .arg(ids.join(QStringLiteral(", ")));
    return lines;
}

// ---- choosing tiles and spreading the error ----

void ResetCellTiles(CellPlan& plan)
{
    for (TCell& c : plan.Cells) {
        c.Tile = -1;
        c.WorkColor = c.SampleColor;
    }
}

int ChooseTile(const ColorTables& tables, const TTileLib& lib, TColor5 w)
{
    if (lib.Tiles.empty())
        return -1;
    int best = -1;
    std::int32_t bestDistance = 0;
    for (int i = 0; i < lib.Count(); ++i) {
        const TTileRec& t = lib.Tiles[size_t(i)];
        if (!t.Enabled)
            continue;
        const std::int32_t d = ColorDistance(tables, t.Color, w);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best < 0 ? 0 : best;
}

float CellDistance(TPointF a, TPointF b) { return float(Distance(a, b)); }

QString TileMatchName(TileMatch match)
{
    return match == TileMatch::Perceptual ? QStringLiteral("perceptual") : QStringLiteral("rgb");
}

TileMatch ParseTileMatch(const QString& text)
{
    if (text == QLatin1String("rgb"))
        return TileMatch::Rgb;
    if (text == QLatin1String("perceptual"))
        return TileMatch::Perceptual;
    throw Error(QStringLiteral("tile match \"%1\" is neither rgb nor perceptual").arg(text));
}

namespace {

// The library's enabled tiles in CIELAB, worked out once per render.
class PerceptualMatcher {
public:
    explicit PerceptualMatcher(const TTileLib& lib) : count_(lib.Count())
    {
        for (int i = 0; i < lib.Count(); ++i) {
            const TTileRec& t = lib.Tiles[size_t(i)];
            if (t.Enabled)
                tiles_.push_back({i, SrgbToLab(t.Color.R, t.Color.G, t.Color.B)});
        }
    }
    int Choose(TColor5 w) const
    {
        if (count_ == 0)
            return -1;
        const LabColor c = SrgbToLab(w.R, w.G, w.B);
        int best = -1;
        double bestDifference = 0.0;
        for (const auto& [index, lab] : tiles_) {
            const double d = Ciede2000(c, lab);
            if (best < 0 || d < bestDifference) {
                best = index;
                bestDifference = d;
            }
        }
        return best < 0 ? 0 : best;
    }

private:
    int count_;
    std::vector<std::pair<int, LabColor>> tiles_;
};

} // namespace

int ChooseTilePerceptual(const TTileLib& lib, TColor5 w) { return PerceptualMatcher(lib).Choose(w); }

namespace {

bool IsNeighbour(const TCell& n, const TCell& c, float r)
{
    return c.Tile < 0 && double(CellDistance(c.Pos, n.Pos)) < double(r);
}

void ApplyError(const ColorTables& tables, CellPlan& plan, const TCell& n, TColor5 got, const std::vector<int>& cells)
{
    const auto k = std::int32_t(cells.size());
    if (k == 0)
        return;
    for (int i : cells) {
        TCell& c = plan.Cells[size_t(i)];
        c.WorkColor = DiffuseColor(tables, n.WorkColor, got, c.WorkColor, k);
    }
}

// The enabled tiles' colours in one packed array, so that the per-cell scan touches nothing else.
// Gives exactly ChooseTile's answer.
class TileMatcher {
public:
    TileMatcher(const ColorTables& tables, const TTileLib& lib) : sq_(tables.SqDiffTable()), empty_(lib.Tiles.empty())
    {
        for (int i = 0; i < lib.Count(); ++i) {
            const TTileRec& t = lib.Tiles[size_t(i)];
            if (t.Enabled)
                tiles_.push_back({t.Color.R, t.Color.G, t.Color.B, i});
        }
    }

    int Choose(TColor5 w) const
    {
        if (empty_)
            return -1;
        if (tiles_.empty())
            return 0;
        // ColorDistance(tile, w) with the rows of w picked once; the table is symmetric.
        const std::int32_t* rr = sq_[w.R];
        const std::int32_t* rg = sq_[w.G];
        const std::int32_t* rb = sq_[w.B];
        int best = tiles_[0].Index;
        std::int32_t bestDistance = rr[tiles_[0].R] + rg[tiles_[0].G] + rb[tiles_[0].B];
        for (size_t i = 1; i < tiles_.size(); ++i) {
            const Entry& t = tiles_[i];
            const std::int32_t d = rr[t.R] + rg[t.G] + rb[t.B];
            if (d < bestDistance) {
                bestDistance = d;
                best = t.Index;
            }
        }
        return best;
    }

private:
    struct Entry {
        std::uint8_t R, G, B;
        int Index;
    };
    const std::int32_t (&sq_)[256][256];
    bool empty_;
    std::vector<Entry> tiles_;
};

// A uniform grid over the positions of the cells that are still without a tile. Buckets are at
// least the search distance wide (a little more, so that rounding in the distance can never put a
// qualifying cell two buckets away), so the cells within the distance of a point lie in the 3 x 3
// buckets around it. A cell leaves the grid when it gets its tile, so the scan never passes over
// the cells already rendered. The grid only proposes candidates; the caller applies the exact
// neighbour test, which keeps the result identical to a scan of the whole plan.
class NeighbourGrid {
public:
    // Holds the cells of `plan` with Tile < 0 and a finite position.
    NeighbourGrid(const CellPlan& plan, float r)
    {
        reach_ = double(r) * (1.0 + 1e-3) + 1e-3;
        double minX = std::numeric_limits<double>::infinity(), minY = minX;
        double maxX = -minX, maxY = -minX;
        for (const TCell& c : plan.Cells) {
            if (!Finite(c.Pos))
                continue;
            minX = std::min(minX, double(c.Pos.x));
            minY = std::min(minY, double(c.Pos.y));
            maxX = std::max(maxX, double(c.Pos.x));
            maxY = std::max(maxY, double(c.Pos.y));
        }
        bucketOf_.assign(plan.Cells.size(), -1);
        if (minX > maxX)
            return; // no cell with a usable position: no one ever qualifies
        ox_ = minX;
        oy_ = minY;
        // Limit the bucket count for a small distance over a wide plan; an infinite distance
        // makes one bucket.
        const double extent = std::max(maxX - minX, maxY - minY);
        size_ = std::max(reach_, extent / double(kMaxBucketsPerSide));
        if (!std::isfinite(size_) || size_ <= 0.0) {
            size_ = 0.0;
            nx_ = ny_ = 1;
        } else {
            nx_ = int(std::min((maxX - minX) / size_, double(kMaxBucketsPerSide))) + 1;
            ny_ = int(std::min((maxY - minY) / size_, double(kMaxBucketsPerSide))) + 1;
        }
        const size_t buckets = size_t(nx_) * size_t(ny_);
        std::vector<int> count(buckets, 0);
        for (size_t i = 0; i < plan.Cells.size(); ++i) {
            const TCell& c = plan.Cells[i];
            if (c.Tile >= 0 || !Finite(c.Pos))
                continue;
            bucketOf_[i] = BucketX(double(c.Pos.x)) + nx_ * BucketY(double(c.Pos.y));
            ++count[size_t(bucketOf_[i])];
        }
        begin_.resize(buckets);
        end_.resize(buckets);
        int at = 0;
        for (size_t b = 0; b < buckets; ++b) {
            begin_[b] = end_[b] = at;
            at += count[b];
        }
        items_.resize(size_t(at));
        for (size_t i = 0; i < bucketOf_.size(); ++i)
            if (bucketOf_[i] >= 0)
                items_[size_t(end_[size_t(bucketOf_[i])]++)] = {plan.Cells[i].Pos.x, plan.Cells[i].Pos.y, int(i)};
    }

    // Calls f(i, d2) for every cell i in the buckets around p that lies within the reach of p by a
    // squared-distance test (d2, in double precision); the reach is wide enough that no cell within
    // the distance is missed.
    template <typename F>
    void ForEachCandidate(TPointF p, F&& f) const
    {
        if (items_.empty() || !Finite(p))
            return;
        const double x = p.x, y = p.y;
        const double reach2 = reach_ * reach_;
        const int x0 = BucketX(x - reach_), x1 = BucketX(x + reach_);
        const int y0 = BucketY(y - reach_), y1 = BucketY(y + reach_);
        for (int by = y0; by <= y1; ++by) {
            for (int bx = x0; bx <= x1; ++bx) {
                const size_t b = size_t(bx) + size_t(nx_) * size_t(by);
                for (int k = begin_[b]; k < end_[b]; ++k) {
                    const Item& it = items_[size_t(k)];
                    const double dx = double(it.x) - x, dy = double(it.y) - y;
                    const double d2 = dx * dx + dy * dy;
                    // Not "<": an infinite reach gives inf, and inf * inf is no smaller than itself.
                    if (!(d2 > reach2))
                        f(it.index, d2);
                }
            }
        }
    }

    // Takes cell i out of the grid (it got its tile). Cells are rendered in slot order, so the
    // cell is nearly always the first one left in its bucket.
    void Remove(int i)
    {
        const int b = bucketOf_[size_t(i)];
        if (b < 0)
            return;
        bucketOf_[size_t(i)] = -1;
        int& first = begin_[size_t(b)];
        int& last = end_[size_t(b)];
        if (items_[size_t(first)].index == i) {
            ++first;
            return;
        }
        for (int k = first + 1; k < last; ++k) {
            if (items_[size_t(k)].index == i) {
                std::move(items_.begin() + k + 1, items_.begin() + last, items_.begin() + k);
                --last;
                return;
            }
        }
    }

private:
    static constexpr int kMaxBucketsPerSide = 512;

    static bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

    int Bucket(double v, double origin, int count) const
    {
        if (size_ == 0.0)
            return 0;
        const double b = std::floor((v - origin) / size_);
        if (!(b > 0.0))
            return 0; // also NaN
        return b >= double(count - 1) ? count - 1 : int(b);
    }
    int BucketX(double x) const { return Bucket(x, ox_, nx_); }
    int BucketY(double y) const { return Bucket(y, oy_, ny_); }

    struct Item {
        float x, y; // the cell's Pos, kept here so the quick test stays in this compact table
        int index;
    };

    double reach_ = 0.0;
    double ox_ = 0.0, oy_ = 0.0, size_ = 0.0;
    int nx_ = 0, ny_ = 0;
    std::vector<int> bucketOf_;     // per cell: its bucket while it is in the grid, else -1
    std::vector<int> begin_, end_;  // bucket b holds items_[begin_[b] .. end_[b]), ascending index
    std::vector<Item> items_;
};

void RenderCellsLiteral(const ColorTables& tables, CellPlan& plan, const TTileLib& lib, const DitherSettings& dither,
                        TileMatch match)
{
    const std::optional<PerceptualMatcher> perceptual =
        match == TileMatch::Perceptual ? std::optional<PerceptualMatcher>(PerceptualMatcher(lib)) : std::nullopt;
    for (int i = 0; i < plan.CellCount(); ++i) {
        TCell k = plan.Cells[size_t(i)];
        const int t = perceptual ? perceptual->Choose(k.WorkColor) : ChooseTile(tables, lib, k.WorkColor);
        k.Tile = t;
        k.TileCopy = t;
        if (dither.DitherOn && t >= 0)
            SpreadError(tables, plan, i, dither.DitherDistance, lib.Tiles[size_t(t)].Color);
        plan.Cells[size_t(i)] = k;
    }
}

// Decides CellDistance(a, b) < r from the squared distance d2 of a and b (in double precision)
// without the square root where the answer is clear: a single-precision distance lies within a
// few parts in 10^8 of the true one, so outside a band of one part in 10^6 around r the squared
// test gives the same answer. Within the band, and for distances where single precision is not
// relative (subnormal) or not finite, the exact test decides.
class DistanceTest {
public:
    explicit DistanceTest(float r) : r_(r)
    {
        quick_ = std::isfinite(r) && r >= 1e-30f;
        lo_ = double(r) * (1.0 - 1e-6);
        hi_ = double(r) * (1.0 + 1e-6);
        lo_ *= lo_;
        hi_ *= hi_;
    }

    bool Within(double d2, TPointF a, TPointF b) const
    {
        if (quick_) {
            if (d2 < lo_)
                return true;
            if (d2 > hi_)
                return false;
        }
        return double(CellDistance(a, b)) < double(r_);
    }

private:
    float r_;
    bool quick_;
    double lo_, hi_;
};

void RenderCellsGrid(const ColorTables& tables, CellPlan& plan, const TTileLib& lib, const DitherSettings& dither,
                     TileMatch match)
{
    const TileMatcher matcher(tables, lib);
    const std::optional<PerceptualMatcher> perceptual =
        match == TileMatch::Perceptual ? std::optional<PerceptualMatcher>(PerceptualMatcher(lib)) : std::nullopt;
    // A distance that is not positive (or not a number) lets no cell qualify, and a library
    // without tiles gives no cell a tile: nothing to spread either way. Otherwise every cell gets a
    // tile, which is what lets the grid drop each cell once it is rendered.
    const bool spread = dither.DitherOn && dither.DitherDistance > 0.0f && !lib.Tiles.empty();
    std::optional<NeighbourGrid> grid;
    if (spread)
        grid.emplace(plan, dither.DitherDistance);
    const DistanceTest within(dither.DitherDistance);
    std::vector<int> neighbours;
    for (int i = 0; i < plan.CellCount(); ++i) {
        TCell k = plan.Cells[size_t(i)];
        const int t = perceptual ? perceptual->Choose(k.WorkColor) : matcher.Choose(k.WorkColor);
        k.Tile = t;
        k.TileCopy = t;
        if (spread) {
            // The grid holds exactly the cells without a tile; cell i itself is left out.
            grid->Remove(i);
            const TCell& n = plan.Cells[size_t(i)];
            neighbours.clear();
            grid->ForEachCandidate(n.Pos, [&](int j, double d2) {
                if (within.Within(d2, plan.Cells[size_t(j)].Pos, n.Pos))
                    neighbours.push_back(j);
            });
            std::sort(neighbours.begin(), neighbours.end());
            ApplyError(tables, plan, n, lib.Tiles[size_t(t)].Color, neighbours);
        }
        plan.Cells[size_t(i)] = k;
    }
}

} // namespace

void SpreadError(const ColorTables& tables, CellPlan& plan, int n, float r, TColor5 got)
{
    if (n < 0 || n >= plan.CellCount())
        throw Error(QStringLiteral("cell %1 is not in the cell plan (%2 cells)").arg(n).arg(plan.CellCount()));
    const TCell cellN = plan.Cells[size_t(n)];
    std::vector<int> neighbours;
    for (int i = 0; i < plan.CellCount(); ++i)
        if (i != n && IsNeighbour(cellN, plan.Cells[size_t(i)], r))
            neighbours.push_back(i);
    ApplyError(tables, plan, cellN, got, neighbours);
}

void RenderCells(const ColorTables& tables, CellPlan& plan, const TTileLib& lib, const DitherSettings& dither,
                 NeighbourSearch search, TileMatch match)
{
    if (search == NeighbourSearch::Literal)
        RenderCellsLiteral(tables, plan, lib, dither, match);
    else
        RenderCellsGrid(tables, plan, lib, dither, match);
}

void RenderTileMosaic(const ColorTables& tables, CellPlan& plan, const TileLibrary& library,
                      const DitherSettings& dither, QImage& target, float cellPlanScale, NeighbourSearch search,
                      TileMatch match)
{
    if (plan.CellCount() == 0)
        return;
    ResetCellTiles(plan);
    RenderCells(tables, plan, library.CurrentLib(), dither, search, match);
    DrawCellPlan(plan, target, CellDrawMode::Tiles, &library, cellPlanScale);
}

} // namespace tess
