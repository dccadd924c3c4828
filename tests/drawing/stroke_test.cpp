#include "drawing/stroke.h"

#include "crack/crack_path.h"
#include "drawing/smoothing.h"

#include "line_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tess {
namespace {

using test::Alpha;
using test::ColorNear;
using test::MakeLine;

QImage Render(const Tooline& line, bool showCP, LineDrawContext context = {})
{
    QImage img = test::BlankImage();
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    line.Draw(painter, TPointF{0, 0}, showCP, false, false, context);
    painter.end();
    return img;
}

int PaintedPixels(const QImage& img, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += Alpha(img, x, y) > 0;
    return n;
}

// Markers are circles of radius 9 around each control point; at half-pixel positions the pixel
// 9 above a control point lies fully inside the stroke.
TEST(DrawLine, MarkersRunFromRedToBlue)
{
    const Tooline line = MakeLine(TLineType::LTbSPLine, {{50.5f, 100.5f}, {150.5f, 100.5f}, {250.5f, 100.5f}});
    const QImage img = Render(line, true);
    EXPECT_EQ(img.pixel(50, 91), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(150, 91), 0xFF800080u);
    EXPECT_EQ(img.pixel(250, 91), 0xFF0000FFu);
    EXPECT_TRUE(ColorNear(img.pixel(200, 100), 0xFF000000u)); // the curve itself

    const QImage plain = Render(line, false);
    EXPECT_EQ(Alpha(plain, 50, 91), 0);
    EXPECT_TRUE(ColorNear(plain.pixel(200, 100), 0xFF000000u));

    // A single control point: only its marker, in red.
    const QImage single = Render(MakeLine(TLineType::LTbSPLine, {{50.5f, 100.5f}}), true);
    EXPECT_TRUE(ColorNear(single.pixel(50, 91), 0xFFFF0000u));
    EXPECT_EQ(PaintedPixels(Render(MakeLine(TLineType::LTbSPLine, {{50.5f, 100.5f}}), false), QRect(0, 0, 400, 400)), 0);
}

TEST(DrawLine, TwoPointSplineIsOneStraightSegment)
{
    const Tooline line = MakeLine(TLineType::LTbSPLine, {{40.5f, 40.5f}, {360.5f, 360.5f}});
    const QImage img = Render(line, false);
    for (int i : {60, 120, 200, 300, 340})
        EXPECT_TRUE(ColorNear(img.pixel(i, i), 0xFF000000u)) << i;
    EXPECT_EQ(Alpha(img, 200, 195), 0);
    EXPECT_EQ(Alpha(img, 200, 205), 0);
}

TEST(DrawLine, ClosedRegionOfFourPointsIsDrawnAsALoop)
{
    const Tooline region = MakeLine(TLineType::LTSpRegion, {{100.5f, 100.5f}, {300.5f, 100.5f}, {300.5f, 300.5f}, {100.5f, 300.5f}});
    Tcp200 sp;
    region.GetSmoothPoints(0, 3, 0, 0, 0, sp);
    const QImage img = Render(region, false);
    const TPointF closing = sp.p[175].P; // between the last and the first control point
    EXPECT_LT(closing.x, 100.0f);
    EXPECT_GT(Alpha(img, int(closing.x), int(closing.y)), 200);

    // The same three-point region is an open curve: nothing left of its first point.
    const Tooline open = MakeLine(TLineType::LTSpRegion, {{100.5f, 100.5f}, {300.5f, 100.5f}, {300.5f, 300.5f}});
    EXPECT_EQ(PaintedPixels(Render(open, false), QRect(0, 150, 95, 250)), 0);
}

TEST(DrawLine, TearerDrawsOnlyItsMarkers)
{
    const Tooline tearer = MakeLine(TLineType::LTtearer, {{50.5f, 100.5f}, {250.5f, 100.5f}});
    const QImage img = Render(tearer, true);
    EXPECT_TRUE(ColorNear(img.pixel(50, 91), 0xFFFF0000u));
    EXPECT_TRUE(ColorNear(img.pixel(250, 91), 0xFF0000FFu));
    EXPECT_EQ(Alpha(img, 150, 100), 0);
    EXPECT_EQ(PaintedPixels(Render(tearer, false), QRect(0, 0, 400, 400)), 0);
}

TEST(DrawLine, StrokeColourOfSelectedPolylineAndPolygonClosure)
{
    Tooline polygon = MakeLine(TLineType::LTPolygon, {{50, 100.5f}, {350, 100.5f}, {350, 300.5f}});
    polygon.data.Color = 0xFF0000FFu;
    QImage img = Render(polygon, false);
    EXPECT_TRUE(ColorNear(img.pixel(200, 100), 0xFF0000FFu));
    EXPECT_GT(Alpha(img, 200, 200), 200); // closing segment back to the first point

    polygon.LineType = TLineType::LTpolyline;
    EXPECT_EQ(Alpha(Render(polygon, false), 200, 200), 0);

    polygon.Selected = true;
    img = Render(polygon, false);
    EXPECT_TRUE(ColorNear(img.pixel(200, 100), kSelectedLineColor));
}

TEST(DrawLine, CircularArrayCopiesAreTurnedAboutTheProjectCentreInAHalvedColour)
{
    Tooline line = MakeLine(TLineType::LTpolyline, {{220, 100.5f}, {380, 100.5f}});
    line.data.Color = 0xFF0000FEu;
    line.IsArrayed = true;
    line.Ainfo.Amode = kCircularArrayMode;
    line.Ainfo.CA_Count = 2;
    line.Ainfo.CA_Step = 180.0f;
    const QImage img = Render(line, false, LineDrawContext{400, 401, 50.8f});
    EXPECT_TRUE(ColorNear(img.pixel(300, 100), 0xFF0000FEu));
    // (300, 100.5) turned by 180 degrees about (200, 200.5) is (100, 300.5).
    EXPECT_TRUE(ColorNear(img.pixel(100, 300), 0x7F80007Fu));
}

// Samples the stroke along the outline polygon, one pixel step at a time, and returns the share of
// samples that land on painted pixels.
double PaintedShareAlong(const QImage& img, const std::vector<TPointF>& outline)
{
    int painted = 0, all = 0;
    for (size_t i = 1; i < outline.size(); ++i) {
        const double len = Distance(outline[i - 1], outline[i]);
        for (double d = 0; d < len; d += 1.0) {
            const double f = d / len;
            const double x = outline[i - 1].x + (outline[i].x - outline[i - 1].x) * f;
            const double y = outline[i - 1].y + (outline[i].y - outline[i - 1].y) * f;
            painted += Alpha(img, int(std::floor(x)), int(std::floor(y))) > 128;
            ++all;
        }
    }
    return double(painted) / all;
}

TEST(DrawLine, EllipseOfTwoPointsIsADashedCircleAndOfThreeASolidEllipse)
{
    const Tooline circle = MakeLine(TLineType::LTEllipse, {{300.5f, 300.5f}, {360.5f, 300.5f}});
    QImage img = Render(circle, false);
    const double dashed = PaintedShareAlong(img, circle.EllipseOutlinePoints());
    EXPECT_GT(dashed, 0.3);
    EXPECT_LT(dashed, 0.9);

    const Tooline ellipse = MakeLine(TLineType::LTEllipse, {{300.5f, 300.5f}, {360.5f, 300.5f}, {300.5f, 260.5f}});
    img = Render(ellipse, false);
    EXPECT_GT(PaintedShareAlong(img, ellipse.EllipseOutlinePoints()), 0.97);
    EXPECT_GT(Alpha(img, 300, 260), 200); // through the third control point

    // After drawing, the pen is solid again.
    QImage after = test::BlankImage();
    QPainter painter(&after);
    circle.Draw(painter, {0, 0}, false, false, false, {});
    EXPECT_EQ(painter.pen().style(), Qt::SolidLine);
}

TEST(DrawLine, EllipseWritesItsPointCountInTheTopLeftBox)
{
    const Tooline ellipse = MakeLine(TLineType::LTEllipse, {{300.5f, 300.5f}, {360.5f, 300.5f}, {300.5f, 260.5f}});
    const QImage img = Render(ellipse, false);
    QRect ink;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 250; ++x)
            if (Alpha(img, x, y) > 0)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(0, 0, 200, 100).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_NEAR(ink.center().x(), 100, 12);
    EXPECT_NEAR(ink.center().y(), 50, 8);
    EXPECT_LT(ink.width(), 40); // a short number, not a long text
}

