/*
 * Tests for placing tile polygons along a line. MakeShape builds a shape centred on the origin.
 * linewidthToTileID picks a width class, and TileShape and TileSpacing give that class's tile and
 * step. RotateAbout and PlaceShape turn and move shapes. LineToTiles samples the curve and puts a
 * turned tile wherever the distance since the last tile first passes the spacing. Expected values
 * are computed here independently: TileAngle reads a tile's heading from its first edge, and
 * AngleDiff wraps differences so that pi and -pi compare equal.
 */
#include "drawing/line_tiles.h"

#include "drawing/line.h"
#include "drawing/smoothing.h"

#include "line_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace tess {
namespace {

using test::MakeLine;

// NaN and the infinities serve as widths to check where class selection sends values with no whole
// part.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Angle of a placed tile: its first edge runs along +x before turning.
double TileAngle(const TtilePoly& t) { return AngleOf(t.Pts[1], t.Pts[0]); }

// a - b brought into (-pi, pi].
double AngleDiff(double a, double b) { return std::remainder(a - b, 2 * kPi); }

// Checks both coordinates within tol, labelling failures with what.
void ExpectPoint(TPointF got, TPointF want, double tol, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

// With width 20 and height 6, every corner lies at half-width 10 and half-height 3. An unknown
// kind such as 7 yields an empty shape.
TEST(MakeShape, BuildsTheFourKindsCentredOnTheOrigin)
{
    const struct {
        int kind;
        int count;
        std::vector<TPointF> points;
    } cases[] = {
        {kShapeRectangle, 4, {{-10, -3}, {10, -3}, {10, 3}, {-10, 3}}},
        {kShapeDiamond, 4, {{0, -3}, {10, 0}, {0, 3}, {-10, 0}}},
        {kShapeTriangle, 3, {{0, -3}, {10, 3}, {-10, 3}}},
        {7, 0, {}},
    };
    for (const auto& c : cases) {
        const TtilePoly shape = MakeShape(20, 6, c.kind);
        EXPECT_EQ(shape.Count, c.count) << "kind " << c.kind;
        EXPECT_EQ(shape.Center, (TPointF{0, 0}));
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(shape.Pts[i], c.points[i]) << "kind " << c.kind << " point " << i;
    }

    // The ellipse starts one step past +x and ends back on it, turning towards +y.
    const TtilePoly ellipse = MakeShape(20, 6, kShapeEllipse);
    // Point i lies at angle (i+1)·pi/18: Pts[8] is at 9·pi/18 = pi/2, which is (0,3), and Pts[35]
    // at 2pi is back on (10,0).
    ASSERT_EQ(ellipse.Count, kEllipseShapePoints);
    ExpectPoint(ellipse.Pts[0], {float(10 * std::cos(kPi / 18)), float(3 * std::sin(kPi / 18))}, 1e-5, "first");
    ExpectPoint(ellipse.Pts[8], {0, 3}, 1e-5, "quarter turn");
    ExpectPoint(ellipse.Pts[35], {10, 0}, 1e-5, "last");
    // Every point satisfies x²/100 + y²/9 = 1, that is, it lies on the ellipse.
    for (int i = 0; i < ellipse.Count; ++i) {
        const double x = ellipse.Pts[i].x / 10.0, y = ellipse.Pts[i].y / 3.0;
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-5) << i;
    }
    // Reserved bytes must come back zero.
    for (unsigned char b : ellipse.Reserved)
        EXPECT_EQ(b, 0);
}

// The cases show the width's whole part choosing the class in steps of 5: 4.99 gives 0, 5 gives 1,
// 34.99 gives 6. -0.5 still gives 0. Anything whose whole part is negative or 35 and over, plus
// infinities and NaN, lands in class 7. In every row the spacing is the tile width plus 5.
TEST(TileClasses, FollowTheWholeMillimetresOfTheBaseWidth)
{
    const struct {
        float width;
        int tileClass;
        float w, h, spacing;
    } cases[] = {
        {0, 0, 10, 10, 15},      {1, 0, 10, 10, 15},     {4.99f, 0, 10, 10, 15},
        {-0.5f, 0, 10, 10, 15},  {5, 1, 15, 10, 20},     {9.9f, 1, 15, 10, 20},
        {10, 2, 10, 15, 15},     {14, 2, 10, 15, 15},    {15, 3, 15, 15, 20},
        {20, 4, 20, 15, 25},     {25, 5, 15, 20, 20},    {30, 6, 20, 20, 25},
        {34.99f, 6, 20, 20, 25}, {35, 7, 25, 25, 30},    {40, 7, 25, 25, 30},
        {-1, 7, 25, 25, 30},     {1e30f, 7, 25, 25, 30}, {kInf, 7, 25, 25, 30},
        {-kInf, 7, 25, 25, 30},  {kNaN, 7, 25, 25, 30},
    };
    for (const auto& c : cases) {
        Tooline line;
        line.data.BaseWidth = c.width;
        const int k = linewidthToTileID(line);
        EXPECT_EQ(k, c.tileClass) << "width " << c.width;
        EXPECT_EQ(TileSpacing(k), c.spacing) << "width " << c.width;
        // Pts[0] and Pts[2] are opposite corners, so together they fix both the width and the
        // height.
        const TtilePoly shape = TileShape(k);
        ASSERT_EQ(shape.Count, 4);
        EXPECT_EQ(shape.Pts[0], (TPointF{-c.w / 2, -c.h / 2})) << "width " << c.width;
        EXPECT_EQ(shape.Pts[2], (TPointF{c.w / 2, c.h / 2})) << "width " << c.width;
    }
}

// Rotation is (x cos a − y sin a, x sin a + y cos a) about the centre. For example, (105,45) is
// (5,-5) from (100,50); at -pi/2 it becomes (-5,-5), giving (95,45).
TEST(RotateAbout, TurnsAboutTheCentreTowardsPlusY)
{
    const struct {
        TPointF p, centre;
        float angle;
        TPointF want;
    } cases[] = {
        {{10, 0}, {0, 0}, float(kPi / 2), {0, 10}},
        {{110, 50}, {100, 50}, float(kPi), {90, 50}},
        {{3, 4}, {3, 4}, 1.234f, {3, 4}},
        {{105, 45}, {100, 50}, float(-kPi / 2), {95, 45}},
        {{7, -2}, {1, 1}, 0.5f, {float(1 + 6 * std::cos(0.5) + 3 * std::sin(0.5)),
                                 float(1 + 6 * std::sin(0.5) - 3 * std::cos(0.5))}},
    };
    for (const auto& c : cases)
        ExpectPoint(RotateAbout(c.p, c.centre, c.angle), c.want, 1e-4, "rotate");

    // A placed shape keeps its size and has its centre where asked.
    const TtilePoly placed = PlaceShape(MakeShape(20, 10, kShapeRectangle), {100, 50}, float(kPi / 2));
    // PlaceShape turns the origin-centred shape and then moves it. Corner (-10,-5) turned by pi/2
    // becomes (5,-10); plus (100,50) that is (105,40).
    EXPECT_EQ(placed.Center, (TPointF{100, 50}));
    ExpectPoint(placed.Pts[0], {105, 40}, 1e-4, "corner 0");
    ExpectPoint(placed.Pts[1], {105, 60}, 1e-4, "corner 1");
    ExpectPoint(placed.Pts[2], {95, 60}, 1e-4, "corner 2");
    ExpectPoint(placed.Pts[3], {95, 40}, 1e-4, "corner 3");
}

// SegmentAngle(a,b) is minus the direction from b to a. Coincident points give 0. The tight
// tolerance also pins the sign at pi: (0,20) must negate to +pi, not -pi.
TEST(SegmentAngle, NegatedIsTheDirectionOfTravel)
{
    const TPointF b{10, 20};
    const struct {
        TPointF a;
        double direction;
    } cases[] = {
        {{20, 20}, 0},           {{0, 20}, kPi},          {{10, 30}, kPi / 2},
        {{10, 10}, -kPi / 2},    {{20, 30}, kPi / 4},     {{0, 30}, 3 * kPi / 4},
        {{0, 10}, -3 * kPi / 4}, {{20, 10}, -kPi / 4},    {{10, 20}, 0},
        {{13, 24}, std::atan2(4.0, 3.0)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(-SegmentAngle(c.a, b), c.direction, 1e-12) << c.a.x << "," << c.a.y;
}

TEST(LineToTiles, StraightLineGetsTilesEverySpacingTurnedAlongIt)
{
    // 999 steps of 0.1001 pixels: the distance first exceeds 15 after 150 steps.
    Tooline line = MakeLine(TLineType::LTbSPLine, {{0, 0}, {100, 0}});
    // Width 1 is class 0: 10×10 tiles every 15. Tiles sit at samples 0, 150, …, 900, giving 7,
    // since 1050 is past the last sample.
    LineToTiles(line);
    EXPECT_NEAR(line.LineLength, 100.0f, 1e-3);
    ASSERT_EQ(line.Tilecount(), 7);
    for (int t = 0; t < 7; ++t) {
        const TtilePoly& tile = line.Tiles[size_t(t)];
        const float x = float(100.0 * (150 * t) / 999.0);
        ExpectPoint(tile.Center, {x, 0}, 1e-3, "centre");
        ASSERT_EQ(tile.Count, 4);
        ExpectPoint(tile.Pts[0], {x - 5, -5}, 1e-3, "corner 0");
        ExpectPoint(tile.Pts[2], {x + 5, 5}, 1e-3, "corner 2");
    }

    // Reversed, the tiles turn by pi; running down the picture, by pi/2.
    const struct {
        TPointF from, to;
        double angle;
    } directions[] = {{{100, 0}, {0, 0}, kPi}, {{0, 0}, {0, 100}, kPi / 2}, {{0, 100}, {0, 0}, -kPi / 2}};
    // Each direction still yields 7 tiles, all headed along the travel.
    for (const auto& d : directions) {
        Tooline other = MakeLine(TLineType::LTbSPLine, {d.from, d.to});
        LineToTiles(other);
        ASSERT_EQ(other.Tilecount(), 7);
        for (const TtilePoly& tile : other.Tiles)
            EXPECT_NEAR(AngleDiff(TileAngle(tile), d.angle), 0.0, 1e-5);
    }
}

// On this 100-long vertical line, spacing s takes the first sample count above s/0.1001. Class 1
// (spacing 20) needs 200 steps, giving tiles at 0 to 800: 5. Class 7 (spacing 30) needs 300,
// giving tiles at 0, 300, 600, 900: 4.
TEST(LineToTiles, WidthClassSetsTileSizeAndSpacing)
{
    const struct {
        float width;
        int tiles;
        double along, across;
    } cases[] = {{1, 7, 10, 10}, {5, 5, 15, 10}, {12, 7, 10, 15}, {40, 4, 25, 25}, {-3, 4, 25, 25}};
    for (const auto& c : cases) {
        Tooline line = MakeLine(TLineType::LTbSPLine, {{0, 50}, {0, 150}});
        line.data.BaseWidth = c.width;
        LineToTiles(line);
        ASSERT_EQ(line.Tilecount(), c.tiles) << "width " << c.width;
        const TtilePoly& tile = line.Tiles.back();
        // The width lies along the line (here +y), the height across it.
        EXPECT_NEAR(Distance(tile.Pts[0], tile.Pts[1]), c.along, 1e-3) << "width " << c.width;
        EXPECT_NEAR(Distance(tile.Pts[1], tile.Pts[2]), c.across, 1e-3) << "width " << c.width;
        EXPECT_NEAR(tile.Pts[1].y - tile.Pts[0].y, c.along, 1e-3) << "width " << c.width;
    }
}

TEST(LineToTiles, CurveTilesSitOnSamplesAndFollowTheirDirection)
{
    Tooline line = MakeLine(TLineType::LTbSPLine, {{20, 200}, {150, 40}, {300, 220}, {380, 90}});
    // Width 7 is class 1, whose spacing TileSpacing(1) drives the walk below.
    line.data.BaseWidth = 7;
    LineToTiles(line);
    auto samples = std::make_unique<Tcp1k>();
    // The samples are taken from point 0 to point 3, the same curve LineToTiles walks.
    line.GetSmoothPoints1k(0, 3, 0, 0, 0, *samples);

    // Walk the samples: a tile sits exactly where the distance since the last one first exceeds
    // the spacing, turned along the travel to the next sample, and nowhere else.
    ASSERT_GT(line.Tilecount(), 10);
    ASSERT_LT(line.Tilecount(), kMaxTilesAlongLine);
    size_t tile = 0;
    float run = 0.0f;
    // Samples 0 to 998 are walked; reading i+1 uses sample 999 for the last heading.
    for (int i = 0; i <= 998; ++i) {
        if (i > 0)
            run += float(Distance(samples->p[i - 1].P, samples->p[i].P));
        const bool due = i == 0 || run > TileSpacing(1);
        if (!due) {
            // A sample not yet due must not carry the next expected tile.
            if (tile < line.Tiles.size()) {
                EXPECT_NE(line.Tiles[tile].Center, samples->p[i].P) << "sample " << i;
            }
            continue;
        }
        ASSERT_LT(tile, line.Tiles.size()) << "no tile at sample " << i;
        EXPECT_EQ(line.Tiles[tile].Center, samples->p[i].P) << "sample " << i;
        const double travel = AngleOf(samples->p[i + 1].P, samples->p[i].P);
        EXPECT_NEAR(AngleDiff(TileAngle(line.Tiles[tile]), travel), 0.0, 1e-4) << "sample " << i;
        // The run resets only where a tile is placed, so leftover distance is dropped rather than
        // carried.
        run = 0.0f;
        ++tile;
    }
    // No tiles beyond those the walk accounts for.
    EXPECT_EQ(tile, line.Tiles.size());
}

// At spacing 15, 5000 units would need about 333 tiles, but the count is capped at
// kMaxTilesAlongLine.
TEST(LineToTiles, StopsAtOneHundredAndReplacesEarlierTiles)
{
    Tooline longLine = MakeLine(TLineType::LTbSPLine, {{0, 0}, {5000, 0}});
    LineToTiles(longLine);
    EXPECT_EQ(longLine.Tilecount(), kMaxTilesAlongLine);
    LineToTiles(longLine);
    EXPECT_EQ(longLine.Tilecount(), kMaxTilesAlongLine) << "tiles are replaced, not added";

    Tooline single = MakeLine(TLineType::LTbSPLine, {{10, 10}});
    single.AddTile(TileShape(0));
    // With fewer than two points, earlier tiles are removed and none are added.
    LineToTiles(single);
    EXPECT_EQ(single.Tilecount(), 0);
    Tooline empty;
    empty.AddTile(TileShape(0));
    LineToTiles(empty);
    EXPECT_EQ(empty.Tilecount(), 0);
}

} // namespace
} // namespace tess
