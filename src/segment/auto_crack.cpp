#include "segment/auto_crack.h"

#include "base/error.h"
#include "base/free_memory.h"
#include "crack/crossings.h"
#include "crack/path_ends.h"
#include "crack/regions.h"
#include "segment/piece_borders.h"
#include "segment/segment_picture.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace tess {

namespace {

constexpr float kFrameInset = 50.0f; // where ResetCrackNetwork puts the border paths

// Pieces smaller than this share of an average piece are merged into a neighbour.
constexpr double kMinPieceShare = 1.0 / 6.0;

// Rows of the region index painted at a time for the zones of kept lines.
constexpr int kZoneBandRows = 256;

TRectF FrameBox(const CrackNetwork& net, bool fromNetwork, int width, int height)
{
    if (fromNetwork) {
        bool any = false;
        TRectF box;
        for (const TcrackPathA& p : net.CrackPaths) {
            if (!p.IsBorder)
                continue;
            for (int k = 0; k < p.ct; ++k) {
                const TPointF q = p.pn[k].P;
                if (!any) {
                    box = TRectF {q.x, q.y, q.x, q.y};
                    any = true;
                }
                box.Left = std::min(box.Left, q.x);
                box.Top = std::min(box.Top, q.y);
                box.Right = std::max(box.Right, q.x);
                box.Bottom = std::max(box.Bottom, q.y);
            }
        }
        if (any)
            return box;
        return TRectF {0.0f, 0.0f, float(width), float(height)};
    }
    return TRectF {kFrameInset, kFrameInset, float(width) - kFrameInset, float(height) - kFrameInset};
}

QRect AreaOf(const TRectF& box, const QSize& picture)
{
    const int l = std::max(0, int(std::ceil(box.Left))), t = std::max(0, int(std::ceil(box.Top)));
    const int r = std::min(picture.width(), int(std::floor(box.Right)));
    const int b = std::min(picture.height(), int(std::floor(box.Bottom)));
    return r > l && b > t ? QRect(l, t, r - l, b - t) : QRect();
}

// Paints every region of `net` over `area` into `canvas` (area size) in the brush colour
// `colourOf(region)`, without antialiasing so that a pixel belongs to the region its centre lies in.
template <class ColourOf> void PaintRegionsInto(QImage& canvas, const CrackNetwork& net, const QRect& area, ColourOf colourOf)
{
    canvas.fill(0);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.translate(-area.left(), -area.top());
    // Regions have no holes: a closed line lying inside another region is a region of its
    // own inside that one's outline. Painting the larger outlines first lets the inner one
    // keep its pixels.
    std::vector<std::pair<double, int>> order;
    for (int r = 0; r < net.RegionCount(); ++r) {
        const auto& pn = net.CrackRegions[std::size_t(r)].pn;
        double a = 0;
        for (std::size_t i = 0; i + 1 < pn.size(); ++i)
            a += double(pn[i].x) * pn[i + 1].y - double(pn[i + 1].x) * pn[i].y;
        order.emplace_back(-std::fabs(a), r);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [negArea, r] : order) {
        const TcrackRegion& region = net.CrackRegions[std::size_t(r)];
        QPolygonF poly;
        poly.reserve(region.ct);
        for (const TPointF& q : region.pn)
            poly << QPointF(q.x, q.y);
        painter.setBrush(colourOf(r));
        painter.drawPolygon(poly, Qt::OddEvenFill);
    }
}

// Index + 1 of the region covering each pixel of `area` (0 for none) in the low 24 bits of each
// pixel.
QImage PaintRegionIndex(const CrackNetwork& net, const QRect& area, std::int32_t* memory = nullptr)
{
    // With `memory` (width x height words) the picture is painted there.
    QImage canvas = memory ? QImage(reinterpret_cast<uchar*>(memory), area.width(), area.height(),
                                    qsizetype(area.width()) * 4, QImage::Format_ARGB32)
                           : QImage(area.size(), QImage::Format_ARGB32);
    PaintRegionsInto(canvas, net, area,
                     [](int r) { return QColor::fromRgb(QRgb(0xFF000000u | std::uint32_t(r + 1))); });
    return canvas;
}

// The same as the grey levels of a Grayscale16 picture (half the memory), for fewer than 65535
// regions: the same polygons painted the same way, only the pixels stored in two bytes.
QImage PaintRegionIndex16(const CrackNetwork& net, const QRect& area, std::uint16_t* memory = nullptr)
{
    // With `memory` (width x height levels, rows without padding) the picture is painted there.
    QImage canvas = memory ? QImage(reinterpret_cast<uchar*>(memory), area.width(), area.height(),
                                    qsizetype(area.width()) * 2, QImage::Format_Grayscale16)
                           : QImage(area.size(), QImage::Format_Grayscale16);
    PaintRegionsInto(canvas, net, area, [](int r) {
        const auto level = quint16(r + 1);
        return QColor::fromRgba64(level, level, level, 0xFFFF);
    });
    return canvas;
}

bool FitsIndex16(const CrackNetwork& net) { return net.RegionCount() < 0xFFFF; }

// The fit from an index of the region (+ 1) of each pixel of `area`: the same sums in the same
// order, whichever way the index is stored.
template <class Index>
RegionFit FitFrom(const QImage& picture, const QRect& area, int regions, Index index)
{
    RegionFit fit;
    fit.Regions = regions;
    const QImage argb = ReadableForSegmenting(picture);
    const bool bytes = argb.format() == QImage::Format_RGB888;
    // Red, green, blue of pixel x of a row of `area`.
    const auto rgb = [&](const uchar* row, int x) {
        if (bytes)
            return std::array<int, 3> {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        const QRgb c = reinterpret_cast<const QRgb*>(row)[x];
        return std::array<int, 3> {qRed(c), qGreen(c), qBlue(c)};
    };
    const auto rowOf = [&](int y) { return argb.constScanLine(area.top() + y) + (bytes ? 3 : 4) * area.left(); };
    std::vector<std::array<double, 4>> sums(std::size_t(regions) + 1, {0, 0, 0, 0});
    for (int y = 0; y < area.height(); ++y) {
        const uchar* row = rowOf(y);
        for (int x = 0; x < area.width(); ++x) {
            auto& s = sums[std::size_t(index(x, y))];
            const auto c = rgb(row, x);
            s[0] += c[0];
            s[1] += c[1];
            s[2] += c[2];
            s[3] += 1;
        }
    }
    double distance = 0, assigned = 0;
    for (int y = 0; y < area.height(); ++y) {
        const uchar* row = rowOf(y);
        for (int x = 0; x < area.width(); ++x) {
            const int r = int(index(x, y));
            if (r == 0)
                continue;
            const auto& s = sums[std::size_t(r)];
            const auto c = rgb(row, x);
            const double dr = c[0] - s[0] / s[3], dg = c[1] - s[1] / s[3], db = c[2] - s[2] / s[3];
            distance += std::sqrt(dr * dr + dg * dg + db * db);
            assigned += 1;
        }
    }
    const double total = double(area.width()) * area.height();
    fit.Unassigned = (total - assigned) / total;
    fit.ColourDistance = assigned > 0 ? distance / assigned : 0.0;
    return fit;
}

// The same as one index per pixel, row by row (painted in the vector's own memory).
std::vector<std::int32_t> PaintRegions(const CrackNetwork& net, const QRect& area)
{
    std::vector<std::int32_t> out(std::size_t(area.width()) * std::size_t(area.height()));
    PaintRegionIndex(net, area, out.data());
    for (std::int32_t& v : out)
        v = std::int32_t(std::uint32_t(v) & 0xFFFFFFu);
    return out;
}

// The zones of kept lines: the region index + 1 of each pixel of `area` (0 for none), painted two
// bytes a pixel straight into the map.
ZoneMap ZonesOf(const CrackNetwork& net, const QRect& area)
{
    ZoneMap zones(std::size_t(area.width()) * std::size_t(area.height()));
    if (FitsIndex16(net)) {
        PaintRegionIndex16(net, area, zones.data());
    } else { // more regions than a network holds; kept for safety
        const std::vector<std::int32_t> wide = PaintRegions(net, area);
        std::transform(wide.begin(), wide.end(), zones.begin(), [](std::int32_t v) { return std::uint16_t(v); });
    }
    return zones;
}

} // namespace

ZoneEdges KeptLineZones(const CrackNetwork& net, const QRect& area, int bandRows)
{
    if (area.isEmpty())
        return ZoneEdges();
    if (bandRows <= 0 || !FitsIndex16(net))
        return ZoneEdges::FromZones(ZonesOf(net, area), area.width(), area.height());
    // Each band is painted with the row below it, so that the rows where bands meet are compared too.
    const int W = area.width(), H = area.height();
    const std::size_t w = std::size_t(W);
    ZoneEdges edges(W, H);
    std::vector<std::uint16_t> band(w * (std::size_t(bandRows) + 1));
    for (int y0 = 0; y0 < H; y0 += bandRows) {
        const int rows = std::min(bandRows, H - y0);
        const int painted = rows + (y0 + rows < H ? 1 : 0);
        PaintRegionIndex16(net, QRect(area.left(), area.top() + y0, W, painted), band.data());
        for (int r = 0; r < rows; ++r) {
            const std::uint16_t* row = band.data() + std::size_t(r) * w;
            const std::size_t first = std::size_t(y0 + r) * w;
            for (std::size_t x = 0; x + 1 < w; ++x)
                if (row[x] != row[x + 1])
                    edges.SetApartRight(first + x);
            if (r + 1 < painted)
                for (std::size_t x = 0; x < w; ++x)
                    if (row[x] != row[x + w])
                        edges.SetApartDown(first + x);
        }
    }
    return edges;
}

namespace {

std::vector<BorderObstacle> Obstacles(const CrackNetwork& net, bool keepLines, const TRectF& frame)
{
    std::vector<BorderObstacle> out;
    if (!keepLines) {
        const TPointF a {frame.Left, frame.Top}, b {frame.Right, frame.Top}, c {frame.Right, frame.Bottom},
            d {frame.Left, frame.Bottom};
        out = {{a, b}, {b, c}, {c, d}, {d, a}};
        return out;
    }
    for (const TcrackPathA& p : net.CrackPaths)
        for (int k = 0; k + 1 < p.ct; ++k)
            out.push_back({p.pn[k].P, p.pn[k + 1].P});
    return out;
}

TcrackPathA PathFromPoints(const std::vector<TPointF>& pts)
{
    TcrackPathA path;
    path.Clear();
    const int n = int(pts.size());
    for (int k = 0; k < n; ++k) {
        path.pn[k] = TcrackPoint {};
        path.pn[k].P = pts[std::size_t(k)];
        path.pn[k].Step = 1000.0f;
    }
    for (int k = 0; k + 1 < n; ++k) {
        const TPointF a = pts[std::size_t(k)], b = pts[std::size_t(k + 1)];
        path.pn[k].Angle = float(std::atan2(double(a.y) - b.y, double(a.x) - b.x));
    }
    path.pn[n - 1].Angle = n >= 2 ? path.pn[n - 2].Angle : 0.0f;
    path.ct = n;
    return path;
}

// A label map as runs of equal labels in scan order.
struct PackedLabels {
    int Width = 0;
    int Height = 0;
    int Count = 0;
    std::vector<std::pair<std::int32_t, std::uint32_t>> Runs; // label, length
};

template <class T> PackedLabels Pack(const BasicLabelMap<T>& map)
{
    PackedLabels packed;
    packed.Width = map.Width;
    packed.Height = map.Height;
    packed.Count = map.Count;
    for (std::size_t i = 0; i < map.Label.size();) {
        std::size_t j = i + 1;
        while (j < map.Label.size() && map.Label[j] == map.Label[i] && j - i < 0xFFFFFFFFu)
            ++j;
        packed.Runs.emplace_back(map.Label[i], std::uint32_t(j - i));
        i = j;
    }
    packed.Runs.shrink_to_fit();
    return packed;
}

template <class T> BasicLabelMap<T> Unpack(const PackedLabels& packed)
{
    BasicLabelMap<T> map;
    map.Width = packed.Width;
    map.Height = packed.Height;
    map.Count = packed.Count;
    map.Label.reserve(std::size_t(packed.Width) * std::size_t(packed.Height));
    for (const auto& [label, length] : packed.Runs)
        map.Label.insert(map.Label.end(), length, T(label));
    return map;
}

class Steps {
public:
    explicit Steps(const AutoCrackProgress& progress) : progress_(progress) { timer_.start(); }

