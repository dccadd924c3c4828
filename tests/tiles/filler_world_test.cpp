// The tile filler without its window: shapes, region walls, commands, dragging, saving tiles as
// cells and loading them back, overlap colouring and drawing.

#include "tiles/filler_world.h"

#include "base/error.h"
#include "base/random.h"
#include "filler_fixtures.h"
#include "tiles/filler_draw.h"
#include "tiles/filler_overlap.h"
#include "tiles/filler_shapes.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tess {
namespace {

using test::MakeRectRegion;
using test::MakeSplitNetwork;
using test::SquareCell;

// Copies the m_count used vertices of a polygon into a vector, so shapes can be compared with
// SamePoints or searched with std::any_of.
std::vector<b2Vec2> Vertices(const b2PolygonShape& s) { return {s.m_vertices, s.m_vertices + s.m_count}; }

// True when both lists hold the same points (exactly), in any order.
bool SamePoints(std::vector<b2Vec2> a, std::vector<b2Vec2> b)
{
    // Orders points by x, then y. Both vectors are copies, so sorting leaves the callers' lists
    // alone. Duplicates count, so {p, p, q} and {p, q, q} differ, and a point with a NaN
    // coordinate never compares equal.
    auto less = [](const b2Vec2& p, const b2Vec2& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    // The size test comes first so that std::equal, which is given only b's begin, never reads
    // past b's end.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const b2Vec2& p, const b2Vec2& q) {
               return p.x == q.x && p.y == q.y;
           });
}

// Walks the world's body list and keeps what IsTile accepts, which leaves out the boundary and
// anchor bodies. The order is the world's list order, in which the newest body comes first.
std::vector<b2Body*> Tiles(const TileFiller& f)
{
    std::vector<b2Body*> tiles;
    for (b2Body* b = f.World()->GetBodyList(); b; b = b->GetNext())
        if (TileFiller::IsTile(b))
            tiles.push_back(b);
    return tiles;
}

// Returns the number of steps taken. It is 0 when every tile already sleeps and equals limit when
// the tiles never all fell asleep, so a caller can't tell that case from falling asleep on the
// last step.
int StepUntilAsleep(TileFiller& f, int limit = 6000)
{
    int steps = 0;
    while (steps < limit && !f.AllTilesAsleep()) {
        f.Step();
        ++steps;
    }
    return steps;
}

// The upper region of the split network, set up in a fresh filler.
struct UpperRegionFiller {
    // Members are initialised in declaration order: net must exist before k looks up the region
    // holding picture point (300, 150), and both must exist before the constructor body uses them.
    CrackNetwork net = MakeSplitNetwork();
    int k = RegionAt(net, {300, 150});
    TileFiller filler;
    UpperRegionFiller()
    {
        // Resetting first gives the world its gravity, since a fresh filler's world has none.
        filler.ResetFillerWorld();
        filler.SetupFillerRegion(net.CrackRegions.at(size_t(k)), k);
    }
    // World point of a picture point.
    b2Vec2 W(float px, float py) const
    {
        // Picture pixels map to world units at 0.005 per pixel, measured from the region's
        // top-left corner. With the upper region's bound starting at (50, 50), picture (300, 150)
        // becomes world (1.25, 0.5).
        const TRectF b = net.CrackRegions[size_t(k)].bound;
        return {(px - b.Left) * 0.005f, (py - b.Top) * 0.005f};
    }
};

// ---- shapes ----

