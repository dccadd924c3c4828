#include "segment/auto_crack.h"

#include "base/error.h"
#include "crack/line_paths.h"
#include "crack/path_ends.h"
#include "crack/regions.h"
#include "segment/piece_borders.h"
#include "segment/segment_picture.h"
#include "segment_fixtures.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <cmath>
#include <limits>

namespace tess {
namespace {

CrackNetwork Fresh(const QImage& picture)
{
    CrackNetwork net;
    ResetCrackNetwork(net, picture.width(), picture.height());
    return net;
}

// Plans and applies; returns the network.
CrackNetwork AutoCrack(const QImage& picture, const AutoCrackParams& params, const CrackNetwork& start,
                       AutoCrackPlan* planOut = nullptr)
{
    const auto plan = PlanAutoCrack(picture, start, params);
    EXPECT_TRUE(plan.has_value());
    CrackNetwork net = start;
    QStringList listing;
    ApplyAutoCrack(net, *plan, listing);
    if (planOut)
        *planOut = *plan;
    return net;
}

double PolygonArea(const TcrackRegion& r)
{
    double a = 0;
    for (std::size_t i = 0; i + 1 < r.pn.size(); ++i)
        a += double(r.pn[i].x) * r.pn[i + 1].y - double(r.pn[i + 1].x) * r.pn[i].y;
    return std::fabs(a) / 2;
}

// The regions follow the picture: about N of them, one per piece, covering the framed area, with
// a colour fit clearly better than a blind pattern of N Voronoi cells cut the same way.
TEST(AutoCrack, RegionsFollowThePictureBetterThanABlindPattern)
{
    const QImage picture = ShapesPicture(1100, 850, 7);
    const CrackNetwork start = Fresh(picture);
    for (int n : {50, 200, 800}) {
        SCOPED_TRACE(n);
        AutoCrackParams params;
        params.Regions = n;
        params.Seed = 3;
        AutoCrackPlan plan;
        const CrackNetwork net = AutoCrack(picture, params, start, &plan);
        EXPECT_NEAR(net.RegionCount(), n, 0.15 * n);
        EXPECT_LE(net.RegionCount(), kMaxRegions);
        // Every piece became exactly one region: no gaps, no slivers at junctions.
        EXPECT_EQ(net.RegionCount(), plan.Pieces.Count);
        const double average = double(plan.Area.width()) * plan.Area.height() / net.RegionCount();
        for (const TcrackRegion& r : net.CrackRegions)
            EXPECT_GT(PolygonArea(r), average / 20);
        for (const TcrackPathA& p : net.CrackPaths)
            EXPECT_LE(p.ct, kMaxPathPointsInUse);
        const RegionFit fit = MeasureRegionFit(picture, net, plan.Area);
        EXPECT_LT(fit.Unassigned, 0.01);

        const auto blindPlan =
            PlanFromPieces(picture, start, params, VoronoiPieces(plan.Area.width(), plan.Area.height(), n, 3));
        ASSERT_TRUE(blindPlan.has_value());
        CrackNetwork blind = start;
        QStringList listing;
        ApplyAutoCrack(blind, *blindPlan, listing);
        const RegionFit blindFit = MeasureRegionFit(picture, blind, plan.Area);
        EXPECT_LT(blindFit.Unassigned, 0.01);
        EXPECT_LE(fit.ColourDistance, 0.75 * blindFit.ColourDistance)
            << fit.ColourDistance << " against " << blindFit.ColourDistance;
    }
}

// The two plans hold the same lines point for point, and the same angles unless `angles` is false.
bool SamePaths(const AutoCrackPlan& x, const AutoCrackPlan& y, bool angles = true)
{
    if (x.Paths.size() != y.Paths.size())
        return false;
    for (std::size_t i = 0; i < x.Paths.size(); ++i) {
        if (x.Paths[i].ct != y.Paths[i].ct)
            return false;
        for (int k = 0; k < x.Paths[i].ct; ++k)
            if (x.Paths[i].pn[k].P.x != y.Paths[i].pn[k].P.x || x.Paths[i].pn[k].P.y != y.Paths[i].pn[k].P.y ||
                (angles && x.Paths[i].pn[k].Angle != y.Paths[i].pn[k].Angle))
                return false;
    }
    return true;
}

TEST(AutoCrack, TheSameSeedGivesTheSameLines)
{
    const QImage picture = ShapesPicture(500, 400, 11);
    const CrackNetwork start = Fresh(picture);
    AutoCrackParams params;
    params.Regions = 60;
    params.Seed = 42;
    const auto a = PlanAutoCrack(picture, start, params);
    const auto b = PlanAutoCrack(picture, start, params);
    params.Seed = 43;
    const auto c = PlanAutoCrack(picture, start, params);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(SamePaths(*a, *b, false));
    EXPECT_FALSE(SamePaths(*a, *c, false));
}

TEST(AutoCrack, KeptLinesStayAndNoRegionCrossesThem)
{
    const QImage picture = ShapesPicture(600, 500, 5);
    CrackNetwork start = Fresh(picture);
    // A bent line across the frame, from the left border path to the right one.
    Tooline line;
    line.LineType = TLineType::LTpolyline;
    for (const TPointF p : {TPointF {20.0f, 210.3f}, TPointF {300.0f, 260.7f}, TPointF {580.0f, 230.0f}})
        line.AddCtrlPoint(p, kSmoothPointType);
    AddPolylineAsPaths(start, line);
    TrimAll(start);
    const auto sideOf = [](TPointF q) {
        // Signed side of the bent line (above: negative).
        const double yAt =
            q.x <= 300 ? 210.3 + (260.7 - 210.3) * (q.x - 20) / 280.0 : 260.7 + (230.0 - 260.7) * (q.x - 300) / 280.0;
        return q.y - yAt;
    };
    AutoCrackParams params;
    params.Regions = 80;
    params.KeepLines = true;
    AutoCrackPlan plan;
    const CrackNetwork net = AutoCrack(picture, params, start, &plan);
    EXPECT_NEAR(net.RegionCount(), 80, 12);
    EXPECT_LT(MeasureRegionFit(picture, net, plan.Area).Unassigned, 0.01);
    // The kept line's corner is still a path point.
    bool corner = false;
    for (const TcrackPathA& p : net.CrackPaths)
        for (int k = 0; k < p.ct; ++k)
            corner |= p.pn[k].P.x == 300.0f && p.pn[k].P.y == 260.7f;
    EXPECT_TRUE(corner);
    // Every region lies on one side of it.
    for (const TcrackRegion& r : net.CrackRegions) {
        double lo = std::numeric_limits<double>::max(), hi = -lo;
        for (TPointF q : r.pn) {
            lo = std::min(lo, sideOf(q));
            hi = std::max(hi, sideOf(q));
        }
        EXPECT_TRUE(lo > -0.01 || hi < 0.01) << lo << " " << hi;
    }
}

// The zones of kept lines painted in bands of rows give the same edges as the whole region index
// painted at once, two or four bytes a pixel, whatever the band height.
TEST(AutoCrack, KeptLineZonesFromBandsMatchTheWholeIndex)
{
    const QImage picture = ShapesPicture(611, 437, 3);
    CrackNetwork net = Fresh(picture);
    for (const auto& points : {std::vector<TPointF> {{20.0f, 210.3f}, {300.0f, 260.7f}, {590.0f, 131.5f}},
                               std::vector<TPointF> {{250.2f, 20.0f}, {233.7f, 240.1f}, {410.9f, 417.0f}},
                               std::vector<TPointF> {{100.5f, 60.5f}, {160.0f, 61.0f}, {130.0f, 120.0f}, {100.5f, 60.5f}}}) {
        Tooline line;
        line.LineType = TLineType::LTpolyline;
        for (const TPointF p : points)
            line.AddCtrlPoint(p, kSmoothPointType);
        AddPolylineAsPaths(net, line);
    }
    TrimAll(net);
    QStringList ignored;
    RebuildRegions(net, ignored);
    ASSERT_GE(net.RegionCount(), 5);
    const QRect area = FrameArea(net, picture.size());
    const ZoneEdges whole = KeptLineZones(net, area, 0);
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(whole.Width(), area.width());
    ASSERT_EQ(whole.Height(), area.height());
    // The reference index (four bytes a pixel) marks the same edges.
    const std::vector<std::int32_t> wide = RegionIndexMap(net, area, true);
    EXPECT_EQ(whole, ZoneEdges::FromZones(ZoneMap(wide.begin(), wide.end()), area.width(), area.height()));
    for (int rows : {1, 2, 7, 64, 256, area.height() - 1, area.height(), area.height() + 9})
        EXPECT_EQ(KeptLineZones(net, area, rows), whole) << rows << " rows a band";
}

TEST(AutoCrack, ShapedBordersStayNearTheTracedOnesAndAreSplitWhenLong)
{
    const QImage picture = ShapesPicture(400, 300, 9);
    const CrackNetwork start = Fresh(picture);
    AutoCrackParams params;
    params.Regions = 30;
    const auto plan = PlanAutoCrack(picture, start, params);
    ASSERT_TRUE(plan);
    BorderPlacement place;
    place.Origin = TPointF {float(plan->Area.left()), float(plan->Area.top())};
    place.Frame = TRectF {50, 50, 350, 250};
    const std::vector<BorderObstacle> frame {
        {{50, 50}, {350, 50}}, {{350, 50}, {350, 250}}, {{350, 250}, {50, 250}}, {{50, 250}, {50, 50}}};
    const auto traced = TraceBorders(plan->Pieces, {}, place, frame);
    ASSERT_GT(traced.size(), 20u);
    for (float smooth : {0.0f, 1.0f, 2.5f, 6.0f}) {
        SCOPED_TRACE(smooth);
        BorderShapeParams shape;
        shape.Smooth = smooth;
        shape.MaxPoints = 1000;
        const auto lines = ShapeBorders(traced, frame, shape);
        ASSERT_EQ(lines.size(), traced.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(BorderDeviation(traced[i].Points, lines[i]), smooth + 1e-3);
            EXPECT_EQ(lines[i].front().x, traced[i].Points.front().x);
            EXPECT_EQ(lines[i].back().y, traced[i].Points.back().y);
        }
    }
    // With few points allowed, long borders come in pieces that join end to start.
    BorderShapeParams shape;
    shape.Smooth = 0;
    shape.MaxPoints = 5;
    const auto pieces = ShapeBorders(traced, frame, shape);
    EXPECT_GT(pieces.size(), traced.size());
    for (const auto& p : pieces)
        EXPECT_LE(p.size(), 5u);
}

TEST(AutoCrack, BadSettingsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int regions;
        float compactness, smooth;
    };
    for (const Case& c : {Case {0, 10, 2}, Case {1002, 10, 2}, Case {100, -1, 2}, Case {100, nan, 2},
                          Case {100, 101, 2}, Case {100, 10, -0.5f}, Case {100, 10, nan}, Case {100, 10, 21}}) {
        AutoCrackParams p;
        p.Regions = c.regions;
        p.Compactness = c.compactness;
        p.Smooth = c.smooth;
        EXPECT_THROW(CheckAutoCrackParams(p), Error) << c.regions << " " << c.compactness << " " << c.smooth;
    }
    AutoCrackParams one;
    one.Regions = 1;
    EXPECT_NO_THROW(CheckAutoCrackParams(one));
    // A picture with no room inside the frame.
    const QImage tiny = ShapesPicture(90, 90, 1);
    EXPECT_THROW(PlanAutoCrack(tiny, Fresh(tiny), AutoCrackParams {}), Error);
}

TEST(AutoCrack, OneRegionAskedGivesTheWholeFrame)
{
    const QImage picture = ShapesPicture(300, 260, 2);
    AutoCrackParams params;
    params.Regions = 1;
    AutoCrackPlan plan;
    const CrackNetwork net = AutoCrack(picture, params, Fresh(picture), &plan);
    EXPECT_EQ(plan.Pieces.Count, 1);
    EXPECT_TRUE(plan.Paths.empty());
    // The frame alone makes no region (border paths never seed a walk).
    EXPECT_EQ(net.CrackCount(), 4);
}

} // namespace
} // namespace tess

