/*
 * Tests the SVG importer. ImportSvgFile and ImportSvgBytes turn a page into pixel polylines for
 * the frame an SvgTarget describes, by its pixel size and PPI, placed either at actual size or
 * fitted. SvgPage reports a page's size in millimetres and its viewBox. Refused input surfaces as
 * an Error whose message starts with the given file name and a colon, followed by a reason.
 */
#include "drawing/svg_import.h"

#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tess {
namespace {

// TESS_TEST_DATA is pasted in front of the relative path by string-literal concatenation, so it
// must expand to a string literal.
const QString kFixture = QStringLiteral(TESS_TEST_DATA "/svg/nested_arcs.svg");

// Builds a target frame; the PPI sets pixels per millimetre, so 50.8 gives 2 and 76.2 gives 3.
SvgTarget Target(int w, int h, float ppi)
{
    SvgTarget t;
    t.WidthPx = w;
    t.HeightPx = h;
    t.PPI = ppi;
    return t;
}

double Dist(TPointF a, double x, double y) { return std::hypot(double(a.x) - x, double(a.y) - y); }

// Linear search with an absolute tolerance in pixels; any one point within tol is enough.
bool HasPointNear(const std::vector<TPointF>& line, double x, double y, double tol = 1e-3)
{
    for (const TPointF& p : line)
        if (Dist(p, x, y) <= tol)
            return true;
    return false;
}

// The page is 200 x 100 mm over a viewBox of 400 x 200: at 50.8 ppi (2 pixels a millimetre) one
// user unit is one picture pixel, so the expected points follow from the transforms alone.
TEST(SvgImport, NestedTransformsArcsAndCurvesAtActualSize)
{
    const SvgLines svg = ImportSvgFile(kFixture, SvgPlacement::ActualSize, Target(1000, 1000, 50.8f));
    EXPECT_NEAR(svg.SizeMm.width(), 200.0, 1e-9);
    EXPECT_NEAR(svg.SizeMm.height(), 100.0, 1e-9);
    // The count and the order circle, square, curves are both asserted, so the tests below index
    // the polylines by position.
    ASSERT_EQ(svg.Polylines.size(), 3u) << "circle, square, curves; the text left out, the filled and stroked square once";

    // Circle of radius 20 scaled by 2 around the layer's origin (100, 50), flattened within 0.25.
    const std::vector<TPointF>& circle = svg.Polylines[0];
    ASSERT_GT(circle.size(), 20u);
    EXPECT_TRUE(circle.front() == circle.back()) << "closed";
    double lo = 1e9, hi = 0.0;
    for (size_t i = 0; i < circle.size(); ++i) {
        // Each vertex lies on the radius 40 (20 scaled by 2), within 0.02.
        EXPECT_NEAR(Dist(circle[i], 100, 50), 40.0, 0.02);
        if (i > 0) {
            const TPointF m{(circle[i].x + circle[i - 1].x) / 2, (circle[i].y + circle[i - 1].y) / 2};
            lo = std::min(lo, Dist(m, 100, 50));
        }
        hi = std::max(hi, Dist(circle[i], 100, 50));
    }
    // Vertices sit on the circle, so a chord sags most at its midpoint; allowing 0.25 for
    // flattening plus the 0.02 vertex tolerance gives 39.73 as the lowest accepted midpoint
    // radius.
    EXPECT_GE(lo, 40.0 - 0.25 - 0.02) << "chords within the flattening tolerance";
    EXPECT_NEAR(hi, 40.0, 0.02);

    // Square (30,0)-(40,10), scaled by 2, turned by 30 degrees, moved to (100, 50).
    const std::vector<TPointF>& square = svg.Polylines[1];
    // Four corners plus a repeat of the first one closing the outline.
    ASSERT_EQ(square.size(), 5u);
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    for (auto [x, y] : {std::pair{60.0, 0.0}, {80.0, 0.0}, {80.0, 20.0}, {60.0, 20.0}})
        EXPECT_TRUE(HasPointNear(square, 100 + x * c - y * s, 50 + x * s + y * c)) << x << "," << y;

    // Curves mirrored by the matrix and moved: from (-20,0) to (120,0) become (280,50) - (420,50).
    const std::vector<TPointF>& curves = svg.Polylines[2];
    EXPECT_LT(Dist(curves.front(), 280, 50), 1e-3);
    EXPECT_LT(Dist(curves.back(), 420, 50), 1e-3);
    EXPECT_TRUE(HasPointNear(curves, 320, 50)) << "the arc ends at (20,0)";
    EXPECT_TRUE(HasPointNear(curves, 350, 50)) << "the curve at (50,0)";
    EXPECT_TRUE(HasPointNear(curves, 380, 50)) << "the smooth curve at (80,0)";
    // The quadratic (80,0)-(100,0) with control (90,20) peaks at y = 10, mirrored to 40.
    double peak = 1e9;
    for (const TPointF& p : curves)
        if (p.x > 380 && p.x < 400)
            peak = std::min(peak, double(p.y));
    EXPECT_NEAR(peak, 40.0, 0.25);

    // At another resolution the same page is bigger in pixels: 1.5 pixels a unit at 76.2 ppi.
    const SvgLines big = ImportSvgFile(kFixture, SvgPlacement::ActualSize, Target(1000, 1000, 76.2f));
    // 200 mm across at 3 pixels a millimetre over 400 units is 1.5 pixels a unit, so (280, 50)
    // moves to (420, 75).
    EXPECT_LT(Dist(big.Polylines[2].front(), 280 * 1.5, 50 * 1.5), 1e-2);
}

// Bounds are taken over every point of every polyline, not over the page.
TEST(SvgImport, FitFillsTheFrameCentred)
{
    const SvgLines svg = ImportSvgFile(kFixture, SvgPlacement::Fit, Target(1000, 800, 50.8f));
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const auto& line : svg.Polylines)
        for (const TPointF& p : line) {
            l = std::min(l, double(p.x));
            r = std::max(r, double(p.x));
            t = std::min(t, double(p.y));
            b = std::max(b, double(p.y));
        }
    // Wide drawing: fills the frame (50 .. 950) across and is centred down.
    EXPECT_NEAR(l, 50.0, 0.05);
    // The expected bounds leave 50 pixels on each side across; the 2:1 drawing then spans 900 by
    // about 450, so its top stays well below 50 and only its centre is pinned to 400.
    EXPECT_NEAR(r, 950.0, 0.05);
    EXPECT_NEAR((t + b) / 2, 400.0, 0.05);
    EXPECT_GT(t, 50.0);
}

