// Region building: the walk around the faces of the network, stubs that block a face, loops that
// are pieces of their own, the limits of one walk and of the table, the point tests, the
// selection, and the indexed walk against the scanning reference.

#include "base/error.h"
#include "crack/crossings.h"
#include "crack/line_paths.h"
#include "crack/path_ends.h"
#include "crack/regions.h"
#include "network_fixtures.h"
#include "region_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace tess {
namespace {

using test::MakeNetwork;
using test::MakePath;

const RegionSearch kBothSearches[] = {RegionSearch::Indexed, RegionSearch::Scan};

const char* Name(RegionSearch s) { return s == RegionSearch::Indexed ? "indexed" : "scan"; }

// The 400 x 400 frame (50..350) with one straight line drawn across it from outside to outside.
CrackNetwork FrameWithLine()
{
    CrackNetwork net;
    ResetCrackNetwork(net, 400, 400);
    TcrackPathA line = MakePath({{20, 200}, {380, 200}});
    InsertWithCrossings(net, line);
    return net;
}

// The piece of the line between the two border crossings.
int MiddlePiece(const CrackNetwork& net)
{
    for (int i = 0; i < net.CrackCount(); ++i) {
        const TcrackPathA& p = net.CrackPaths[i];
        const float x0 = p.pn[0].P.x, x1 = p.pn[p.ct - 1].P.x;
        if (!p.IsBorder && std::min(x0, x1) == 50.0f && std::max(x0, x1) == 350.0f)
            return i;
    }
    return -1;
}

QStringList Rebuild(CrackNetwork& net, RegionSearch search = RegionSearch::Indexed)
{
    QStringList lines;
    RebuildRegions(net, lines, search);
    return lines;
}

// A ring of paths around (1000, 1000) meeting at shared ends, sizes[k] points for path k. All but
// the first are border paths, so only the first seeds walks (a walk that is refused would
// otherwise be tried again from every path of the ring).
CrackNetwork Ring(const std::vector<int>& sizes)
{
    int total = 0;
    for (int s : sizes)
        total += s - 1;
    std::vector<TPointF> around;
    for (int k = 0; k < total; ++k) {
        const double t = 2.0 * kPi * k / total;
        around.push_back({float(1000.0 + 900.0 * std::cos(t)), float(1000.0 + 900.0 * std::sin(t))});
    }
    around.push_back(around[0]);
    CrackNetwork net;
    int at = 0;
    for (int s : sizes) {
        TcrackPathA p;
        for (int k = 0; k < s; ++k)
            p.pn[p.ct++].P = around[std::size_t(at + k)];
        at += s - 1;
        p.IsBorder = net.CrackCount() > 0 ? 1 : 0;
        AddCrackPath(net, p);
    }
    return net;
}

TEST(RebuildRegions, LineAcrossTheFrameGivesTheFacesAboveAndBelow)
{
    for (const bool trim : {true, false}) {
        SCOPED_TRACE(trim ? "after Trim All" : "stubs outside the frame left in place");
        for (const RegionSearch search : kBothSearches) {
            SCOPED_TRACE(Name(search));
            CrackNetwork net = FrameWithLine();
            if (trim)
                TrimAll(net);
            const int middle = MiddlePiece(net);
            ASSERT_GE(middle, 0);
            // The outer stubs dangle: they seed nothing and join nothing.
            EXPECT_EQ(Rebuild(net, search), QStringList({QString("id %1 Region 2").arg(middle), "Total2"}));
            ASSERT_EQ(net.RegionCount(), 2);
            const int above = RegionAt(net, {200, 100});
            const int below = RegionAt(net, {200, 300});
            EXPECT_GE(above, 0);
            EXPECT_GE(below, 0);
            EXPECT_NE(above, below);
            EXPECT_EQ(RegionAt(net, {10, 10}), -1);
            EXPECT_EQ(RegionAt(net, {200, 370}), -1);
            for (const TcrackRegion& r : net.CrackRegions) {
                EXPECT_EQ(r.ct, int(r.pn.size()));
                EXPECT_EQ(r.pn.front(), r.pn.back());
                EXPECT_EQ(r.bound, (TRectF{50, r.bound.Top, 350, r.bound.Bottom}));
                EXPECT_EQ(r.BoundEx, r.bound.Grown(20));
            }
            EXPECT_EQ(net.CrackRegions[above].bound, (TRectF{50, 50, 350, 200}));
            EXPECT_EQ(net.CrackRegions[below].bound, (TRectF{50, 200, 350, 350}));
        }
    }
}

TEST(RebuildRegions, FreshFrameHasNoRegion)
{
    CrackNetwork net;
    ResetCrackNetwork(net, 2000, 1500);
    EXPECT_EQ(Rebuild(net), QStringList({"Total0"}));
    EXPECT_EQ(net.RegionCount(), 0);
}

TEST(RebuildRegions, StubIntoAFaceBlocksItUntilTrimmed)
{
    for (const RegionSearch search : kBothSearches) {
        SCOPED_TRACE(Name(search));
        CrackNetwork net = FrameWithLine();
        TrimAll(net);
        const TcrackPathA& middle = net.CrackPaths[MiddlePiece(net)];
        const TPointF junction = middle.pn[0].P.x == 50.0f ? middle.pn[0].P : middle.pn[middle.ct - 1].P;
        AddCrackPath(net, MakePath({junction, {120, 150}})); // points into the face above the line

        const QStringList lines = Rebuild(net, search);
        EXPECT_EQ(lines.last(), "Total1");
        EXPECT_EQ(RegionAt(net, {200, 100}), -1);
        EXPECT_EQ(RegionAt(net, {200, 300}), 0);

        TrimAll(net);
        EXPECT_EQ(Rebuild(net, search).last(), "Total2");
        EXPECT_GE(RegionAt(net, {200, 100}), 0);
    }
}

TEST(RebuildRegions, StubPointingOutOfTheFaceDoesNotBlock)
{
    CrackNetwork net = FrameWithLine();
    TrimAll(net);
    // From the top-left corner outwards: it touches the face above only at its corner.
    AddCrackPath(net, MakePath({{50, 50}, {20, 20}}));
    EXPECT_EQ(Rebuild(net).last(), "Total2");
}

TEST(RebuildRegions, ClosedSplineIsARegionOfItsOwnAndAHoleOfTheFaceAroundIt)
{
    CrackNetwork net = FrameWithLine();
    TrimAll(net);
    Tooline spline;
    spline.LineType = TLineType::LTSpRegion;
    for (const TPointF p : {TPointF{150, 80}, TPointF{250, 80}, TPointF{250, 160}, TPointF{150, 160}})
        spline.AddCtrlPoint(p, kSmoothPointType);
    AddLineAsPaths(net, spline);
    const int loop = net.CrackCount() - 1;
    const TcrackPathA& path = net.CrackPaths[loop];
    ASSERT_TRUE(PointsEqual(path.pn[0].P, path.pn[path.ct - 1].P));

    const QStringList lines = Rebuild(net);
    EXPECT_TRUE(lines.contains(QString("id %1 Region 0").arg(loop))) << lines.join('|').toStdString();
    EXPECT_EQ(lines.last(), "Total3");
    ASSERT_EQ(net.RegionCount(), 3);
    // The loop's own region comes last and holds exactly its points; the face around it has the
    // loop as its one hole, so a point inside the loop finds the loop's region.
    const TcrackRegion& own = net.CrackRegions[2];
    EXPECT_EQ(own.ct, path.ct);
    EXPECT_TRUE(own.Holes.empty());
    EXPECT_TRUE(PointInRegion({200, 120}, own));
    EXPECT_EQ(RegionAt(net, {200, 120}), 2);
    const int around = RegionAt(net, {100, 100});
    ASSERT_GE(around, 0);
    const TcrackRegion& face = net.CrackRegions[around];
    EXPECT_EQ(face.bound, (TRectF{50, 50, 350, 200}));
    ASSERT_EQ(face.Holes.size(), 1u);
    EXPECT_EQ(face.Holes[0], own.pn);
    EXPECT_TRUE(PointInRegion({200, 120}, face)); // the outline alone
    EXPECT_FALSE(PointInRegionArea({200, 120}, face));
    EXPECT_TRUE(PointInRegionArea({100, 100}, face));
}

// An isolated closed polygon is walked both ways round; only the clockwise walk is its face, the
// other is the hole it makes in the face around it. A loop above the frame (made by a line that
// crosses itself there) is no region at all.
TEST(RebuildRegions, EachFaceOnceAndOnlyInsideTheFrame)
{
    for (const RegionSearch search : kBothSearches) {
        SCOPED_TRACE(Name(search));
        CrackNetwork net = FrameWithLine();
        TrimAll(net);
        Tooline square;
        square.LineType = TLineType::LTPolygon;
        for (const TPointF p : {TPointF{100, 240}, TPointF{100, 300}, TPointF{160, 300}, TPointF{160, 240}})
            square.AddCtrlPoint(p, kSharpPointType); // counter-clockwise on the screen
        AddPolylineAsPaths(net, square);
        // Above the picture: from (100, -50) right, up and back down across its first segment.
        InsertWithCrossings(net, MakePath({{100, -50}, {200, -50}, {150, -120}, {150, -10}}));

        const QStringList lines = Rebuild(net, search);
        EXPECT_EQ(lines.last(), "Total3") << lines.join('|').toStdString();
        ASSERT_EQ(net.RegionCount(), 3);
        const int inner = RegionAt(net, {130, 270});
        const int below = RegionAt(net, {300, 300});
        ASSERT_GE(inner, 0);
        ASSERT_GE(below, 0);
        ASSERT_NE(inner, below);
        EXPECT_EQ(net.CrackRegions[inner].bound, (TRectF{100, 240, 160, 300}));
        ASSERT_EQ(net.CrackRegions[below].Holes.size(), 1u);
        EXPECT_EQ(net.CrackRegions[below].Holes[0].size(), net.CrackRegions[inner].pn.size());
        EXPECT_EQ(RegionAt(net, {150, -40}), -1);
        for (const TcrackRegion& r : net.CrackRegions) {
            EXPECT_GE(r.bound.Top, 50.0f);
            EXPECT_LE(r.bound.Bottom, 350.0f);
        }
    }
}

// Loops inside loops: each hole goes to the smallest face around it.
TEST(RebuildRegions, NestedLoopsGiveTheirHolesToTheNextFaceOut)
{
    CrackNetwork net = FrameWithLine();
    TrimAll(net);
    for (const float d : {20.0f, 40.0f, 60.0f}) {
        Tooline square;
        square.LineType = TLineType::LTPolygon;
        for (const TPointF p : {TPointF{100 + d, 210 + d}, TPointF{300 - d, 210 + d}, TPointF{300 - d, 340 - d},
                                TPointF{100 + d, 340 - d}})
            square.AddCtrlPoint(p, kSharpPointType);
        AddPolylineAsPaths(net, square);
    }
    EXPECT_EQ(Rebuild(net).last(), "Total5");
    const int outer = RegionAt(net, {60, 300});
    const int ring1 = RegionAt(net, {130, 300});
    const int ring2 = RegionAt(net, {150, 290});
    const int core = RegionAt(net, {200, 275});
    ASSERT_GE(outer, 0);
    ASSERT_GE(ring1, 0);
    ASSERT_GE(ring2, 0);
    ASSERT_GE(core, 0);
    EXPECT_EQ(std::set<int>({outer, ring1, ring2, core}).size(), 4u);
    for (const int k : {outer, ring1, ring2})
        EXPECT_EQ(net.CrackRegions[k].Holes.size(), 1u);
    EXPECT_TRUE(net.CrackRegions[core].Holes.empty());
    const TcrackRegion hole{net.CrackRegions[ring1].Holes[0], 0, {}, {}, 0, {}};
    TcrackRegion probe = hole;
    probe.ct = int(probe.pn.size());
    EXPECT_TRUE(PointInRegion({200, 275}, probe)); // ring1's hole is the square of the next ring in
    EXPECT_FALSE(PointInRegion({130, 240}, probe));
}

TEST(RebuildRegions, WalkLimits)
{
    // A ring that nothing else touches gives one region (walked clockwise; the walk the other way
    // round is its outside), as long as the walk stays within the trail and outline limits.
    struct Case {
        const char* what;
        std::vector<int> sizes;
        int regions;
    };
    std::vector<Case> cases;
    cases.push_back({"1001 paths", std::vector<int>(kMaxTrailEntries, 2), 1});
    cases.push_back({"1002 paths", std::vector<int>(kMaxTrailEntries + 1, 2), 0});
    std::vector<int> full(50, 199);
    full.push_back(kMaxRegionPoints - 50 * 199); // 10001 outline points
    cases.push_back({"10001 points", full, 1});
    full.back() += 1;
    cases.push_back({"10002 points", full, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrackNetwork net = Ring(c.sizes);
        const QStringList lines = Rebuild(net);
        EXPECT_EQ(lines, QStringList({QString("id 0 Region %1").arg(c.regions), QString("Total%1").arg(c.regions)}));
        ASSERT_EQ(net.RegionCount(), c.regions);
        for (const TcrackRegion& r : net.CrackRegions)
            EXPECT_LE(r.ct, kMaxRegionPoints);
    }
}

TEST(TraceRegionsFrom, WalkThatNeverComesBackEnds)
{
    // a's start lies 0.005 from B: close enough for the end of L2 to join it, too far for the start
    // of L1. Walking a backward therefore enters the loop L2, L1, L2, ... and never reaches a's
    // other end again.
    const TPointF b{200, 100}, c{250, 50};
    for (const RegionSearch search : kBothSearches) {
        SCOPED_TRACE(Name(search));
        CrackNetwork net = MakeNetwork({
            MakePath({{200.005f, 100}, {100, 100}}), // a
            MakePath({b, {220, 60}, c}),             // L1
            MakePath({c, {260, 120}, b}),            // L2
        });
        BuildEndpointTable(net);
        EXPECT_EQ(TraceRegionsFrom(net, 0, search), 0);
        EXPECT_EQ(net.RegionCount(), 0);
        EXPECT_EQ(net.CrackEnds[1].EndFree, 1); // nothing is marked for a walk that gave no region
    }
}

TEST(TraceRegionsFrom, RefusesSeedsAndTablesItCannotUse)
{
    CrackNetwork net = FrameWithLine();
    EXPECT_THROW(TraceRegionsFrom(net, 0), Error); // no end-point table yet
    BuildEndpointTable(net);
    EXPECT_THROW(TraceRegionsFrom(net, -1), Error);
    EXPECT_THROW(TraceRegionsFrom(net, net.CrackCount()), Error);
}

TEST(RebuildRegions, StopsAtTheTableCapacity)
{
    Random rng(7);
    test::GridNetworkOptions opt;
    opt.cols = 32;
    opt.rows = 32; // 1024 cells
    opt.cell = 20;
    opt.maxInnerPoints = 0;
    CrackNetwork net = test::MakeGridNetwork(rng, opt);
    const QStringList lines = Rebuild(net);
    EXPECT_EQ(net.RegionCount(), kMaxRegions);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.last(), QString("Total%1").arg(kMaxRegions));
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("Region table full")) << lines[lines.size() - 2].toStdString();
}