    // Starts a step at share `at`; false when cancelled.
    bool Begin(double at, const QString& name)
    {
        name_ = name;
        return !progress_ || progress_(at, name);
    }
    bool Cancelled() const { return progress_ && !progress_(-1.0, name_); }
    double Lap()
    {
        const double s = double(timer_.nsecsElapsed()) * 1e-9;
        timer_.restart();
        return s;
    }

private:
    const AutoCrackProgress& progress_;
    QString name_;
    QElapsedTimer timer_;
};

} // namespace

void CheckAutoCrackParams(const AutoCrackParams& params)
{
    if (params.Regions < 1 || params.Regions > kMaxRegions)
        throw Error(QStringLiteral("--regions: expected 1 to %1 regions, got %2").arg(kMaxRegions).arg(params.Regions));
    if (!(params.Compactness >= 0.0f && params.Compactness <= kAutoCrackMaxCompactness))
        throw Error(QStringLiteral("--compactness: expected 0 to %1, got %2")
                        .arg(double(kAutoCrackMaxCompactness))
                        .arg(double(params.Compactness)));
    if (!(params.Smooth >= 0.0f && params.Smooth <= kAutoCrackMaxSmooth))
        throw Error(QStringLiteral("--smooth: expected 0 to %1 pixels, got %2")
                        .arg(double(kAutoCrackMaxSmooth))
                        .arg(double(params.Smooth)));
}

QRect FrameArea(const CrackNetwork& net, const QSize& picture)
{
    return AreaOf(FrameBox(net, true, picture.width(), picture.height()), picture);
}

namespace {

template <class T>
std::optional<AutoCrackPlan> PlanFromPiecesOf(const QImage& picture, const CrackNetwork& net,
                                              const AutoCrackParams& params, BasicLabelMap<T> pieces,
                                              const AutoCrackProgress& progress, PlanLabels labels);

} // namespace

std::optional<AutoCrackPlan> PlanAutoCrack(const QImage& picture, const CrackNetwork& net,
                                           const AutoCrackParams& params, const AutoCrackProgress& progress,
                                           PlanLabels labels)
{
    CheckAutoCrackParams(params);
    const TRectF frame = FrameBox(net, params.KeepLines, picture.width(), picture.height());
    const QRect area = AreaOf(frame, picture.size());
    if (area.width() < 2 || area.height() < 2)
        throw Error(QStringLiteral("the %1 x %2 picture leaves no room inside the frame to cut into pieces")
                        .arg(picture.width())
                        .arg(picture.height()));
    Steps steps(progress);
    if (!steps.Begin(0.0, QStringLiteral("Superpixels")))
        return std::nullopt;
    SuperpixelParams sp;
    sp.Pieces = params.Regions;
    sp.Compactness = params.Compactness;
    sp.Seed = params.Seed;
    sp.Method = params.Method;
    // Two-byte labels from the start: the merge, the tracing and the picture then fit in far less.
    SuperpixelResult cut = ComputeSuperpixels(picture, area, sp, [&] { return steps.Cancelled(); }, true);
    if (cut.Labels.Width == 0 && cut.SmallLabels.Width == 0)
        return std::nullopt;
    const double superpixelTime = steps.Lap();
    const auto rest = [&](double done, const QString& step) {
        return !progress || progress(done < 0 ? done : 0.5 + 0.5 * done, step);
    };
    auto plan = cut.SmallLabels.Width != 0
                    ? PlanFromPiecesOf(picture, net, params, std::move(cut.SmallLabels), rest, labels)
                    : PlanFromPiecesOf(picture, net, params, std::move(cut.Labels), rest, labels);
    if (plan)
        plan->Times.Superpixels = superpixelTime;
    return plan;
}

std::optional<AutoCrackPlan> PlanFromPieces(const QImage& picture, const CrackNetwork& net,
                                            const AutoCrackParams& params, LabelMap pieces,
                                            const AutoCrackProgress& progress)
{
    return PlanFromPiecesOf(picture, net, params, std::move(pieces), progress, PlanLabels::Keep);
}

std::optional<AutoCrackPlan> PlanFromPieces(const QImage& picture, const CrackNetwork& net,
                                            const AutoCrackParams& params, SmallLabelMap pieces,
                                            const AutoCrackProgress& progress)
{
    return PlanFromPiecesOf(picture, net, params, std::move(pieces), progress, PlanLabels::Keep);
}

namespace {

template <class T>
std::optional<AutoCrackPlan> PlanFromPiecesOf(const QImage& picture, const CrackNetwork& net,
                                              const AutoCrackParams& params, BasicLabelMap<T> pieces,
                                              const AutoCrackProgress& progress, PlanLabels labels)
{
    CheckAutoCrackParams(params);
    const TRectF frame = FrameBox(net, params.KeepLines, picture.width(), picture.height());
    const QRect area = AreaOf(frame, picture.size());
    if (pieces.Width != area.width() || pieces.Height != area.height())
        throw Error(QStringLiteral("the pieces (%1 x %2) do not cover the %3 x %4 pixels inside the frame")
                        .arg(pieces.Width)
                        .arg(pieces.Height)
                        .arg(area.width())
                        .arg(area.height()));
    Steps steps(progress);
    AutoCrackPlan plan;
    plan.KeepLines = params.KeepLines;
    plan.Width = picture.width();
    plan.Height = picture.height();
    plan.Area = area;
    steps.Lap();

    if (!steps.Begin(0.0, QStringLiteral("Merging pieces")))
        return std::nullopt;
    ReturnFreeMemory(); // the superpixels' working buffers
    ZoneEdges zones; // where the cells of kept lines meet (an eighth of their index's memory)
    if (params.KeepLines) {
        CrackNetwork copy = net;
        QStringList ignored;
        RebuildRegions(copy, ignored);
        zones = KeptLineZones(copy, area, kZoneBandRows);
    }
    // Colours for merging: RGB of the picture (the pieces may come from elsewhere than the
    // superpixels, so their Lab colours are not at hand), read in place from the picture.
    const QImage argb = ReadableForSegmenting(picture);
    PieceColours colours;
    colours.Width = area.width();
    colours.Height = area.height();
    if (argb.format() == QImage::Format_RGB888) {
        colours.Triples = argb.constScanLine(area.top()) + 3 * area.left();
        colours.TripleStride = std::ptrdiff_t(argb.bytesPerLine());
    } else {
        colours.Words = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(area.top())) + area.left();
        colours.Stride = std::ptrdiff_t(argb.bytesPerLine() / 4);
    }
    const int minArea = std::max(4, int(double(area.width()) * area.height() / params.Regions * kMinPieceShare));
    // The clean-up can take pieces away after merging to the count (enclosed pieces, pieces held
    // against a line by one neighbour; many in the small cells of kept lines). Then merge again
    // from the start, aiming higher by what went missing, and keep the count nearest the one asked.
    // The maps waiting meanwhile are kept as runs (pieces are large areas).
    const PackedLabels uncleaned = Pack(pieces);
    bool numbered = CleanPieces(pieces, colours, zones, minArea, params.Regions);
    for (int round = 0, aim = params.Regions; numbered && round < 3 && pieces.Count < params.Regions; ++round) {
        aim += params.Regions - pieces.Count;
        const PackedLabels kept = Pack(pieces);
        pieces = BasicLabelMap<T>();
        BasicLabelMap<T> retry = Unpack<T>(uncleaned);
        numbered = CleanPieces(retry, colours, zones, minArea, aim);
        if (numbered && std::abs(retry.Count - params.Regions) >= std::abs(kept.Count - params.Regions)) {
            retry = BasicLabelMap<T>();
            pieces = Unpack<T>(kept);
            break;
        }
        pieces = std::move(retry);
    }
    if constexpr (!std::is_same_v<T, std::int32_t>) {
        if (!numbered) {
            // More connected parts than two-byte labels can number: the same again with four.
            pieces = BasicLabelMap<T>();
            return PlanFromPiecesOf(picture, net, params, Unpack<std::int32_t>(uncleaned), progress, labels);
        }
    }
    plan.Times.Merge = steps.Lap();