TEST(FillerShapes, TableVerticesInWorldUnits)
{
    // At 0.01 world units per size unit, a 15 x 20 tile spans 0.15 x 0.2. Shape 0 is the box with
    // half extents 0.075 and 0.1, shape 1 halves the width, and indices 6 and -1 fall back to
    // shape 0.
    const float w = 15.0f, h = 20.0f;
    const float g = 0.15f; // w x 0.01 as a 32-bit float
    // r is the distance from the centre to each vertex of shape 4. Its vertices lie a third of a
    // turn apart, starting on the positive x axis.
    const float r = float(15.0 * 0.0057735);
    const float step = float(2.0 * 3.14159265358979323846 / 3.0);
    struct Case {
        int index;
        std::vector<b2Vec2> expected;
    };
    const std::vector<Case> cases = {
        {0, {{-0.075f, -0.1f}, {0.075f, -0.1f}, {0.075f, 0.1f}, {-0.075f, 0.1f}}},
        {1, {{-0.0375f, -0.1f}, {0.0375f, -0.1f}, {0.0375f, 0.1f}, {-0.0375f, 0.1f}}},
        {2, {{-g / 2, -g / 2}, {g / 2, g / 2}, {-g / 2, g / 2}}},
        {3, {{0.0f, -g / 4}, {g / 2, g / 4}, {-g / 2, g / 4}}},
        {4,
         {{r, 0.0f},
          {float(double(r) * std::cos(double(step))), float(double(r) * std::sin(double(step)))},
          {float(double(r) * std::cos(double(step + step))), float(double(r) * std::sin(double(step + step)))}}},
        {5, {{0.0f, float(-0.46593 * 0.15f)}, {float(0.25882 * 0.15f), 0.075f}, {float(-0.25882 * 0.15f), 0.075f}}},
        {6, {{-0.075f, -0.1f}, {0.075f, -0.1f}, {0.075f, 0.1f}, {-0.075f, 0.1f}}},
        {-1, {{-0.075f, -0.1f}, {0.075f, -0.1f}, {0.075f, 0.1f}, {-0.075f, 0.1f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const b2PolygonShape shape = TileShape(c.index, w, h);
        EXPECT_EQ(shape.m_radius, b2_polygonRadius);
        ASSERT_EQ(shape.m_count, int(c.expected.size()));
        // Box2D may reorder vertices when it builds the hull, so each expected vertex only has to
        // match some vertex within 1e-7.
        for (const b2Vec2& e : c.expected) {
            const auto v = Vertices(shape);
            EXPECT_TRUE(std::any_of(v.begin(), v.end(), [&](const b2Vec2& p) {
                return std::fabs(p.x - e.x) <= 1e-7f && std::fabs(p.y - e.y) <= 1e-7f;
            })) << e.x << "," << e.y;
        }
        // The list from TileShapeVertices must hold the shape's own points bit for bit, not just
        // points close to them.
        EXPECT_TRUE(SamePoints(Vertices(shape), TileShapeVertices(c.index, w, h)));
    }
    EXPECT_EQ(FillerShapeNames().at(4), QStringLiteral("Eq. Triangle "));
    EXPECT_EQ(FillerShapeNames().size(), kFillerShapeCount);
    // Shapes 2, 3 and 4 are built from the width alone, as the cases above show, so only the other
    // shapes report that they use the height.
    for (int i = 0; i < kFillerShapeCount; ++i)
        EXPECT_EQ(ShapeUsesHeight(i), i != 2 && i != 3 && i != 4) << i;

    // A width of 0.1 makes g 0.001 world units. TileShape reports such input with an Error instead
    // of passing it on to Box2D, and it does the same for a NaN height.
    EXPECT_THROW(TileShape(2, 0.1f, 15.0f), Error); // would weld into a degenerate triangle
    EXPECT_THROW(TileShape(0, 15.0f, std::numeric_limits<float>::quiet_NaN()), Error);
}

TEST(FillerShapes, RegularPolygonTakesThreeToEightVertices)
{
    // RegularPolygon returns false for counts outside 3..8. For accepted counts it gives exactly
    // the vertices that RegularPolygonVertices lists.
    b2PolygonShape shape;
    EXPECT_FALSE(RegularPolygon(shape, 0.1f, 2));
    EXPECT_FALSE(RegularPolygon(shape, 0.1f, 9));
    for (int n = 3; n <= 8; ++n) {
        ASSERT_TRUE(RegularPolygon(shape, 0.1f, n)) << n;
        EXPECT_EQ(shape.m_count, n);
        EXPECT_TRUE(SamePoints(Vertices(shape), RegularPolygonVertices(0.1f, n)));
    }
}

// Vertex lists from files: Box2D would abort the program on most of these.
TEST(FillerShapes, CheckedPolygonRefusesWhatBox2DCannotTake)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<b2Vec2> v;
        bool ok;
    };
    // Nine points on a circle of radius 0.1 at angles 0 to 8 radians. All of them are distinct
    // hull points, so none can be dropped and the list stays over the eight-vertex limit.
    std::vector<b2Vec2> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back({0.1f * std::cos(float(i)), 0.1f * std::sin(float(i))});
    // Any vertex order, inner points and points on an edge are accepted, since a valid hull can be
    // built from them. Refused are too few or too many hull points, points that weld or fall in a
    // line, slivers, NaN, points far from the origin and shapes larger than any tile.
    const std::vector<Case> cases = {
        {"square", {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}}, true},
        {"clockwise square", {{-0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, -0.1f}, {-0.1f, -0.1f}}, true},
        {"square with an inner point", {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.0f, 0.0f}, {0.1f, 0.1f}, {-0.1f, 0.1f}}, true},
        {"square with a point on an edge", {{-0.1f, -0.1f}, {0.0f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}}, true},
        {"nine vertices", nine, false},
        {"two vertices", {{0, 0}, {0.1f, 0}}, false},
        {"no vertices", {}, false},
        {"one point three times", {{0.01f, 0.01f}, {0.01f, 0.01f}, {0.01f, 0.01f}}, false},
        {"points that weld", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, false},
        {"collinear", {{-0.1f, 0}, {0, 0}, {0.1f, 0}}, false},
        {"almost collinear", {{-0.1f, 0}, {0, 1e-9f}, {0.1f, 0}}, false},
        {"sliver", {{-0.1f, 0}, {0.1f, 0}, {0, 0.0002f}}, false},
        {"NaN", {{0, 0}, {0.1f, 0}, {0, nan}}, false},
        {"far from the origin", {{500, 500}, {500.1f, 500}, {500, 500.1f}}, false},
        {"larger than any tile", {{-800, -800}, {800, -800}, {0, 800}}, false},
    };
    for (const Case& c : cases) {
        QString why;
        // why receives the reason for a refusal and is printed with the case name when the outcome
        // differs from ok.
        const auto shape = MakeCheckedPolygon(c.v.data(), int(c.v.size()), &why);
        EXPECT_EQ(shape.has_value(), c.ok) << c.name << ": " << why.toStdString();
        if (shape) {
            // Such a body can also turn dynamic without Box2D tripping over its mass data.
            b2World world({0, 0});
            b2BodyDef def;
            def.type = b2_dynamicBody;
            b2Body* body = world.CreateBody(&def);
            body->CreateFixture(&*shape, 1.0f);
            EXPECT_GT(body->GetInertia(), 0.0f) << c.name;
        }
    }
}

// ---- region walls ----