struct OutlineCase {
    const char* name;
    TPointF M, U, V;
};

TEST(EllipseOutline, IsAClosedLoopOnTheEllipseThatFitsACrackPath)
{
    const OutlineCase cases[] = {
        {"circle", {100, 100}, {160, 100}, {160, 100}},
        {"ellipse turned", {100, 100}, {130, 140}, {60, 130}},
        {"huge", {0, 0}, {1e5f, 0}, {0, 3e4f}},
        {"thin", {100, 100}, {400, 100}, {100, 100.01f}},
        {"a = 0", {100, 100}, {100, 100}, {100, 180}},
        {"b = 0", {100, 100}, {180, 100}, {100, 100}},
        {"all at the centre", {7, 7}, {7, 7}, {7, 7}},
    };
    for (const OutlineCase& c : cases) {
        const std::vector<TPointF> q = EllipseOutline(c.M, c.U, c.V);
        ASSERT_GE(q.size(), 5u) << c.name;
        EXPECT_LE(int(q.size()), kMaxEllipsePoints) << c.name;
        EXPECT_EQ(q.front(), q.back()) << c.name;

        const double a = Distance(c.U, c.M), b = Distance(c.V, c.M);
        const double tol = 0.05 * std::max(a, b);
        if (b > 0) {
            double nearest = 1e30;
            for (TPointF p : q)
                nearest = std::min(nearest, Distance(p, c.V));
            EXPECT_LT(nearest, 1e-3 * std::max(1.0, b)) << c.name << ": passes through V";
        }
        // Every point lies on the ellipse, every chord within the tolerance of it: measured in the
        // frame whose y axis runs from M towards V.
        const double theta = AngleOf(c.M, c.V) + kPi / 2;
        for (size_t i = 0; i < q.size(); ++i) {
            const double dx = q[i].x - c.M.x, dy = q[i].y - c.M.y;
            const double lx = dx * std::cos(theta) + dy * std::sin(theta);
            const double ly = -dx * std::sin(theta) + dy * std::cos(theta);
            if (a > 0 && b > 0) {
                EXPECT_NEAR(std::hypot(lx / a, ly / b), 1.0, 1e-3) << c.name << " point " << i;
            } else {
                EXPECT_LE(std::hypot(lx, ly), std::max(a, b) * 1.0001 + 1e-4) << c.name;
            }
        }
        if (a == b && a > 0) {
            for (size_t i = 1; i < q.size(); ++i) {
                const TPointF mid{(q[i - 1].x + q[i].x) / 2, (q[i - 1].y + q[i].y) / 2};
                EXPECT_LE(a - Distance(mid, c.M), tol) << c.name << " chord " << i;
            }
        }
    }
}