TEST(RebuildRegions, IndexedWalkMatchesTheScan)
{
    // Jittered grids with stubs, loops, missing and doubled sides and loosely joined ends, and
    // frames cut by random lines through the insertion: the listing, every outline and the free
    // flags must come out the same both ways.
    int regions = 0, lines = 0;
    auto compare = [&](CrackNetwork net) {
        CrackNetwork ref = net;
        const QStringList fast = Rebuild(net, RegionSearch::Indexed);
        const QStringList slow = Rebuild(ref, RegionSearch::Scan);
        ASSERT_EQ(fast, slow);
        ASSERT_EQ(net.RegionCount(), ref.RegionCount());
        for (int k = 0; k < net.RegionCount(); ++k) {
            const TcrackRegion &a = net.CrackRegions[k], &b = ref.CrackRegions[k];
            ASSERT_EQ(a.pn, b.pn) << "region " << k;
            ASSERT_EQ(a.ct, b.ct);
            ASSERT_EQ(a.bound, b.bound);
            ASSERT_EQ(a.BoundEx, b.BoundEx);
        }
        for (int i = 0; i < net.CrackCount(); ++i) {
            ASSERT_EQ(net.CrackEnds[i].StartFree, ref.CrackEnds[i].StartFree) << "path " << i;
            ASSERT_EQ(net.CrackEnds[i].EndFree, ref.CrackEnds[i].EndFree) << "path " << i;
            ASSERT_EQ(net.CrackEnds[i].Keep, ref.CrackEnds[i].Keep) << "path " << i;
        }
        regions += net.RegionCount();
        lines += int(fast.size());
    };

    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Random rng(seed);
        test::GridNetworkOptions opt;
        opt.cols = 3 + int(rng.Below(6));
        opt.rows = 3 + int(rng.Below(6));
        opt.stubChance = 0.15;
        opt.loopChance = 0.15;
        opt.dropChance = 0.1;
        opt.nudgeChance = 0.1;
        opt.twinChance = 0.05;
        compare(test::MakeGridNetwork(rng, opt));
    }
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Random rng(1000 + seed);
        CrackNetwork net;
        ResetCrackNetwork(net, 600, 500);
        const int count = 4 + int(rng.Below(8));
        for (int n = 0; n < count; ++n) {
            TcrackPathA p;
            const int points = 2 + int(rng.Below(6));
            for (int k = 0; k < points; ++k)
                p.pn[p.ct++].P = {float(rng.Uniform(0, 600)), float(rng.Uniform(0, 500))};
            InsertWithCrossings(net, p);
        }
        if (seed % 2 == 0)
            TrimAll(net);
        compare(net);
    }
    // The generated networks do have regions and walks to compare.
    EXPECT_GT(regions, 500);
    EXPECT_GT(lines, 1000);
}