TEST(FillerRegion, OutlineBecomesClosedWallWithoutShortEdges)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    const TcrackRegion& region = u.net.CrackRegions[size_t(u.k)];
    EXPECT_EQ(f.FillerRegionIndex(), u.k);
    // FillerOrigin is the bound's top-left in cell-plan units, half a picture pixel each. The
    // filler's shape is shifted so its bound starts at 0, and the 500 x 250 pixel region becomes
    // 250 x 125 units.
    EXPECT_EQ(f.FillerOrigin().x, region.bound.Left * 0.5f);
    EXPECT_EQ(f.FillerOrigin().y, region.bound.Top * 0.5f);
    EXPECT_EQ(f.FillerShape().bound.Left, 0.0f);
    EXPECT_FLOAT_EQ(f.FillerShape().bound.Width(), 250.0f);
    EXPECT_FLOAT_EQ(f.FillerShape().bound.Height(), 125.0f);

    // The walls are edge fixtures on a single static body, each with density 1, friction 0.2 and
    // no bounce.
    ASSERT_NE(f.BoundaryBody(), nullptr);
    EXPECT_EQ(f.BoundaryBody()->GetType(), b2_staticBody);
    std::vector<const b2EdgeShape*> edges;
    for (const b2Fixture* fx = f.BoundaryBody()->GetFixtureList(); fx; fx = fx->GetNext()) {
        ASSERT_EQ(fx->GetType(), b2Shape::e_edge);
        EXPECT_FLOAT_EQ(fx->GetDensity(), 1.0f);
        EXPECT_FLOAT_EQ(fx->GetFriction(), 0.2f);
        EXPECT_FLOAT_EQ(fx->GetRestitution(), 0.0f);
        edges.push_back(static_cast<const b2EdgeShape*>(fx->GetShape()));
    }
    ASSERT_GE(edges.size(), 4u);
    // The outline repeats its junction points; no edge is shorter than the slop and the edges
    // chain end to start (Box2D lists fixtures newest first).
    EXPECT_LT(edges.size(), size_t(region.ct - 1));
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_GE(b2Distance(edges[i]->m_vertex1, edges[i]->m_vertex2), b2_linearSlop);
        if (i + 1 < edges.size()) {
            EXPECT_EQ(edges[i]->m_vertex1, edges[i + 1]->m_vertex2);
        }
    }
    const TRectF b = region.bound;
    // This is the same pixel-to-world mapping as UpperRegionFiller::W.
    auto v = [&](TPointF p) { return b2Vec2((p.x - b.Left) * 0.005f, (p.y - b.Top) * 0.005f); };
    // The oldest fixture starts exactly at the outline's first point. The newest fixture need only
    // end within the slop of the outline's last point.
    EXPECT_EQ(edges.back()->m_vertex1, v(region.pn[0]));
    EXPECT_LT(b2Distance(edges.front()->m_vertex2, v(region.pn[size_t(region.ct - 1)])), b2_linearSlop);
}

TEST(FillerRegion, ScaleLimitAndViewSize)
{
    // SetupFillerRegion returns the largest view scale. In both cases here it is 8000 divided by
    // the region's width in cell-plan units, capped at 5.
    TileFiller f;
    // 250 x 125 cell-plan units: 8000 / 250 = 32, so the limit is 5.
    EXPECT_FLOAT_EQ(f.SetupFillerRegion(MakeRectRegion(50, 50, 550, 300), 0), 5.0f);
    // The view adds 50 pixels on each side. A region of 250 x 125 units gives 350 x 225 at scale 1
    // and 600 x 350 at scale 2.
    EXPECT_EQ(f.ViewSize(1.0f), QSize(350, 225));
    EXPECT_EQ(f.ViewSize(2.0f), QSize(600, 350));
    // 20000 x 4000 pixels: 10000 units wide, so 0.8.
    EXPECT_FLOAT_EQ(f.SetupFillerRegion(MakeRectRegion(0, 0, 20000, 4000), 0), 0.8f);

    // Converting from view to world subtracts the 50-pixel margin and divides by 100 x scale: (250
    // - 50) / 200 = 1 and (150 - 50) / 200 = 0.5. WorldToView undoes this exactly.
    const b2Vec2 q = TileFiller::ViewToWorld(QPointF(250, 150), 2.0f);
    EXPECT_FLOAT_EQ(q.x, 1.0f);
    EXPECT_FLOAT_EQ(q.y, 0.5f);
    EXPECT_EQ(TileFiller::WorldToView(q, 2.0f), QPointF(250, 150));
}

// ---- commands ----

TEST(FillerCommands, AddButtonCyclesItsCountOnlyOnceActive)
{
    // A fresh filler starts in Move mode with a count of 1. The count cycles 1, 10, 50 and back to
    // 1, but a press advances it only while Add mode is already on.
    TileFiller f;
    EXPECT_EQ(f.FillerMode(), kFillerMove);
    EXPECT_EQ(f.AddCaption(), QStringLiteral("Add 1"));
    f.PressAdd();
    EXPECT_EQ(f.FillerMode(), kFillerAdd);
    EXPECT_EQ(f.AddCount(), 1);
    const char* captions[] = {"Add 10", "Add 50", "Add 1", "Add 10"};
    for (const char* caption : captions) {
        f.PressAdd();
        EXPECT_EQ(f.AddCaption(), QLatin1String(caption));
    }
    f.PressMove();
    EXPECT_EQ(f.FillerMode(), kFillerMove);
    f.PressAdd();
    EXPECT_EQ(f.AddCount(), 10) << "the first press after Move only switches the mode";
}

TEST(FillerCommands, AddModeDropsTheCountOfTilesAtThePointer)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    // The first press switches to Add mode, and the next two take the count to 10 and then to 50.
    f.PressAdd();
    f.PressAdd();
    f.PressAdd(); // 50
    const b2Vec2 q = u.W(300, 150);
    // The arguments after the point are a static flag, the shape index and the tile width and
    // height. Every tile in the batch starts at the same point and is dynamic unless the flag is
    // set.
    f.PointerDown(q, false, 0, 15, 15);
    ASSERT_EQ(f.TileCount(), 50);
    for (b2Body* b : Tiles(f)) {
        EXPECT_EQ(b->GetType(), b2_dynamicBody);
        EXPECT_EQ(b->GetPosition(), q);
        EXPECT_FLOAT_EQ(b->GetLinearDamping(), 0.2f);
        EXPECT_FLOAT_EQ(b->GetAngularDamping(), 0.2f);
        const b2Fixture* fx = b->GetFixtureList();
        EXPECT_FLOAT_EQ(fx->GetDensity(), 0.1f);
        EXPECT_FLOAT_EQ(fx->GetFriction(), 0.2f);
        EXPECT_FLOAT_EQ(fx->GetRestitution(), 0.5f);
        EXPECT_EQ(fx->GetNext(), nullptr);
    }
    // One step later the solver has begun to push them apart and every one of them overlaps.
    f.Step();
    for (b2Body* b : Tiles(f))
        EXPECT_TRUE(BodyOverlapsAny(b));
    f.PointerDown(q, true, 3, 15, 15); // Ctrl: static
    EXPECT_EQ(f.TileCount(), 100);
    // The second batch is static, and it heads the list because the world lists the newest bodies
    // first.
    EXPECT_EQ(Tiles(f).front()->GetType(), b2_staticBody);
}