// Every point of every chord within 0.25 pixels of the true ellipse, as far as 199 points allow
// (a larger half-axis of about 1900 pixels); beyond that the outline keeps to the point limit.
TEST(EllipseOutline, ChordsStayWithinAQuarterPixelOfTheEllipse)
{
    const OutlineCase cases[] = {
        {"small circle", {50, 50}, {53, 50}, {53, 50}},
        {"circle", {300, 300}, {360, 300}, {360, 300}},
        {"turned", {1000, 800}, {1260, 950}, {900, 980}},
        {"large", {2000, 2000}, {3800, 2000}, {2000, 1200}},
        {"flat", {500, 500}, {1400, 500}, {500, 480}},
    };
    for (const OutlineCase& c : cases) {
        const std::vector<TPointF> q = EllipseOutline(c.M, c.U, c.V);
        EXPECT_LE(int(q.size()), kMaxEllipsePoints) << c.name;
        const double a = Distance(c.U, c.M), b = Distance(c.V, c.M);
        const double theta = AngleOf(c.M, c.V) + kPi / 2;
        double worst = 0;
        for (size_t i = 1; i < q.size(); ++i) {
            for (int m = 0; m <= 16; ++m) {
                const double t = m / 16.0;
                const double dx = q[i - 1].x + t * (q[i].x - q[i - 1].x) - c.M.x;
                const double dy = q[i - 1].y + t * (q[i].y - q[i - 1].y) - c.M.y;
                const double lx = dx * std::cos(theta) + dy * std::sin(theta);
                const double ly = -dx * std::sin(theta) + dy * std::cos(theta);
                // Distance to the ellipse to first order: |F| / |grad F| for F = (x/a)^2 + (y/b)^2 - 1.
                const double f = lx * lx / (a * a) + ly * ly / (b * b) - 1;
                const double g = 2 * std::hypot(lx / (a * a), ly / (b * b));
                worst = std::max(worst, std::fabs(f) / g);
            }
        }
        EXPECT_LE(worst, 0.25) << c.name << " with " << q.size() << " points";
    }
    // Too large for 0.25 pixels within the limit: as many points as allowed, still on the ellipse.
    const std::vector<TPointF> huge = EllipseOutline({0, 0}, {1e5f, 0}, {0, 3e4f});
    EXPECT_GE(int(huge.size()), kMaxEllipsePoints - 4);
    EXPECT_LE(int(huge.size()), kMaxEllipsePoints);
    // A small circle needs few points.
    EXPECT_LT(EllipseOutline({50, 50}, {53, 50}, {53, 50}).size(), 20u);
}

} // namespace
} // namespace tess