TEST(PointInRegion, ConcaveOutlineWithRepeatedPoints)
{
    // A U open at the bottom (y down): arms x 0..10 and 20..30, joined along y 0..10. Junction
    // points appear twice in a row as in a walked outline.
    TcrackRegion u;
    u.pn = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {20, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0}};
    u.ct = int(u.pn.size());
    const struct {
        TPointF q;
        bool inside;
    } cases[] = {
        {{5, 20}, true}, {{25, 20}, true}, {{15, 5}, true}, {{15, 20}, false}, {{15, 35}, false},
        {{35, 5}, false}, {{-1, 5}, false}, {{5, -1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInRegion(c.q, u), c.inside) << c.q.x << "," << c.q.y;

    TcrackRegion two;
    two.pn = {{0, 0}, {30, 30}};
    two.ct = 2;
    EXPECT_FALSE(PointInRegion({10, 10}, two));
}

TEST(RegionIsBlocked, OnlyPathsOutsideTheTrailLeavingInwardBlock)
{
    // A square of four paths and a stub from its corner (0, 0).
    for (const RegionSearch search : kBothSearches) {
        SCOPED_TRACE(Name(search));
        CrackNetwork net = MakeNetwork({
            MakePath({{0, 0}, {100, 0}}),
            MakePath({{100, 0}, {100, 100}}),
            MakePath({{100, 100}, {0, 100}}),
            MakePath({{0, 100}, {0, 0}}),
            MakePath({{0, 0}, {30, 40}}),   // into the square
            MakePath({{-30, -40}, {0, 0}}), // ends at the corner from outside
        });
        BuildEndpointTable(net);
        TcrackRegion square;
        square.pn = {{0, 0}, {100, 0}, {100, 0}, {100, 100}, {100, 100}, {0, 100}, {0, 100}, {0, 0}};
        square.ct = int(square.pn.size());
        const std::vector<TwalkStep> trail = {{0, true}, {1, true}, {2, true}, {3, true}};
        EXPECT_TRUE(RegionIsBlocked(net, square, trail, search));
        std::vector<TwalkStep> withStub = trail;
        withStub.push_back({4, true});
        EXPECT_FALSE(RegionIsBlocked(net, square, withStub, search));
        // Reversed, the stub ends at the corner and its last-but-one point is inside.
        net.CrackPaths[4].pn.Reverse(2);
        BuildEndpointTable(net);
        EXPECT_TRUE(RegionIsBlocked(net, square, trail, search));
    }
}

TEST(RegionIsBlocked, StraightPathsBetweenTwoJunctionsAreJudgedByTheirCourse)
{
    // An L (y down) of six paths. A two-point path's next point is its other end, a junction that
    // may lie on the outline itself, so where it runs decides, not where that end lies.
    const std::vector<TPointF> corners = {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};
    TcrackRegion ell;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        ell.pn.push_back(corners[i]);
        ell.pn.push_back(corners[(i + 1) % corners.size()]);
    }
    ell.ct = int(ell.pn.size());
    const struct {
        const char* name;
        TPointF a, b;
        bool blocks;
    } cases[] = {
        {"across the notch, outside", {100, 50}, {50, 100}, false},
        {"from the inner corner to the far corner, outside", {50, 50}, {100, 100}, false},
        {"across the inside", {100, 0}, {50, 50}, true},
        {"across the inside to a corner", {0, 0}, {50, 50}, true},
    };
    for (const RegionSearch search : kBothSearches) {
        for (const auto& c : cases) {
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(::testing::Message() << Name(search) << ", " << c.name << (reversed ? ", reversed" : ""));
                CrackNetwork net;
                for (std::size_t i = 0; i < corners.size(); ++i)
                    AddCrackPath(net, MakePath({corners[i], corners[(i + 1) % corners.size()]}));
                AddCrackPath(net, reversed ? MakePath({c.b, c.a}) : MakePath({c.a, c.b}));
                BuildEndpointTable(net);
                std::vector<TwalkStep> trail;
                for (int i = 0; i < int(corners.size()); ++i)
                    trail.push_back({i, true});
                EXPECT_EQ(RegionIsBlocked(net, ell, trail, search), c.blocks);
            }
        }
    }
}