TEST(FillerCommands, ShakeTwiceRestoresGravity)
{
    // Shake flips the world's gravity while Gravity() keeps the stored value, so a second shake
    // restores it.
    TileFiller f;
    f.ResetFillerWorld();
    EXPECT_EQ(f.World()->GetGravity(), b2Vec2(0, 9.8f));
    f.Shake();
    EXPECT_EQ(f.World()->GetGravity(), b2Vec2(0, -9.8f));
    EXPECT_EQ(f.Gravity(), b2Vec2(0, 9.8f)) << "the stored gravity stays";
    f.Shake();
    EXPECT_EQ(f.World()->GetGravity(), b2Vec2(0, 9.8f));

    // The indicator is 128 pixels square with its centre at (64, 64). A press at (128, 64)
    // therefore points straight right, giving angle 0 and gravity (9.8, 0).
    f.IndicatorDown(128, 64); // to the right
    EXPECT_FLOAT_EQ(f.GravityAngle(), 0.0f);
    EXPECT_FLOAT_EQ(f.World()->GetGravity().x, 9.8f);
    f.Shake();
    f.Shake();
    EXPECT_FLOAT_EQ(f.World()->GetGravity().x, 9.8f);
}

TEST(FillerCommands, FreshFillerHasNoGravityUntilReset)
{
    TileFiller f;
    // The constructor's world has no gravity. The stored gravity points down along +y at angle
    // pi/2 and is applied to the world by ResetFillerWorld.
    EXPECT_EQ(f.World()->GetGravity(), b2Vec2(0, 0));
    EXPECT_EQ(f.Gravity(), b2Vec2(0, 9.8f));
    EXPECT_FLOAT_EQ(f.GravityAngle(), float(kPi / 2));
}

TEST(FillerCommands, FreezeAndUnfreezeTouchOnlyTiles)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    // AddTile takes world x and y, width, height, shape index and a static flag, and it returns
    // the new body.
    for (int i = 0; i < 5; ++i)
        f.AddTile(0.5f + 0.2f * i, 0.5f, 15, 15, i, false);
    // Freeze makes every tile static, and Unfreeze makes them dynamic and wakes them. The boundary
    // and anchor bodies stay static throughout.
    f.Freeze();
    for (b2Body* b : Tiles(f))
        EXPECT_EQ(b->GetType(), b2_staticBody);
    f.Unfreeze();
    for (b2Body* b : Tiles(f)) {
        EXPECT_EQ(b->GetType(), b2_dynamicBody);
        EXPECT_TRUE(b->IsAwake());
    }
    EXPECT_EQ(f.BoundaryBody()->GetType(), b2_staticBody);
    EXPECT_EQ(f.AnchorBody()->GetType(), b2_staticBody);
}

TEST(FillerCommands, HoveringWithCtrlFreezesAndWithShiftUnfreezes)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    b2Body* tile = f.AddTile(1.0f, 0.5f, 15, 15, 0, false);
    // The flags are Ctrl, then Shift. Hovering with Ctrl freezes the tile under the pointer and
    // adding Shift unfreezes it. At (2.0, 0.5), past the tile's 0.075 half width, nothing changes.
    f.PointerMove({1.0f, 0.5f}, true, false);
    EXPECT_EQ(tile->GetType(), b2_staticBody);
    f.PointerMove({1.0f, 0.5f}, true, true); // Shift wins
    EXPECT_EQ(tile->GetType(), b2_dynamicBody);
    f.PointerMove({2.0f, 0.5f}, true, false); // nothing there
    EXPECT_EQ(tile->GetType(), b2_dynamicBody);
}

TEST(FillerCommands, DeleteFreeKeepsStaticTiles)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    f.AddTile(0.5f, 0.5f, 15, 15, 0, false);
    b2Body* kept = f.AddTile(1.0f, 0.5f, 15, 15, 0, true);
    f.AddTile(1.5f, 0.5f, 15, 15, 0, false);
    // DeleteFree removes only the dynamic tiles. Static tiles and the boundary body stay.
    f.DeleteFree();
    ASSERT_EQ(Tiles(f), std::vector<b2Body*>{kept});
    EXPECT_NE(f.BoundaryBody(), nullptr);
}

// ---- dragging ----

TEST(FillerDrag, MouseJointPullsTheTileAndIsForgottenWithItsBody)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    b2Body* tile = f.AddTile(1.0f, 0.6f, 15, 15, 0, false);
    // In Move mode, a press on a tile starts a drag with a mouse joint from the boundary body to
    // the tile. The joint's maximum force is 1000 times the tile's mass, and its stiffness comes
    // from 20 Hz with a damping ratio of 0.1.
    f.PointerDown({1.0f, 0.6f}, false, 0, 15, 15);
    ASSERT_NE(f.DragJoint(), nullptr);
    EXPECT_EQ(f.DragJoint()->GetBodyA(), f.BoundaryBody());
    EXPECT_EQ(f.DragJoint()->GetBodyB(), tile);
    EXPECT_FLOAT_EQ(f.DragJoint()->GetMaxForce(), 1000.0f * tile->GetMass());
    float stiffness, damping;
    b2LinearStiffness(stiffness, damping, 20.0f, 0.1f, f.BoundaryBody(), tile);
    EXPECT_FLOAT_EQ(f.DragJoint()->GetStiffness(), stiffness);

    // Moving the pointer moves the joint's target, and 60 steps pull the tile most of the way from
    // x = 1.0 to 1.5.
    f.PointerMove({1.5f, 0.6f}, false, false);
    for (int i = 0; i < 60; ++i)
        f.Step();
    EXPECT_GT(tile->GetPosition().x, 1.3f);

    // The wheel spins the dragged tile, and a positive delta gives a positive angular velocity.
    f.Wheel(120, false, false);
    f.Step();
    EXPECT_GT(tile->GetAngularVelocity(), 0.0f);

    // Destroying the dragged tile also destroys its joint, and the filler must drop its pointer to
    // that joint. Otherwise the later PointerUp and PointerMove would touch a joint that no longer
    // exists.
    f.DeleteFree();
    EXPECT_EQ(f.DragJoint(), nullptr);
    f.PointerUp(); // nothing left to destroy
    f.PointerMove({1.0f, 0.6f}, false, false);
}