namespace tess {
namespace {

// Pieces given by a function of the pixel (area coordinates) over a 300 x 250 picture.
template <class F> LabelMap PiecesOf(const QRect& area, F label)
{
    LabelMap m;
    m.Width = area.width();
    m.Height = area.height();
    for (int y = 0; y < m.Height; ++y)
        for (int x = 0; x < m.Width; ++x)
            m.Label.push_back(label(x, y));
    m.Count = 3;
    return m;
}

// Shapes where a straight border or a stretch of the frame joins two corners of a third piece's
// outline: that piece must still become a region (the stub test of the region walk must not take
// the straight border for a line into it).
TEST(AutoCrack, EveryPieceIsOneRegionAroundStraightBorders)
{
    QImage picture(300, 250, QImage::Format_ARGB32);
    picture.fill(0xFF808080u);
    CrackNetwork start;
    ResetCrackNetwork(start, 300, 250);
    const QRect area(50, 50, 200, 150);
    AutoCrackParams params;
    params.Regions = 3;
    params.Compactness = 0;
    const auto lens = [](int x, int y) {
        // X: between x = 100 and a bulge to the right, from y 20 to 130; F left, G right.
        if (y >= 20 && y < 130 && x >= 100 && x < 100 + 40 * std::sin(3.14159 * (y - 20) / 110.0))
            return 2;
        return x < 100 ? 0 : 1;
    };
    const auto againstFrame = [](int x, int y) {
        // X: a half disc against the left side of the frame, inside F; G on the right.
        if (x * x + (y - 75) * (y - 75) < 40 * 40)
            return 2;
        return x < 120 ? 0 : 1;
    };
    for (int shape = 0; shape < 2; ++shape) {
        SCOPED_TRACE(shape);
        for (float smooth : {0.0f, 2.0f}) {
            params.Smooth = smooth;
            const auto plan = shape == 0 ? PlanFromPieces(picture, start, params, PiecesOf(area, lens))
                                         : PlanFromPieces(picture, start, params, PiecesOf(area, againstFrame));
            ASSERT_TRUE(plan);
            CrackNetwork net = start;
            QStringList listing;
            ApplyAutoCrack(net, *plan, listing);
            EXPECT_EQ(net.RegionCount(), plan->Pieces.Count);
            EXPECT_LT(MeasureRegionFit(picture, net, area).Unassigned, 1e-9);
        }
    }
}

// What a run plans and how its regions fit the picture, as a digest: the pieces, the lines'
// points, the fit of the applied network.
QByteArray PlanDigest(const QImage& picture, const AutoCrackParams& params, const CrackNetwork& start)
{
    const auto plan = PlanAutoCrack(picture, start, params);
    if (!plan)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&](const void* data, std::size_t size) {
        hash.addData(QByteArrayView(static_cast<const char*>(data), qsizetype(size)));
    };
    add(&plan->Pieces.Count, sizeof(int));
    add(plan->Pieces.Label.data(), plan->Pieces.Label.size() * sizeof(std::int32_t));
    for (const TcrackPathA& p : plan->Paths) {
        add(&p.ct, sizeof(p.ct));
        for (int k = 0; k < p.ct; ++k) {
            add(&p.pn[k].P.x, sizeof(float));
            add(&p.pn[k].P.y, sizeof(float));
            add(&p.pn[k].Angle, sizeof(float));
        }
    }
    CrackNetwork net = start;
    QStringList listing;
    ApplyAutoCrack(net, *plan, listing);
    const RegionFit fit = MeasureRegionFit(picture, net, plan->Area);
    add(&fit.Unassigned, sizeof(double));
    add(&fit.ColourDistance, sizeof(double));
    return hash.result().toHex().left(16);
}

// A fresh network over the 1100 x 900 test picture with one polyline drawn across it.
CrackNetwork CrossedOnce(const QImage& picture)
{
    CrackNetwork lined = Fresh(picture);
    Tooline line;
    line.LineType = TLineType::LTpolyline;
    for (const TPointF p : {TPointF {20.0f, 310.3f}, TPointF {500.0f, 460.7f}, TPointF {1080.0f, 330.0f}})
        line.AddCtrlPoint(p, kSmoothPointType);
    AddPolylineAsPaths(lined, line);
    TrimAll(lined);
    return lined;
}

// The lines a run plans stay the same from one version to the next (a picture large enough to be
// cut at a smaller scale and settled again at full size; kept lines; another method; pictures in
// other formats with the same pixels).
TEST(AutoCrack, RunsPlanTheSameLinesAsBefore)
{
    const QImage picture = ShapesPicture(1100, 900, 3);
    const CrackNetwork lined = CrossedOnce(picture);
    struct Case {
        const char* name;
        QImage picture;
        int regions;
        bool keepLines;
        SuperpixelMethod method;
        const char* digest;
    };
    const Case cases[] = {
        {"slic", picture, 60, false, SuperpixelMethod::SLIC, "a22f06f43220c9db"},
        {"kept lines", picture, 90, true, SuperpixelMethod::SLIC, "29e26b6841417d77"},
        {"seeds", picture, 45, false, SuperpixelMethod::SEEDS, "5908c9523083e6b4"},
        {"rgb32", picture.convertToFormat(QImage::Format_RGB32), 60, false, SuperpixelMethod::SLIC, "a22f06f43220c9db"},
        {"rgb888", picture.convertToFormat(QImage::Format_RGB888), 60, false, SuperpixelMethod::SLIC,
         "a22f06f43220c9db"},
    };
    for (const Case& c : cases) {
        AutoCrackParams params;
        params.Regions = c.regions;
        params.KeepLines = c.keepLines;
        params.Method = c.method;
        params.Seed = 7;
        EXPECT_EQ(PlanDigest(c.picture, params, c.keepLines ? lined : Fresh(picture)).toStdString(),
                  std::string(c.digest))
            << c.name;
    }
}

// A run works with two-byte labels from the superpixels on; the same pieces handed over with
// four-byte labels (the straightforward way) give exactly the same plan, and a plan that keeps only
// the count of the pieces has the same lines. Pieces with more connected parts than two bytes can
// number go on with four and still give the same plan.
TEST(AutoCrack, TwoByteLabelsPlanExactlyLikeFourByteLabels)
{
    const QImage picture = ShapesPicture(1100, 900, 3);
    const CrackNetwork lined = CrossedOnce(picture);
    struct Case {
        int regions;
        bool keepLines;
        SuperpixelMethod method;
    };
    for (const Case& c : {Case {60, false, SuperpixelMethod::SLIC}, Case {90, true, SuperpixelMethod::SLIC},
                          Case {45, false, SuperpixelMethod::SEEDS}}) {
        // (LSC is left out: OpenCV's LSC does not always cut the same picture the same way twice.)
        SCOPED_TRACE(c.regions);
        AutoCrackParams params;
        params.Regions = c.regions;
        params.KeepLines = c.keepLines;
        params.Method = c.method;
        params.Seed = 7;
        const CrackNetwork start = c.keepLines ? lined : Fresh(picture);
        const auto small = PlanAutoCrack(picture, start, params);
        const auto countOnly = PlanAutoCrack(picture, start, params, {}, PlanLabels::CountOnly);
        SuperpixelParams sp;
        sp.Pieces = params.Regions;
        sp.Compactness = params.Compactness;
        sp.Seed = params.Seed;
        sp.Method = params.Method;
        const QRect area = FrameArea(start, picture.size());
        SuperpixelResult cut = ComputeSuperpixels(picture, area, sp);
        ASSERT_EQ(cut.SmallLabels.Width, 0); // four-byte labels unless asked
        const auto wide = PlanFromPieces(picture, start, params, std::move(cut.Labels));
        ASSERT_TRUE(small && countOnly && wide);
        EXPECT_TRUE(SamePaths(*small, *wide));
        EXPECT_EQ(small->Pieces.Count, wide->Pieces.Count);
        EXPECT_EQ(small->Pieces.Label, wide->Pieces.Label);
        EXPECT_TRUE(SamePaths(*countOnly, *wide));
        EXPECT_EQ(countOnly->Pieces.Count, wide->Pieces.Count);
        EXPECT_TRUE(countOnly->Pieces.Label.empty());
    }

    // A checkerboard over the 300 x 260 pixels inside the frame: 78,000 parts.
    const QImage board = ShapesPicture(400, 360, 5);
    const CrackNetwork start = Fresh(board);
    const QRect area = FrameArea(start, board.size());
    LabelMap wide;
    SmallLabelMap small;
    wide.Width = small.Width = area.width();
    wide.Height = small.Height = area.height();
    wide.Count = small.Count = 2;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            wide.Label.push_back((x + y) % 2);
            small.Label.push_back(std::uint16_t((x + y) % 2));
        }
    AutoCrackParams params;
    params.Regions = 20;
    const auto fromSmall = PlanFromPieces(board, start, params, std::move(small));
    const auto fromWide = PlanFromPieces(board, start, params, std::move(wide));
    ASSERT_TRUE(fromSmall && fromWide);
    EXPECT_TRUE(SamePaths(*fromSmall, *fromWide));
    EXPECT_EQ(fromSmall->Pieces.Label, fromWide->Pieces.Label);
    EXPECT_GT(fromWide->Pieces.Count, 1);
}