    if (!steps.Begin(0.4, QStringLiteral("Tracing borders")))
        return std::nullopt;
    ReturnFreeMemory(); // the merging's
    const std::vector<BorderObstacle> obstacles = Obstacles(net, params.KeepLines, frame);
    BorderPlacement place;
    place.Origin = TPointF {float(area.left()), float(area.top())};
    place.Frame = frame;
    const std::vector<TracedBorder> traced = TraceBorders(pieces, zones, place, obstacles);
    if (!zones.empty()) {
        zones = ZoneEdges();
        ReturnFreeMemory(); // handed back before the picture's index is painted for the fit
    }
    plan.Times.Trace = steps.Lap();

    if (!steps.Begin(0.6, QStringLiteral("Shaping lines")))
        return std::nullopt;
    BorderShapeParams shape;
    shape.Smooth = params.Smooth;
    shape.MaxPoints = kMaxPathPointsInUse;
    bool cancelled = false;
    const auto lines = ShapeBorders(traced, obstacles, shape, [&] { return cancelled = steps.Cancelled(); });
    if (cancelled)
        return std::nullopt;
    plan.Paths.reserve(lines.size());
    for (const auto& line : lines)
        plan.Paths.push_back(PathFromPoints(line));
    plan.Times.Shape = steps.Lap();
    if constexpr (std::is_same_v<T, std::int32_t>) {
        if (labels == PlanLabels::Keep)
            plan.Pieces = std::move(pieces);
    } else if (labels == PlanLabels::Keep) {
        // Widened through runs, so the two maps are never held at once.
        const PackedLabels packed = Pack(pieces);
        pieces = BasicLabelMap<T>();
        plan.Pieces = Unpack<std::int32_t>(packed);
    }
    if (labels != PlanLabels::Keep) {
        plan.Pieces.Width = pieces.Width;
        plan.Pieces.Height = pieces.Height;
        plan.Pieces.Count = pieces.Count;
    }
    if (progress)
        progress(1.0, QStringLiteral("Done"));
    return plan;
}


} // namespace

