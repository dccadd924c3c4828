// The Clipper wrapper: areas of boolean results and offsets, and convex splitting that keeps the
// area, the vertex limit and convexity on concave shapes, holes and many-cornered shapes.

#include "geometry/polygon_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tess {
namespace {

Polygon Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

Polygon Circle(double cx, double cy, double r, int n)
{
    Polygon p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

TEST(PolygonClip, BooleansAndOffsets)
{
    const Polygons a{Rect(0, 0, 10, 10)}, b{Rect(5, 5, 15, 15)};
    EXPECT_NEAR(Area(Intersect(a, b)), 25.0, 1e-6);
    EXPECT_NEAR(Area(Subtract(a, b)), 75.0, 1e-6);
    EXPECT_NEAR(Area(Unite({a[0], b[0]})), 175.0, 1e-6);
    // A clockwise loop is filled all the same, and results come out counter-clockwise.
    Polygon cw = a[0];
    std::reverse(cw.begin(), cw.end());
    const Polygons u = Unite({cw});
    ASSERT_EQ(u.size(), 1u);
    EXPECT_GT(SignedArea(u[0]), 0.0);
    // Shrinking a square keeps its corners sharp; growing rounds them.
    EXPECT_NEAR(Area(Offset(a, -1.0)), 64.0, 1e-3);
    EXPECT_NEAR(Area(Offset(a, 1.0)), 100.0 + 40.0 + std::numbers::pi, 0.1);
    EXPECT_TRUE(Offset(a, -5.01).empty());
    // A hole: the ring's area, and it comes back as one component with its hole.
    const Polygons ring = Subtract(a, {Rect(3, 3, 7, 7)});
    EXPECT_NEAR(Area(ring), 84.0, 1e-6);
    const auto comps = Components(ring);
    ASSERT_EQ(comps.size(), 1u);
    EXPECT_EQ(comps[0].size(), 2u);
    EXPECT_EQ(Components({Rect(0, 0, 1, 1), Rect(5, 0, 6, 1)}).size(), 2u);

    // Mitred growth holds the round one and lies exactly delta out along straight edges, so a
    // neighbour exactly delta away is untouched by it; a sharp corner is squared off, not a spike.
    const Polygons mitred = OffsetMitred(a, 1.0);
    EXPECT_NEAR(Area(mitred), 144.0, 1e-6);
    EXPECT_NEAR(Area(Subtract(Offset(a, 1.0), mitred)), 0.0, 1e-6);
    EXPECT_NEAR(Area(Intersect(mitred, {Rect(11, 0, 20, 10)})), 0.0, 1e-6);
    const Polygons spike = OffsetMitred({{{0, 0}, {20, 0}, {0, 1}}}, 1.0);
    double reach = 0.0;
    for (const Polygon& p : spike)
        for (const PointD& q : p)
            reach = std::max(reach, q.x);
    EXPECT_LE(reach, 20.0 + 2.0 + 1e-6);
    EXPECT_NEAR(Area(Subtract(Offset({{{0, 0}, {20, 0}, {0, 1}}}, 1.0), spike)), 0.0, 1e-6);
}

TEST(PolygonClip, HalfPlaneCutsOfConvexPolygons)
{
    const Polygon square = Rect(0, 0, 10, 10);
    struct Case {
        PointD at, normal;
        double area;
    };
    const Case cases[] = {
        {{5, 0}, {1, 0}, 50.0},   // the right half
        {{5, 0}, {-1, 0}, 50.0},  // the left half
        {{0, 0}, {1, 1}, 100.0},  // through a corner, all of it on the kept side
        {{0, 0}, {-1, 1}, 50.0},  // along the diagonal
        {{-1, 0}, {-1, 0}, 0.0},  // nothing on the kept side
        {{3, 3}, {0, -2}, 30.0},  // a normal of any length
    };
    for (const Case& c : cases) {
        const Polygon cut = CutByHalfPlane(square, c.at, c.normal);
        EXPECT_NEAR(cut.empty() ? 0.0 : std::fabs(SignedArea(cut)), c.area, 1e-9) << c.at.x << "," << c.at.y;
        if (!cut.empty()) {
            EXPECT_TRUE(IsConvex(cut));
        }
    }
}

TEST(PolygonClip, ConvexPiecesCoverTheShapeWithinTheLimits)
{
    struct Case {
        const char* name;
        Polygons shape;
        int maxVertices;
    };
    const Polygon lshape{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    const Polygon star = [] {
        Polygon p;
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.0 : 8.0, a = 2 * std::numbers::pi * i / 10;
            p.push_back({r * std::cos(a), r * std::sin(a)});
        }
        return p;
    }();
    const Case cases[] = {
        {"L shape", {lshape}, 8},
        {"star", {star}, 8},
        {"ring", Subtract({Rect(0, 0, 10, 10)}, {Rect(3, 3, 7, 7)}), 8},
        {"circle of 40 corners", {Circle(0, 0, 10, 40)}, 8},
        {"circle into triangles", {Circle(0, 0, 10, 12)}, 3},
        {"square minus a bite", Subtract({Rect(0, 0, 10, 10)}, {Circle(10, 5, 3, 24)}), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Polygon> pieces = ConvexPieces(c.shape, c.maxVertices);
        ASSERT_FALSE(pieces.empty());
        double total = 0.0;
        for (const Polygon& p : pieces) {
            EXPECT_LE(int(p.size()), c.maxVertices);
            EXPECT_GE(p.size(), 3u);
            EXPECT_TRUE(IsConvex(p));
            total += SignedArea(p);
            // Inside the shape: nothing of the piece lies outside it.
            EXPECT_NEAR(Area(Subtract({p}, c.shape)), 0.0, 1e-4);
        }
        EXPECT_NEAR(total, Area(Unite(c.shape)), 1e-3);
        // The pieces do not overlap one another.
        for (size_t i = 0; i < pieces.size(); ++i)
            for (size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_NEAR(Area(Intersect({pieces[i]}, {pieces[j]})), 0.0, 1e-4);
    }
    // Dropping cheap corners keeps a piece whole, inside the shape.
    const std::vector<Polygon> dropped = ConvexPieces({Circle(0, 0, 10, 40)}, 8, 0.0, 50.0);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].size(), 8u);
    EXPECT_GT(SignedArea(dropped[0]), 0.85 * std::numbers::pi * 100);
}

} // namespace
} // namespace tess