TEST(FillerDrag, JointIsForgottenOnResetAndAnchorServesWithoutRegion)
{
    TileFiller f;
    f.ResetFillerWorld();
    b2Body* tile = f.AddTile(1.0f, 0.6f, 15, 15, 0, false);
    f.PointerDown({1.0f, 0.6f}, false, 0, 15, 15);
    ASSERT_NE(f.DragJoint(), nullptr);
    // With no region set up, the anchor body takes the boundary body's place as the joint's first
    // body.
    EXPECT_EQ(f.DragJoint()->GetBodyA(), f.AnchorBody());
    EXPECT_EQ(f.DragJoint()->GetBodyB(), tile);
    f.PointerDown({1.0f, 0.6f}, false, 0, 15, 15); // already dragging: nothing
    // The reset destroys the world, joint included, so the filler must forget the joint before the
    // PointerUp and Wheel that follow.
    f.ResetFillerWorld();
    EXPECT_EQ(f.DragJoint(), nullptr);
    f.PointerUp();
    f.Wheel(-120, false, false);

    // Picking empty space or an edge finds nothing.
    f.SetupFillerRegion(MakeRectRegion(50, 50, 550, 300), 0);
    // World (0, 0) is the region's top-left corner, which lies on the walls. Picking passes over
    // the edge fixtures, so no drag starts.
    f.PointerDown({0.0f, 0.0f}, false, 0, 15, 15);
    EXPECT_EQ(f.DragJoint(), nullptr);
}

// ---- saving and loading ----

TEST(FillerSave, TilesInsideTheRegionBecomeCellsOfIt)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    CellPlan plan;
    // Cells with region -1 lie outside every region and must be left as they are.
    AppendCell(plan, SquareCell(10, 10, 5, -1)); // outside every region: never touched

    // This tile sits at picture (300, 150) and is shape 1, 20 x 12, static and turned 0.3 radians.
    // The second tile's centre, at picture (300, 350), lies below the region, so it is counted as
    // Outside and not saved.
    b2Body* inside = f.AddTile(u.W(300, 150).x, u.W(300, 150).y, 20, 12, 1, true);
    inside->SetTransform(inside->GetPosition(), 0.3f);
    f.AddTile(u.W(300, 350).x, u.W(300, 350).y, 15, 15, 0, true); // centre below the region
    const FillerSaveResult r = f.SaveFillerChanges(plan);
    EXPECT_TRUE(r.Done);
    EXPECT_EQ(r.Saved, 1);
    EXPECT_EQ(r.Outside, 1);
    EXPECT_EQ(r.NotSaved, 0);
    ASSERT_EQ(plan.CellCount(), 2);
    // Existing cells keep their places, and the saved cell is appended after them.
    EXPECT_EQ(plan.Cells[0].Region, -1);

    const TCell& c = plan.Cells[1];
    EXPECT_EQ(c.Region, u.k);
    EXPECT_FLOAT_EQ(c.Pos.x, 150.0f); // picture (300, 150) in cell-plan units
    EXPECT_FLOAT_EQ(c.Pos.y, 75.0f);
    // HalfSize is 6, half the smaller of width and height. The next test's two tiles follow the
    // same pattern.
    EXPECT_EQ(c.HalfSize, 6.0f);
    EXPECT_FLOAT_EQ(c.CellAngle, 0.3f);
    EXPECT_EQ(c.WorldAngle, c.CellAngle);
    // Alongside the cell-plan position, the cell keeps the body's exact world pose in WorldX,
    // WorldY and WorldAngle.
    EXPECT_EQ(c.WorldX, inside->GetPosition().x);
    EXPECT_EQ(c.WorldY, inside->GetPosition().y);
    EXPECT_EQ(c.FillColor, 0xFFFFFFFFu);
    EXPECT_EQ(c.Tile, -1);
    ASSERT_EQ(c.OutlineCount, 4);
    ASSERT_EQ(c.LocalShapeCount, 4);
    const auto* poly = static_cast<const b2PolygonShape*>(inside->GetFixtureList()->GetShape());
    for (int i = 0; i < 4; ++i) {
        // LocalShape holds the fixture's body-frame vertices unchanged, in world units.
        EXPECT_EQ(c.LocalShape[i].x, poly->m_vertices[i].x);
        const b2Vec2 w = inside->GetWorldPoint(poly->m_vertices[i]);
        // Outline points are the world vertices in cell-plan units: world times 100 plus
        // FillerOrigin. One world unit is 200 picture pixels and one cell-plan unit is two.
        EXPECT_NEAR(c.Outline[i].x, w.x * 100 + f.FillerOrigin().x, 1e-4);
        EXPECT_NEAR(c.Outline[i].y, w.y * 100 + f.FillerOrigin().y, 1e-4);
        // The outline is the tile's own: half-width rectangle 5 x 6 units, turned by 0.3.
        EXPECT_NEAR(std::hypot(c.Outline[i].x - c.Pos.x, c.Outline[i].y - c.Pos.y), std::hypot(5.0, 6.0), 1e-3);
    }
}

