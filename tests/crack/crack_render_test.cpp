// Drawing the crack network and the regions: label placement, path colours, end circles, the
// selected-region outline and the region preview, checked at chosen pixels.

#include "crack/crack_render.h"
#include "crack/crossings.h"
#include "crack/path_ends.h"
#include "crack/regions.h"
#include "network_fixtures.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace tess {
namespace {

using test::MakePath;

QImage Blank(int w = 300, int h = 300)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

TDisplayOption Options(bool showIds)
{
    TDisplayOption opt;
    opt.ShowLineID = showIds ? 1 : 0;
    opt.LineColor = 0xFFFF0000; // red, so the black label text stands apart from the line
    return opt;
}

bool IsLabelInk(QRgb c) { return qAlpha(c) > 150 && qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; }

// Centre of the label's ink, or (-1, -1) when there is none.
QPointF InkCentre(const QImage& image, int* count = nullptr)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (IsLabelInk(row[x])) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    }
    if (count)
        *count = n;
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

bool SameColour(QRgb c, AlphaColor want, int tolerance = 3)
{
    return std::abs(qRed(c) - int((want >> 16) & 0xFF)) <= tolerance &&
           std::abs(qGreen(c) - int((want >> 8) & 0xFF)) <= tolerance &&
           std::abs(qBlue(c) - int(want & 0xFF)) <= tolerance;
}

// Some pixel of the 5 x 5 block around (x, y) is clearly painted in `want`.
bool PaintedNear(const QImage& image, int x, int y, AlphaColor want)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QRgb c = image.pixel(x + dx, y + dy);
            if (qAlpha(c) > 100 && SameColour(c, want))
                return true;
        }
    return false;
}