// The Lab picture the superpixels are cut on, summed from bands of rows, is OpenCV's resize of the
// whole Lab picture to the bit: shrinking by factors just below 1, around 2.5, well above the band
// height, a whole factor (OpenCV's other way), for each picture format read in place.
TEST(AutoCrack, ShrunkLabFromBandsIsOpenCVsResize)
{
    const QImage picture = ShapesPicture(1100, 900, 9);
    struct Case {
        QRect area;
        QSize size;
    };
    const Case cases[] = {
        {QRect(50, 50, 1000, 800), QSize(935, 748)},  {QRect(0, 0, 1100, 900), QSize(1099, 899)},
        {QRect(13, 7, 1001, 887), QSize(400, 351)},   {QRect(50, 50, 1000, 800), QSize(97, 61)},
        {QRect(0, 0, 1100, 900), QSize(550, 300)},    {QRect(5, 3, 1077, 890), QSize(1077, 311)},
        {QRect(0, 0, 1100, 900), QSize(1, 1)},
    };
    for (const QImage& p : {picture, picture.convertToFormat(QImage::Format_RGB32),
                            picture.convertToFormat(QImage::Format_RGB888)})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << p.format() << " " << c.size.width() << "x" << c.size.height());
            const auto bands = ShrunkLabPicture(p, c.area, c.size, false);
            EXPECT_EQ(bands.size(), std::size_t(c.size.width()) * std::size_t(c.size.height()) * 3);
            EXPECT_TRUE(bands == ShrunkLabPicture(p, c.area, c.size, true));
            EXPECT_TRUE(bands == ShrunkLabPicture(picture, c.area, c.size, true));
        }
}