TEST(FillerSave, EveryTileKeepsItsOwnHalfSize)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    // Sizes (10, 30) with shape 0 and (40, 20) with shape 5 give half sizes 5 and 10. The list
    // order is not relied on, hence the sort.
    f.AddTile(0.5f, 0.5f, 10, 30, 0, true);
    f.AddTile(1.0f, 0.5f, 40, 20, 5, true);
    CellPlan plan;
    f.SaveFillerChanges(plan);
    ASSERT_EQ(plan.CellCount(), 2);
    std::vector<float> sizes = {plan.Cells[0].HalfSize, plan.Cells[1].HalfSize};
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<float>{5.0f, 10.0f}));

    // Saved again after a reload, each tile keeps the size its cell held.
    f.DeleteAll();
    // DeleteAll clears the tiles and LoadRegionCells rebuilds them from the region's cells. Saving
    // again must give each tile the half size its cell held.
    f.LoadRegionCells(plan);
    CellPlan again;
    f.SaveFillerChanges(again);
    ASSERT_EQ(again.CellCount(), 2);
    std::vector<float> sizes2 = {again.Cells[0].HalfSize, again.Cells[1].HalfSize};
    std::sort(sizes2.begin(), sizes2.end());
    EXPECT_EQ(sizes2, sizes);
}

TEST(FillerSave, SaveAfterDeleteAllRemovesTheRegionsCells)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    CellPlan plan;
    // This cell belongs to the other region, index 1 - k, since the split network has two regions.
    // It must survive every save of this region.
    AppendCell(plan, SquareCell(150, 225, 5, 1 - u.k)); // a cell of the other region
    f.AddTile(0.5f, 0.5f, 15, 15, 0, true);
    f.AddTile(1.0f, 0.5f, 15, 15, 0, true);
    EXPECT_EQ(f.SaveFillerChanges(plan).Saved, 2);
    EXPECT_EQ(plan.CellCount(), 3);

    // DeleteAll removes the tiles but keeps the region and its walls. The save after it replaces
    // the region's two cells with nothing and reports them as Deleted.
    f.DeleteAll();
    EXPECT_EQ(f.TileCount(), 0);
    EXPECT_EQ(f.FillerRegionIndex(), u.k);
    EXPECT_NE(f.BoundaryBody(), nullptr);
    const FillerSaveResult r = f.SaveFillerChanges(plan);
    EXPECT_EQ(r.Deleted, 2);
    EXPECT_EQ(r.Saved, 0);
    ASSERT_EQ(plan.CellCount(), 1);
    EXPECT_EQ(plan.Cells[0].Region, 1 - u.k);
}

TEST(FillerSave, NothingHappensWithoutARegion)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    f.AddTile(0.5f, 0.5f, 15, 15, 0, true);
    // The reset drops the region, leaving index -1 and no boundary, yet AddTile still works on the
    // bare world.
    f.ResetFillerWorld();
    EXPECT_EQ(f.FillerRegionIndex(), -1);
    EXPECT_EQ(f.BoundaryBody(), nullptr);
    f.AddTile(0.5f, 0.5f, 15, 15, 0, true);

    CellPlan plan;
    AppendCell(plan, SquareCell(10, 10, 5, -1));
    AppendCell(plan, SquareCell(150, 75, 5, u.k));
    const QByteArray before = CellPlanToBytes(plan);
    // Without a region, saving reports not Done and leaves the plan unchanged byte for byte,
    // including the cell of region k.
    EXPECT_FALSE(f.SaveFillerChanges(plan).Done);
    EXPECT_EQ(CellPlanToBytes(plan), before) << "cells outside every region (-1) must survive";
    // DeleteAll does nothing without a region, and LoadRegionCells neither loads nor counts any
    // cell.
    f.DeleteAll();
    EXPECT_EQ(f.TileCount(), 1) << "Delete All needs a region to rebuild";
    EXPECT_EQ(f.LoadRegionCells(plan), 0);
    EXPECT_EQ(f.TileCount(), 1);
}

TEST(FillerSave, FullPlanSavesWhatFitsAndCountsTheRest)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    CellPlan plan;
    // Two free slots are left, so only two of the five tiles fit and the other three are counted
    // as NotSaved.
    for (int i = 0; i < kMaxCells - 2; ++i)
        AppendCell(plan, SquareCell(10, 10, 5, -1));
    for (int i = 0; i < 5; ++i)
        f.AddTile(0.3f + 0.3f * i, 0.5f, 15, 15, 0, true);
    const FillerSaveResult r = f.SaveFillerChanges(plan);
    EXPECT_EQ(r.Saved, 2);
    EXPECT_EQ(r.NotSaved, 3);
    EXPECT_EQ(plan.CellCount(), kMaxCells);
    // BodyToCell on a full plan throws Error and leaves the count at kMaxCells.
    EXPECT_THROW(f.BodyToCell(Tiles(f).front(), plan), Error);
    EXPECT_EQ(plan.CellCount(), kMaxCells);
}

TEST(FillerSave, ReopeningShowsSavedTilesAsStaticBodiesWhereTheyWere)
{
    UpperRegionFiller u;
    TileFiller& f = u.filler;
    // Measured from the indicator's centre at (64, 64), a press at (100, 100) points gravity down
    // and to the right. The stored gravity outlives the reset that follows.
    f.IndicatorDown(100, 100); // gravity toward the lower right corner: tiles turn as they settle
    f.ResetFillerWorld();
    f.SetupFillerRegion(u.net.CrackRegions[size_t(u.k)], u.k);
    for (int i = 0; i < 12; ++i)
        f.AddTile(0.4f + 0.15f * i, 0.3f + 0.02f * i, 15, 10, i % kFillerShapeCount, false);
    StepUntilAsleep(f, 3000);
    f.Freeze();

    struct Pose {
        float x, y, a;
    };
    std::vector<Pose> saved;
    for (b2Body* b : Tiles(f))
        saved.push_back({b->GetPosition().x, b->GetPosition().y, b->GetAngle()});

    CellPlan plan;
    // All twelve tiles must fit into the empty plan.
    ASSERT_EQ(f.SaveFillerChanges(plan).Saved, 12);

    // "Tile Planner" again: tag, reset, set up the selected region, load its cells.
    TagCellRegions(plan, u.net);
    for (const TCell& c : plan.Cells)
        EXPECT_EQ(c.Region, u.k);
    TileFiller reopened;
    reopened.ResetFillerWorld();
    reopened.SetupFillerRegion(u.net.CrackRegions[size_t(u.k)], u.k);
    // A return of 0 means no cell was skipped, and every loaded tile comes back static.
    EXPECT_EQ(reopened.LoadRegionCells(plan), 0);
    const std::vector<b2Body*> tiles = Tiles(reopened);
    ASSERT_EQ(tiles.size(), saved.size());
    bool turned = false;
    for (b2Body* b : tiles) {
        EXPECT_EQ(b->GetType(), b2_staticBody);
        // The list order may differ, so each tile is matched to a saved pose by position within
        // 1e-5. Its angle must then match exactly.
        auto match = std::find_if(saved.begin(), saved.end(), [&](const Pose& p) {
            return std::fabs(p.x - b->GetPosition().x) < 1e-5f && std::fabs(p.y - b->GetPosition().y) < 1e-5f;
        });
        ASSERT_NE(match, saved.end());
        EXPECT_EQ(b->GetAngle(), match->a);
        turned = turned || std::fabs(match->a) > 0.01f;
    }
    // turned guards the test: if no tile had turned, the exact angle check would prove little.
    EXPECT_TRUE(turned) << "the test should see turned tiles";
}