TEST(RegionSelection, PickClearAndCopies)
{
    CrackNetwork net;
    SelectRegion(net, 0); // no regions: nothing happens
    net = FrameWithLine();
    TrimAll(net);
    Rebuild(net);
    ASSERT_EQ(net.RegionCount(), 2);
    SelectRegion(net, 1);
    EXPECT_EQ(net.CrackRegions[0].Selected, 0);
    EXPECT_EQ(net.CrackRegions[1].Selected, 1);
    SelectRegion(net, -1);
    EXPECT_EQ(net.CrackRegions[1].Selected, 0);
    SelectRegion(net, 0);
    ClearRegionSelection(net);
    EXPECT_EQ(net.CrackRegions[0].Selected, 0);

    TcrackRegion r;
    r.pn = {{10, 20}, {30, 20}, {30, 60}, {10, 20}};
    r.ct = 4;
    r.bound = {10, 20, 30, 60};
    r.BoundEx = r.bound.Grown(20);
    const TcrackRegion moved = OffsetRegion(r, {5, -10});
    EXPECT_EQ(moved.pn[2], (TPointF{35, 50}));
    EXPECT_EQ(moved.bound, (TRectF{15, 10, 35, 50}));
    EXPECT_EQ(moved.BoundEx, (TRectF{-5, -10, 55, 70}));
    const TcrackRegion half = ScaleRegion(r, 0.5f);
    EXPECT_EQ(half.pn[2], (TPointF{15, 30}));
    EXPECT_EQ(half.bound, (TRectF{5, 10, 15, 30}));
    EXPECT_EQ(half.BoundEx, (TRectF{-5, 0, 25, 40}));
    ClearRegion(r);
    EXPECT_EQ(r.ct, 0);
    EXPECT_TRUE(r.pn.empty());
}

} // namespace
} // namespace tess