// The fit is measured from a region index painted two bytes a pixel: the same index as the
// reference's four-byte painting, the same numbers to the bit, also from a picture compacted to
// three bytes a pixel (which keeps an opaque picture's colours and leaves a translucent one alone).
TEST(AutoCrack, FitFromTwoByteIndexIsTheReference)
{
    const QImage picture = ShapesPicture(900, 700, 4);
    QImage compact = picture;
    CompactOpaquePicture(compact);
    EXPECT_EQ(compact.format(), QImage::Format_RGB888);
    EXPECT_EQ(compact.convertToFormat(QImage::Format_ARGB32), picture);
    QImage translucent = picture;
    translucent.setPixel(10, 10, qRgba(1, 2, 3, 200));
    CompactOpaquePicture(translucent);
    EXPECT_EQ(translucent.format(), QImage::Format_ARGB32);
    QImage rgb32 = picture.convertToFormat(QImage::Format_RGB32);
    CompactOpaquePicture(rgb32);
    EXPECT_EQ(rgb32.format(), QImage::Format_RGB888);

    const CrackNetwork start = Fresh(picture);
    for (int n : {30, 250}) {
        AutoCrackParams params;
        params.Regions = n;
        params.Seed = 1;
        AutoCrackPlan plan;
        const CrackNetwork net = AutoCrack(picture, params, start, &plan);
        const auto compactPlan = PlanAutoCrack(compact, start, params);
        ASSERT_TRUE(compactPlan);
        EXPECT_TRUE(SamePaths(plan, *compactPlan));
        for (const QRect& area : {plan.Area, QRect(0, 0, 900, 700), QRect(200, 100, 301, 257)}) {
            EXPECT_EQ(RegionIndexMap(net, area, false), RegionIndexMap(net, area, true));
            const RegionFit reference = MeasureRegionFitReference(picture, net, area);
            for (const QImage& p : {picture, compact}) {
                const RegionFit fit = MeasureRegionFit(p, net, area);
                EXPECT_EQ(fit.Regions, reference.Regions);
                EXPECT_EQ(fit.Unassigned, reference.Unassigned);
                EXPECT_EQ(fit.ColourDistance, reference.ColourDistance);
            }
        }
    }
}

} // namespace
} // namespace tess