TEST(DrawCrackPath, LabelSitsOnTheMidpointOrTheMiddlePoint)
{
    const struct {
        const char* what;
        TcrackPathA path;
        QPointF anchor;
    } cases[] = {
        // Two points: the midpoint of the ends.
        {"2 points", MakePath({{50, 100}, {250, 200}}), {150, 150}},
        // Three points: pn[1], far from the midpoint of the ends (150, 250).
        {"3 points", MakePath({{50, 250}, {200, 60}, {250, 250}}), {200, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TcrackPathA path = c.path;
        path.cpid = 12;
        QImage image = Blank();
        DrawCrackPath(image, path, 1.0f, {}, Options(true));
        int ink = 0;
        const QPointF centre = InkCentre(image, &ink);
        EXPECT_GT(ink, 20);
        EXPECT_NEAR(centre.x(), c.anchor.x(), 3.0);
        EXPECT_NEAR(centre.y(), c.anchor.y(), 3.0);
    }
}

TEST(DrawCrackPath, LabelFollowsScaleAndOffset)
{
    TcrackPathA path = MakePath({{50, 100}, {150, 100}});
    path.cpid = 34;
    QImage image = Blank();
    DrawCrackPath(image, path, 2.0f, {-25, -50}, Options(true)); // midpoint (100, 100) -> (150, 100)
    const QPointF centre = InkCentre(image);
    EXPECT_NEAR(centre.x(), 150, 3.0);
    EXPECT_NEAR(centre.y(), 100, 3.0);
}

TEST(DrawCrackPath, ColourPrecedence)
{
    TDisplayOption opt = Options(false);
    const struct {
        std::uint8_t single, border, selected;
        AlphaColor want;
    } cases[] = {
        {0, 0, 0, opt.LineColor},
        {1, 0, 0, opt.LineSingleHeadColor},
        {1, 1, 0, opt.LineBorderColor}, // a single-head border path shows as a border
        {0, 1, 1, opt.LineSelectedColor}, // a selected border path shows as selected
        {1, 1, 1, opt.LineSelectedColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "single " << int(c.single) << " border " << int(c.border) << " selected "
                                        << int(c.selected));
        TcrackPathA path = MakePath({{50, 100}, {150, 100}});
        path.IsSingle = c.single;
        path.IsBorder = c.border;
        path.Selected = c.selected;
        QImage image = Blank();
        // (p + o) * s maps the path onto (50, 100) .. (250, 100).
        DrawCrackPath(image, path, 2.0f, {-25, -50}, opt);
        // A 2-wide line along y = 100 covers pixel rows 99 and 100 fully.
        EXPECT_EQ(image.pixel(150, 100), QRgb(c.want));
        EXPECT_EQ(image.pixel(150, 99), QRgb(c.want));
        EXPECT_EQ(qAlpha(image.pixel(150, 103)), 0);
        // The end circles are drawn in the same colour: the top of the circle around (250, 100).
        EXPECT_TRUE(PaintedNear(image, 250, 95, c.want));
    }
}

TEST(DrawCrackPath, LineIdsOffDrawsNoTextButTheEndCircles)
{
    for (const bool ids : {true, false}) {
        SCOPED_TRACE(ids ? "ids on" : "ids off");
        TcrackPathA path = MakePath({{50, 100}, {250, 100}});
        path.cpid = 88;
        QImage image = Blank();
        DrawCrackPath(image, path, 1.0f, {}, Options(ids));
        int ink = 0;
        InkCentre(image, &ink);
        if (ids)
            EXPECT_GT(ink, 20);
        else
            EXPECT_EQ(ink, 0);
        for (const int x : {50, 250}) {
            // Circle of radius 5: painted above and below the end, empty between circle and line.
            EXPECT_TRUE(PaintedNear(image, x, 95, 0xFFFF0000)) << x;
            EXPECT_TRUE(PaintedNear(image, x, 105, 0xFFFF0000)) << x;
            EXPECT_EQ(qAlpha(image.pixel(x - 1, 97)), 0) << x;
        }
    }
}

TEST(DrawCrackPaths, ClearsTheBitmapAndDrawsEveryPath)
{
    CrackNetwork net;
    ResetCrackNetwork(net, 300, 300);
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(0xFF123456);
    TDisplayOption opt = Options(false);
    DrawCrackPaths(image, net, 1.0f, {}, opt);
    EXPECT_EQ(image.pixel(150, 150), 0u); // cleared to transparent
    for (const QPoint p : {QPoint(150, 50), QPoint(250, 150), QPoint(150, 249), QPoint(49, 150)})
        EXPECT_EQ(image.pixel(p), QRgb(opt.LineBorderColor)) << p.x() << "," << p.y();
}

CrackNetwork TwoRegions()
{
    CrackNetwork net;
    ResetCrackNetwork(net, 400, 400);
    InsertWithCrossings(net, MakePath({{20, 200}, {380, 200}}));
    TrimAll(net);
    QStringList lines;
    RebuildRegions(net, lines);
    return net;
}

TEST(DrawSelectedRegions, DrawsOnlySelectedOutlinesAndRestoresThePainter)
{
    CrackNetwork net = TwoRegions();
    ASSERT_EQ(net.RegionCount(), 2);
    const TDisplayOption opt;

    QImage none = Blank(400, 400);
    {
        QPainter painter(&none);
        DrawSelectedRegions(painter, net, 1.0f, {}, opt);
    }
    EXPECT_EQ(none, Blank(400, 400));

    const int above = RegionAt(net, {200, 100});
    SelectRegion(net, above);
    QImage image = Blank(400, 400);
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 3.0));
        painter.setOpacity(0.5);
        DrawSelectedRegions(painter, net, 1.0f, {}, opt);
        EXPECT_EQ(painter.pen().widthF(), 3.0);
        EXPECT_EQ(painter.opacity(), 0.5);
    }
    // The outline of the region above, 5 wide at opacity 0.75, not filled; the region below is
    // not drawn apart from the shared line.
    const QRgb top = image.pixel(200, 50);
    EXPECT_TRUE(SameColour(top, opt.RegionSelectedColor));
    EXPECT_NEAR(qAlpha(top), 191, 2);
    EXPECT_EQ(qAlpha(image.pixel(200, 100)), 0);
    EXPECT_EQ(qAlpha(image.pixel(200, 350)), 0);
    EXPECT_GT(qAlpha(image.pixel(200, 200)), 150);
}

TEST(DrawRegionPreview, NoRegionsGivesWhiteAtProjectSize)
{
    CrackNetwork net;
    ResetCrackNetwork(net, 120, 80);
    QImage image;
    Random random(1);
    DrawRegionPreview(image, net, 120, 80, random);
    ASSERT_EQ(image.size(), QSize(120, 80));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    QImage white(120, 80, QImage::Format_ARGB32);
    white.fill(0xFFFFFFFF);
    EXPECT_EQ(image, white);
}

TEST(DrawRegionPreview, EachRegionInItsOwnRandomColour)
{
    CrackNetwork net = TwoRegions();
    QImage image = Blank(50, 50); // resized by the preview
    Random random(99);
    DrawRegionPreview(image, net, 400, 400, random);
    ASSERT_EQ(image.size(), QSize(400, 400));

    Random same(99);
    AlphaColor colours[2];
    for (AlphaColor& c : colours)
        c = 0xFF000000u + AlphaColor(same.Below(0xFFFFFF));
    EXPECT_EQ(image.pixel(200, 100), QRgb(colours[RegionAt(net, {200, 100})]));
    EXPECT_EQ(image.pixel(200, 300), QRgb(colours[RegionAt(net, {200, 300})]));
    EXPECT_EQ(image.pixel(20, 20), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(380, 380), 0xFFFFFFFFu);

    // Each call picks new colours.
    QImage again;
    DrawRegionPreview(again, net, 400, 400, random);
    EXPECT_NE(again.pixel(200, 100), image.pixel(200, 100));
}

} // namespace
} // namespace tess