TEST(SvgImport, RefusesFilesWithoutShapesNamingThem)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"only text", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\"><text x=\"1\" y=\"5\">a</text></svg>", "no drawable shape"},
        {"empty group", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><g/></svg>", "no drawable shape"},
        {"invisible", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><path d=\"M0 0 L5 5\" fill=\"none\" stroke=\"none\"/></svg>", "no drawable shape"},
        {"not svg", "<html><body/></html>", "not an SVG"},
        {"not xml", "PU0,0;PD10,10;", "not an SVG"},
        {"broken xml", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><path d=\"M0 0 L5 5\" stroke=\"#000\"/>", "not an SVG"},
    };
    for (const auto& c : cases) {
        try {
            // The file name passed here is the one each message must start with.
            ImportSvgBytes(c.bytes, QStringLiteral("art.svg"), SvgPlacement::Fit, Target(100, 100, 50.8f));
            ADD_FAILURE() << "accepted " << c.what;
        } catch (const Error& e) {
            // Only the prefix and a reason substring are checked, so a message's wording may
            // change around them.
            EXPECT_TRUE(e.message().startsWith(QLatin1String("art.svg: "))) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << c.what << ": " << e.what();
        }
    }
    // A path that does not exist throws the same Error type as content that is refused.
    EXPECT_THROW(ImportSvgFile(QStringLiteral("/no/such/file.svg"), SvgPlacement::Fit, Target(100, 100, 50.8f)), Error);
    // A page without any size cannot be placed at its actual size.
    EXPECT_THROW(ImportSvgBytes("<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L5 5\" stroke=\"#000\"/></svg>",
                                QStringLiteral("s.svg"), SvgPlacement::ActualSize, Target(100, 100, 50.8f)),
                 Error);
}

// Unitless and px lengths count at 96 a inch, so 96 is 25.4 mm. A missing viewBox becomes the size
// in px: 2in gives 192 by 96. A missing or percentage height follows the viewBox aspect: 72pt is
// 25.4 mm, and 30:15 gives 12.7; 5cm over 100:50 gives 25 mm.
TEST(SvgImport, PageSizesInEveryUnit)
{
    const struct {
        const char* root;
        double w, h;    // mm
        QRectF box;
    } cases[] = {
        {"width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\"", 210, 297, {0, 0, 210, 297}},
        {"width=\"2in\" height=\"1in\"", 50.8, 25.4, {0, 0, 192, 96}},
        {"width=\"96\" height=\"48px\"", 25.4, 12.7, {0, 0, 96, 48}},
        {"width=\"72pt\" viewBox=\"10,20 30 15\"", 25.4, 12.7, {10, 20, 30, 15}},
        {"viewBox=\"0 0 96 96\"", 25.4, 25.4, {0, 0, 96, 96}},
        {"width=\"5cm\" height=\"100%\" viewBox=\"0 0 100 50\"", 50, 25, {0, 0, 100, 50}},
    };
    for (const auto& c : cases) {
        QSizeF size;
        QRectF box;
        // SvgPage fills size and box through its out-parameters rather than returning them.
        SvgPage(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.root + "/>", QStringLiteral("x"), size, box);
        EXPECT_NEAR(size.width(), c.w, 1e-9) << c.root;
        EXPECT_NEAR(size.height(), c.h, 1e-9) << c.root;
        EXPECT_EQ(box, c.box) << c.root;
    }
}

} // namespace
} // namespace tess