void ApplyAutoCrack(CrackNetwork& net, const AutoCrackPlan& plan, QStringList& listing, AutoCrackTimes* times)
{
    QElapsedTimer timer;
    timer.start();
    CrackNetwork work;
    if (plan.KeepLines)
        work = net;
    else
        ResetCrackNetwork(work, plan.Width, plan.Height);
    InsertPathsWithCrossings(work, plan.Paths);
    TrimAll(work);
    if (times)
        times->HandOver = double(timer.nsecsElapsed()) * 1e-9;
    timer.restart();
    QStringList lines;
    RebuildRegions(work, lines);
    if (times)
        times->Regions = double(timer.nsecsElapsed()) * 1e-9;
    net = std::move(work);
    listing += lines;
}

RegionFit MeasureRegionFit(const QImage& picture, const CrackNetwork& net, const QRect& area)
{
    if (!FitsIndex16(net))
        return MeasureRegionFitReference(picture, net, area);
    RegionFit fit;
    fit.Regions = net.RegionCount();
    if (area.isEmpty())
        return fit;
    // Two bytes an index, read in place.
    const QImage canvas = PaintRegionIndex16(net, area);
    return FitFrom(picture, area, net.RegionCount(), [&](int x, int y) {
        return reinterpret_cast<const quint16*>(canvas.constScanLine(y))[x];
    });
}

RegionFit MeasureRegionFitReference(const QImage& picture, const CrackNetwork& net, const QRect& area)
{
    RegionFit fit;
    fit.Regions = net.RegionCount();
    if (area.isEmpty())
        return fit;
    // The painted picture is read in place (an index is its low 24 bits).
    const QImage canvas = PaintRegionIndex(net, area);
    return FitFrom(picture, area, net.RegionCount(), [&](int x, int y) {
        return std::int32_t(reinterpret_cast<const QRgb*>(canvas.constScanLine(y))[x] & 0xFFFFFFu);
    });
}

std::vector<std::int32_t> RegionIndexMap(const CrackNetwork& net, const QRect& area, bool reference)
{
    if (reference || !FitsIndex16(net))
        return PaintRegions(net, area);
    // As the zones of kept lines are painted (two bytes a pixel, straight into the map).
    const ZoneMap zones = ZonesOf(net, area);
    return std::vector<std::int32_t>(zones.begin(), zones.end());
}

} // namespace tess