TEST(FillerLoad, CellsWithShapesBox2DCannotTakeAreSkippedAndCounted)
{
    TileFiller f;
    // A fresh filler is given a rectangle region with index 3. No ResetFillerWorld is needed
    // before loading cells.
    f.SetupFillerRegion(MakeRectRegion(50, 50, 550, 300), 3);
    CellPlan plan;
    AppendCell(plan, SquareCell(100, 60, 7.5f, 3)); // good
    TCell nine = SquareCell(120, 60, 7.5f, 3);
    // Nine vertices exceed the polygon vertex limit, so this cell is skipped.
    for (int i = 0; i < 9; ++i)
        nine.LocalShape[i] = {0.05f * std::cos(0.7f * float(i)), 0.05f * std::sin(0.7f * float(i))};
    nine.LocalShapeCount = 9;
    AppendCell(plan, nine);
    TCell flat = SquareCell(140, 60, 7.5f, 3);
    // Copying corners 1 and 0 over corners 2 and 3 leaves only two distinct points, a flat shape.
    flat.LocalShape[2] = flat.LocalShape[1];
    flat.LocalShape[3] = flat.LocalShape[0];
    AppendCell(plan, flat);
    TCell none = SquareCell(160, 60, 7.5f, 3);
    // A cell with no vertices at all.
    none.LocalShapeCount = 0;
    AppendCell(plan, none);
    TCell twenty = SquareCell(180, 60, 7.5f, 3);
    // A count of 20 is past any polygon's vertex limit.
    twenty.LocalShapeCount = 20;
    AppendCell(plan, twenty);
    AppendCell(plan, SquareCell(200, 60, 7.5f, 4)); // another region: not loaded

    // The return value is the number of skipped cells: the four bad cells of region 3. The region
    // 4 cell is neither loaded nor counted.
    EXPECT_EQ(f.LoadRegionCells(plan), 4);
    ASSERT_EQ(f.TileCount(), 1);
    b2Body* tile = Tiles(f).front();
    EXPECT_EQ(tile->GetType(), b2_staticBody);
    // Cell-plan (100, 60) is picture (200, 120). Taking away the bound's top-left (50, 50) at
    // 0.005 per pixel gives world (0.75, 0.35).
    EXPECT_NEAR(tile->GetPosition().x, (100 * 2 - 50) * 0.005f, 1e-6);
    EXPECT_NEAR(tile->GetPosition().y, (60 * 2 - 50) * 0.005f, 1e-6);
    // The tile's half size comes from the cell.
    EXPECT_EQ(TileFiller::TileHalfSize(tile), 7.5f);
}

// ---- determinism ----

