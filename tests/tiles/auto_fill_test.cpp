// Automatic tile filling: coverage of convex and irregular regions, saved cells that neither
// overlap nor leave their region and look exactly like hand-saved ones, determinism across seeds
// and thread counts, the same plan as "Tile Planner" + "Save Changes" region after region, and a
// cancelled or refused fill that leaves the plan as it was.

#include "tiles/auto_fill.h"

#include "../crack/region_networks.h"
#include "auto_fill_fixtures.h"
#include "filler_fixtures.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tess {
namespace {

using test::CheckSavedCells;

AutoFillParams Squares(float size = 15.0f)
{
    AutoFillParams p;
    p.Shape = 0;
    p.Width = size;
    p.Height = size;
    return p;
}

// A plan with cells of an earlier fill (another seed, region 0 of the network) and one foreign cell
// lying outside every region.
CellPlan EarlierPlan(const CrackNetwork& net)
{
    CellPlan plan;
    AutoFillParams p = Squares(20.0f);
    p.Seed = 77;
    AutoFillRegion(net, 0, plan, p);
    TCell foreign = EmptyCell();
    foreign.Pos = {-500.0f, -500.0f};
    foreign.Region = 3;
    AppendCell(plan, foreign);
    return plan;
}

TEST(AutoFill, ConvexRegionsWithSquaresReachThreeQuartersAndStayClean)
{
    struct Case {
        const char* name;
        CrackNetwork net;
        TPointF inside; // a point of the region to fill
    };
    // A square, and a quadrilateral with two slanting sides (the largest of the slanted network).
    const Case cases[] = {
        {"square", test::MakeSquaresNetwork(), {200, 200}},
        {"slanted", test::MakeSlantedNetwork(), {150, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int k = RegionAt(c.net, c.inside);
        ASSERT_GE(k, 0);
        CellPlan plan;
        const RegionFillResult r = AutoFillRegion(c.net, k, plan, Squares());
        EXPECT_EQ(r.Region, k);
        EXPECT_EQ(r.Tiles, plan.CellCount());
        EXPECT_EQ(r.Dropped, 0);
        EXPECT_GE(r.Coverage, 0.75) << r.Tiles << " tiles";
        EXPECT_NEAR(r.Coverage, 225.0 * r.Tiles / r.RegionArea, 1e-6);
        EXPECT_NEAR(r.RegionArea / OutlineArea(ScaleRegion(c.net.CrackRegions[size_t(k)], 0.5f)), 1.0, 1e-6);
        for (const TCell& cell : plan.Cells) {
            EXPECT_EQ(cell.Region, k);
            EXPECT_EQ(cell.HalfSize, 7.5f);
            EXPECT_EQ(cell.OutlineCount, 4);
        }
        EXPECT_EQ(CheckSavedCells(c.net, plan), "");
    }
}

// A closed line drawn inside a region makes a region of its own; the region around it holds no
// hole, so its tiles must be kept off the inner one.
TEST(AutoFill, TilesStayOffARegionNestedInside)
{
    // A line across the frame (border paths alone seed no walk), and a square loop below it.
    const CrackNetwork net = test::NetworkOf(
        600, 600, {{{20, 150}, {580, 150}}, {{250, 300}, {350, 300}, {350, 400}, {250, 400}, {250, 300}}});
    ASSERT_EQ(net.RegionCount(), 3);
    int inner = -1, outer = -1;
    for (int k = 0; k < net.RegionCount(); ++k) {
        const TcrackRegion& r = net.CrackRegions[size_t(k)];
        if (r.bound.Left >= 249 && r.bound.Right <= 351)
            inner = k;
        else if (PointInRegion({100, 500}, r))
            outer = k;
    }
    ASSERT_GE(inner, 0);
    ASSERT_GE(outer, 0);
    EXPECT_EQ(NestedRegions(net, outer).size(), 1u);
    EXPECT_TRUE(NestedRegions(net, inner).empty());

    CellPlan plan;
    const AutoFillSummary all = AutoFillRegions(net, {outer, inner}, plan, Squares());
    EXPECT_GT(all.TilesPlaced, 0);
    int innerTiles = 0;
    for (const TCell& cell : plan.Cells) {
        if (cell.Region == inner) {
            ++innerTiles;
            continue;
        }
        for (int v = 0; v < cell.OutlineCount; ++v)
            EXPECT_FALSE(PointInRegion({cell.Outline[v].x * 2.0f, cell.Outline[v].y * 2.0f}, net.CrackRegions[size_t(inner)]));
    }
    EXPECT_GT(innerTiles, 0);
    EXPECT_EQ(test::CheckSavedCells(net, plan), "");
}

TEST(AutoFill, IrregularRegionsReachTwoThirdsAndEveryShapeStaysClean)
{
    const CrackNetwork wavy = test::MakeWavyNetwork();
    ASSERT_EQ(wavy.RegionCount(), 4);
    CellPlan plan;
    const AutoFillSummary s = AutoFillRegions(wavy, {}, plan, Squares());
    ASSERT_EQ(int(s.Regions.size()), 4);
    for (const RegionFillResult& r : s.Regions)
        EXPECT_GE(r.Coverage, 0.65) << "region " << r.Region;
    EXPECT_EQ(s.RegionsFilled, 4);
    EXPECT_EQ(s.TilesPlaced, plan.CellCount());
    EXPECT_EQ(CheckSavedCells(wavy, plan), "");

    // Every shape, with a height that differs from the width (it sets HalfSize even where the
    // shape ignores it) and a wider spacing: nothing overlaps, nothing leaves its region.
    const CrackNetwork slanted = test::MakeSlantedNetwork();
    for (int shape = 0; shape < kFillerShapeCount; ++shape) {
        SCOPED_TRACE(shape);
        AutoFillParams p;
        p.Shape = shape;
        p.Width = 18.0f;
        p.Height = 12.0f;
        p.Spacing = 2.5f;
        CellPlan shaped;
        const AutoFillSummary r = AutoFillRegions(slanted, {}, shaped, p);
        EXPECT_GT(r.Coverage, 0.45);
        EXPECT_EQ(CheckSavedCells(slanted, shaped), "");
        for (const TCell& cell : shaped.Cells)
            EXPECT_EQ(cell.HalfSize, 6.0f);
    }
}

// Small regions of a jittered grid with bent sides, as in the benchmark design (rows that can
// slide along by a hair less than nothing once broke the column alignment).
TEST(AutoFill, JitteredGridRegionsStayClean)
{
    Random rng(200);
    test::GridNetworkOptions opt;
    opt.cols = 20;
    opt.rows = 10;
    opt.cell = 140.0f;
    opt.maxInnerPoints = 3;
    CrackNetwork net = test::MakeGridNetwork(rng, opt);
    QStringList listing;
    RebuildRegions(net, listing);
    ASSERT_EQ(net.RegionCount(), 200);
    std::vector<int> some;
    for (int k = 40; k < 60; ++k)
        some.push_back(k);
    CellPlan plan;
    const AutoFillSummary s = AutoFillRegions(net, some, plan, Squares());
    EXPECT_EQ(s.RegionsFilled, 20);
    EXPECT_GT(s.Coverage, 0.55);
    EXPECT_EQ(CheckSavedCells(net, plan), "");
}

// A saved cell is exactly the cell "Save Changes" makes of a frozen tile at the cell's world
// position and angle.
TEST(AutoFill, CellsAreThoseOfHandPlacedTiles)
{
    const CrackNetwork net = test::MakeWavyNetwork();
    AutoFillParams p;
    p.Shape = 4;
    p.Width = 16.0f;
    p.Height = 9.0f;
    CellPlan plan;
    AutoFillRegion(net, 2, plan, p);
    ASSERT_GT(plan.CellCount(), 50);
    TileFiller filler;
    for (const TCell& cell : plan.Cells) {
        filler.ResetFillerWorld();
        filler.SetupFillerRegion(net.CrackRegions[2], 2);
        b2Body* body = filler.AddTile(cell.WorldX, cell.WorldY, p.Width, p.Height, p.Shape, true);
        body->SetTransform({cell.WorldX, cell.WorldY}, cell.WorldAngle);
        CellPlan hand;
        ASSERT_EQ(filler.BodyToCell(body, hand), 0);
        CellPlan one;
        one.Cells.push_back(cell);
        ASSERT_EQ(CellPlanToBytes(hand), CellPlanToBytes(one));
    }
}

TEST(AutoFill, SameSeedSameCellsWhateverTheThreads)
{
    const CrackNetwork net = test::MakeWavyNetwork();
    for (int shape : {0, 2}) {
        SCOPED_TRACE(shape);
        AutoFillParams p = Squares(14.0f);
        p.Shape = shape;
        p.Seed = 12345;
        const CellPlan start = EarlierPlan(net);
        CellPlan a = start, b = start, c = start;
        AutoFillRegions(net, {}, a, p, {}, 1);
        AutoFillRegions(net, {}, b, p, {}, 1);
        AutoFillRegions(net, {}, c, p, {}, 4);
        EXPECT_EQ(CellPlanToBytes(a), CellPlanToBytes(b));
        EXPECT_EQ(CellPlanToBytes(a), CellPlanToBytes(c));
    }
}

// The all-regions fill leaves the plan "Tile Planner" + "Save Changes" would leave, region after
// region: cells tagged first, each region's old cells deleted, its new cells appended.
TEST(AutoFill, CommitEqualsSavingRegionAfterRegion)
{
    const CrackNetwork net = test::MakeSlantedNetwork();
    const AutoFillParams p = Squares(12.0f);
    const std::vector<int> order{2, 0, 3};

    CellPlan start = EarlierPlan(net);
    TCell stray = test::SquareCell(225.0f, 75.0f, 5.0f, 99); // lies in some region, tagged 99
    AppendCell(start, stray);
    const int strayRegion = RegionAt(net, {450.0f, 150.0f});
    ASSERT_GE(strayRegion, 0);

    CellPlan reference = start;
    TagCellRegions(reference, net);
    const AutoFiller filler(p);
    TileFiller world;
    for (int k : order) {
        world.ResetFillerWorld();
        world.SetupFillerRegion(net.CrackRegions[size_t(k)], k);
        EXPECT_EQ(PlacePackedTiles(world, filler.Pack(net.CrackRegions[size_t(k)], k), p), 0);
        world.SaveFillerChanges(reference);
    }

    CellPlan plan = start;
    const AutoFillSummary s = AutoFillRegions(net, {2, 0, 3, 2}, plan, p, {}, 3);
    ASSERT_EQ(int(s.Regions.size()), 3); // the repeated 2 counts once
    EXPECT_EQ(s.Regions[0].Region, 2);
    EXPECT_EQ(s.Regions[1].Region, 0);
    EXPECT_EQ(CellPlanToBytes(plan), CellPlanToBytes(reference));
    // Region 1 is not filled: its cells (the stray one, now tagged) stay, before the new ones.
    EXPECT_EQ(std::count_if(plan.Cells.begin(), plan.Cells.end(), [&](const TCell& c) { return c.Region == 1; }),
              strayRegion == 1 ? 1 : 0);
    EXPECT_EQ(plan.Cells.front().Region, -1); // the foreign cell keeps its place
}

TEST(AutoFill, CancelLeavesThePlanAsItWas)
{
    const CrackNetwork net = test::MakeWavyNetwork();
    const CellPlan start = EarlierPlan(net);
    const QByteArray before = CellPlanToBytes(start);
    for (int threads : {1, 4}) {
        for (int stopAt : {0, 2}) {
            // With workers the callback is asked when regions finish and a few times a second, so
            // how often it is asked before the end depends on timing: only a stop at the first
            // question is certain there.
            if (threads > 1 && stopAt > 0)
                continue;
            SCOPED_TRACE(threads * 10 + stopAt);
            CellPlan plan = start;
            int calls = 0;
            const AutoFillSummary s = AutoFillRegions(
                net, {}, plan, Squares(), [&](int done, int total) {
                    EXPECT_LE(done, total);
                    return calls++ < stopAt;
                },
                threads);
            EXPECT_TRUE(s.Cancelled);
            EXPECT_TRUE(s.Regions.empty());
            EXPECT_EQ(CellPlanToBytes(plan), before);
        }
    }
    // One region, stopped from inside its packing.
    CellPlan plan = start;
    bool cancelled = false;
    int calls = 0;
    AutoFillRegion(net, 1, plan, Squares(8.0f), [&](int, int) { return ++calls < 3; }, &cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(CellPlanToBytes(plan), before);

    // Progress runs up to the total when nothing stops it.
    int last = -1, total = 0;
    AutoFillRegions(net, {}, plan, Squares(), [&](int done, int all) {
        EXPECT_GE(done, last);
        last = done;
        total = all;
        return true;
    });
    EXPECT_EQ(total, 4);
    EXPECT_EQ(last, 4);
}

TEST(AutoFill, RefusedFillsChangeNothing)
{
    const CrackNetwork net = test::MakeSquaresNetwork();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        AutoFillParams params;
    };
    auto with = [](auto change) {
        AutoFillParams p;
        change(p);
        return p;
    };
    const Case bad[] = {
        {"shape -1", with([](AutoFillParams& p) { p.Shape = -1; })},
        {"shape 6", with([](AutoFillParams& p) { p.Shape = 6; })},
        {"width 4", with([](AutoFillParams& p) { p.Width = 4.0f; })},
        {"height 1001", with([](AutoFillParams& p) { p.Height = 1001.0f; })},
        {"width NaN", with([&](AutoFillParams& p) { p.Width = nan; })},
        {"spacing 1", with([](AutoFillParams& p) { p.Spacing = 1.0f; })},
        {"spacing 101", with([](AutoFillParams& p) { p.Spacing = 101.0f; })},
        {"spacing NaN", with([&](AutoFillParams& p) { p.Spacing = nan; })},
        {"filler scale 0", with([](AutoFillParams& p) { p.FillerScale = 0.0f; })},
    };
    const CellPlan start = EarlierPlan(net);
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        CellPlan plan = start;
        EXPECT_THROW(AutoFillRegions(net, {}, plan, c.params), Error);
        EXPECT_EQ(CellPlanToBytes(plan), CellPlanToBytes(start));
    }
    CellPlan plan = start;
    EXPECT_THROW(AutoFillRegion(net, 2, plan, Squares()), Error);
    EXPECT_THROW(AutoFillRegions(net, {0, -1}, plan, Squares()), Error);

    // A plan that cannot take the tiles: Error, and not one cell changes.
    CellPlan full = start;
    TCell outside = EmptyCell();
    outside.Pos = {-400.0f, -400.0f};
    while (full.CellCount() < kMaxCells - 20)
        AppendCell(full, outside);
    const QByteArray fullBytes = CellPlanToBytes(full);
    EXPECT_THROW(AutoFillRegions(net, {}, full, Squares()), Error);
    EXPECT_EQ(CellPlanToBytes(full), fullBytes);
}

TEST(AutoFill, LatticesArePackedTight)
{
    // Rectangles in plain rows: tile area over the area of a tile with the spacing around it.
    AutoFillParams p = Squares(15.0f);
    p.Height = 21.0f;
    p.Spacing = 2.0f;
    EXPECT_NEAR(AutoFiller(p).LatticeDensity(), 15.0 * 21.0 / (17.0 * 23.0), 1e-6);
    // Right triangles: at least as tight as pairs forming squares with a gap along the diagonal.
    p.Shape = 2;
    const double side = 15.0 + 2.0 / std::sqrt(2.0) + 2.0;
    EXPECT_GE(AutoFiller(p).LatticeDensity(), 225.0 / (side * side) - 1e-6);
    EXPECT_LT(AutoFiller(p).LatticeDensity(), 15.0 * 15.0 / (17.0 * 17.0));
    for (int shape = 3; shape < kFillerShapeCount; ++shape) {
        p.Shape = shape;
        const double d = AutoFiller(p).LatticeDensity();
        EXPECT_GT(d, 0.5) << shape;
        EXPECT_LT(d, 1.0) << shape;
    }
}

} // namespace
} // namespace tess