TEST(FillerDeterminism, SameInputsGiveTheSameWorldBitForBit)
{
    // Two runs from the same inputs, including a Shake at step 100, must end in identical bits.
    // Two batches of 10 tiles give 20 tiles, or 60 floats.
    auto run = [] {
        TileFiller f;
        f.ResetFillerWorld();
        f.SetupFillerRegion(MakeRectRegion(50, 50, 550, 300), 0);
        f.PressAdd();
        f.PressAdd(); // 10
        f.PointerDown({1.0f, 0.5f}, false, 5, 15, 15);
        f.PointerDown({1.5f, 0.4f}, false, 2, 12, 12);
        for (int i = 0; i < 200; ++i) {
            f.Step();
            if (i == 100)
                f.Shake();
        }
        std::vector<float> state;
        for (b2Body* b : Tiles(f)) {
            state.push_back(b->GetPosition().x);
            state.push_back(b->GetPosition().y);
            state.push_back(b->GetAngle());
        }
        return state;
    };
    const std::vector<float> a = run();
    const std::vector<float> b = run();
    ASSERT_EQ(a.size(), 60u);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// ---- overlap colouring ----

TEST(FillerOverlap, FastColouringMatchesAllPairsOnManyWorlds)
{
    // A fixed seed makes the 40 worlds the same on every run. Each holds 20 to 79 tiles of shapes
    // 0..5 with random sizes and angles, about a quarter of them static.
    Random rng(77);
    for (int world = 0; world < 40; ++world) {
        TileFiller f;
        f.ResetFillerWorld();
        f.SetupFillerRegion(MakeRectRegion(50, 50, 450, 350), 0);
        const int n = 20 + int(rng.Below(60));
        for (int i = 0; i < n; ++i) {
            const float x = float(rng.Uniform(0.1, 1.9));
            const float y = float(rng.Uniform(0.1, 1.4));
            b2Body* b = f.AddTile(x, y, float(rng.Uniform(5, 30)), float(rng.Uniform(5, 30)), int(rng.Below(6)),
                                  rng.Below(4) == 0);
            b->SetTransform(b->GetPosition(), float(rng.Uniform(-3, 3)));
        }
        // Each world takes 0 to 39 steps, so some worlds are checked before any contacts exist.
        const int steps = int(rng.Below(40));
        for (int s = 0; s < steps; ++s)
            f.Step();
        // For every world, the fast colouring must give exactly the flags of the all-pairs
        // reference.
        const auto fast = OverlapFlags(*f.World());
        const auto reference = OverlapFlagsReference(*f.World());
        ASSERT_EQ(fast, reference) << "world " << world;
    }
}

TEST(FillerOverlap, StaticPairsWithoutContactsStillCount)
{
    TileFiller f;
    // Box2D makes no contacts between two static bodies, so the overlap of a and b can only be
    // found by testing their shapes directly.
    b2Body* a = f.AddTile(1.0f, 1.0f, 15, 15, 0, true);
    b2Body* b = f.AddTile(1.04f, 1.03f, 15, 15, 4, true);
    b->SetTransform(b->GetPosition(), 0.3f);
    b2Body* apart = f.AddTile(3.0f, 1.0f, 15, 15, 0, true);
    // touching sits 0.151 from apart's centre while their half widths add up to 0.15. The 0.001
    // gap must not count as an overlap.
    b2Body* touching = f.AddTile(3.0f + 0.15f + 0.001f, 1.0f, 15, 15, 0, false);
    f.Step();
    EXPECT_TRUE(BodyOverlapsAny(a));
    EXPECT_TRUE(BodyOverlapsAny(b));
    EXPECT_FALSE(BodyOverlapsAny(apart));
    EXPECT_FALSE(BodyOverlapsAny(touching));
    // Both colourings must agree on this world too.
    EXPECT_EQ(OverlapFlags(*f.World()), OverlapFlagsReference(*f.World()));
}

// ---- drawing ----

TEST(FillerDraw, ColoursByBodyState)
{
    TileFiller f;
    // A region of 250 x 125 units gives a 350 x 225 view at scale 1.
    f.SetupFillerRegion(MakeRectRegion(50, 50, 550, 300), 0);
    // At scale 1 world (x, y) is view (100x + 50, 100y + 50).
    f.AddTile(0.5f, 0.5f, 30, 30, 0, true);         // static: filled blue
    b2Body* awake = f.AddTile(1.5f, 0.5f, 30, 30, 0, false);
    f.AddTile(2.0f, 1.0f, 30, 30, 0, false);
    f.AddTile(2.04f, 1.03f, 30, 30, 5, false);      // overlapping pair: red
    EXPECT_EQ(FillerBodyColor(awake), kFillerAwakeColor);
    const QImage view = DrawFillerWorld(f, 1.0f);
    EXPECT_EQ(view.size(), QSize(350, 225));
    EXPECT_EQ(view.pixel(100, 100), kFillerStaticColor);
    // The awake tile spans view x 185 to 215 around its centre at 200, so its middle stays
    // background white.
    EXPECT_EQ(view.pixel(200, 100), 0xFFFFFFFFu) << "moving tiles are outlined only";
    // Lines are antialiased: look at the pixels on both sides of a line's position.
    auto strongest = [&](int x0, int x1, int y, auto score) {
        QRgb best = view.pixel(x0, y);
        for (int x = x0; x <= x1; ++x)
            if (score(view.pixel(x, y)) > score(best))
                best = view.pixel(x, y);
        return best;
    };
    const QRgb outline = strongest(184, 186, 100, [](QRgb c) { return 255 - qRed(c); }); // awake tile's left side, x = 185
    // The outline must be dark and have equal red and blue.
    EXPECT_LT(qRed(outline), 160);
    EXPECT_EQ(qRed(outline), qBlue(outline));
    // The overlapping pair at world (2.0, 1.0) has its left side at view x 235, which must be
    // drawn red.
    const QRgb red = strongest(234, 236, 150, [](QRgb c) { return qRed(c) - qGreen(c); }); // overlapping pair, x = 235
    EXPECT_GT(qRed(red) - qGreen(red), 100);
    // The region wall must be drawn in a blue tone.
    const QRgb wall = view.pixel(175, 50); // the boundary's top edge, y = 50
    EXPECT_GT(qBlue(wall) - qRed(wall), 100);

    awake->SetAwake(false);
    EXPECT_EQ(FillerBodyColor(awake), kFillerAsleepColor);

    // Painting only a part leaves the rest of a target alone.
    QImage part(350, 225, QImage::Format_ARGB32);
    // The target is pre-filled with a marker colour. Only the static tile under the 40 x 40
    // rectangle at (80, 80) may be painted over it.
    part.fill(0xFF123456u);
    {
        QPainter p(&part);
        PaintFillerWorld(p, f, 1.0f, QRect(80, 80, 40, 40));
    }
    EXPECT_EQ(part.pixel(100, 100), kFillerStaticColor);
    EXPECT_EQ(part.pixel(200, 100), 0xFF123456u);
}

TEST(FillerDraw, GravityIndicatorPointsAlongTheAngle)
{
    QImage indicator;
    // At angle pi/2 the line runs down from the centre (64, 64), and the circle reaches the left
    // border at (0, 64).
    DrawGravityIndicator(indicator, float(kPi / 2));
    ASSERT_EQ(indicator.size(), QSize(128, 128));
    EXPECT_LT(qRed(indicator.pixel(64, 100)), 100);  // the line, downward
    EXPECT_EQ(indicator.pixel(100, 64), 0xFFFFFFFFu); // not to the right
    EXPECT_LT(qRed(indicator.pixel(0, 64)), 160);    // the circle
    // Redrawing the same image at angle 0 turns the line to the right and leaves no trace of the
    // downward line.
    DrawGravityIndicator(indicator, 0.0f);
    EXPECT_LT(qRed(indicator.pixel(100, 64)), 100);
    EXPECT_EQ(indicator.pixel(64, 100), 0xFFFFFFFFu);
}

} // namespace
} // namespace tess
