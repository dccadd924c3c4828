// Where paths meet: join tolerances, turn choice, free ends and Trim All.

#include "base/random.h"
#include "crack/crossings.h"
#include "crack/path_ends.h"
#include "network_fixtures.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using test::First;
using test::Last;
using test::MakeNetwork;
using test::MakePath;

TEST(TurnAngle, StraightIs180RightIsSmallLeftIsLarge)
{
    const TPointF n{0, 0}, v{10, 0};
    struct Case {
        TPointF c;
        double degrees;
    } cases[] = {
        {{20, 0}, 180},                         // straight on
        {{10, 10}, 90},                         // right (y points down)
        {{10, -10}, 270},                       // left
        {{0, 1}, std::atan2(1.0, 10.0) * 180 / kPi},       // sharp right
        {{0, -1}, 360 - std::atan2(1.0, 10.0) * 180 / kPi}, // sharp left
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TurnAngle(n, v, c.c), c.degrees, 1e-9) << c.c.x << "," << c.c.y;
}

TEST(FindJoin, StartsMustLieCloserThanEnds)
{
    // B's end 0.005 from A's end: joined.
    CrackNetwork net = MakeNetwork({MakePath({{0, 0}, {100, 100}}), MakePath({{200, 0}, {100.005f, 100}})});
    BuildEndpointTable(net);
    TcrackJoin j = FindJoin(net, 0, 1);
    EXPECT_TRUE(j.found);
    EXPECT_EQ(j.path, 1);
    EXPECT_FALSE(j.atStart);
    EXPECT_EQ(j.nextSide, 0);

    // B's start 0.005 from A's end: A finds nothing, B's start finds A's end.
    net = MakeNetwork({MakePath({{0, 0}, {100, 100}}), MakePath({{100.005f, 100}, {200, 0}})});
    BuildEndpointTable(net);
    j = FindJoin(net, 0, 1);
    EXPECT_FALSE(j.found);
    EXPECT_EQ(j.path, -1);
    j = FindJoin(net, 1, 0);
    EXPECT_TRUE(j.found);
    EXPECT_EQ(j.path, 0);
    EXPECT_FALSE(j.atStart);

    // Within the start tolerance.
    net = MakeNetwork({MakePath({{0, 0}, {100, 100}}), MakePath({{100.00005f, 100}, {200, 0}})});
    BuildEndpointTable(net);
    j = FindJoin(net, 0, 1);
    EXPECT_TRUE(j.found);
    EXPECT_TRUE(j.atStart);
    EXPECT_EQ(j.nextSide, 1);
}

TEST(FindJoin, TiesKeepTheFirstCandidateAndAUsedBestTurnIsNotFound)
{
    const TPointF v{100, 100};
    // Paths 1 and 2 leave v the same way; path 3 starts and ends at v heading the same way too.
    CrackNetwork net = MakeNetwork({MakePath({{0, 100}, v}), MakePath({v, {200, 150}}), MakePath({v, {300, 200}}),
                                    MakePath({v, {200, 150}, {300, 100}, {200, 150}, v})});
    BuildEndpointTable(net);
    TcrackJoin j = FindJoin(net, 0, 1);
    EXPECT_TRUE(j.found);
    EXPECT_EQ(j.path, 1);

    net.CrackEnds[1].Keep = 0;
    net.CrackEnds[2].Keep = 0;
    j = FindJoin(net, 0, 1);
    EXPECT_EQ(j.path, 3);
    EXPECT_TRUE(j.atStart); // its start before its end

    // Path 1 is the best turn; once its start has been walked, the join is not found even though
    // path 2 (the same turn) and path 3 are free.
    net.CrackEnds[1].Keep = 1;
    net.CrackEnds[2].Keep = 1;
    net.CrackEnds[1].StartFree = 0;
    j = FindJoin(net, 0, 1);
    EXPECT_FALSE(j.found);
    EXPECT_EQ(j.path, 1);
    EXPECT_EQ(FindJoinScan(net, 0, 1).found, false);

    // The sharpest right turn wins over a gentler one.
    net = MakeNetwork({MakePath({{0, 100}, v}), MakePath({v, {200, 110}}), MakePath({v, {110, 200}})});
    BuildEndpointTable(net);
    EXPECT_EQ(FindJoin(net, 0, 1).path, 2);
}

TEST(TrimAll, KeepsTheFrameAndTheMiddleOfALineAcrossIt)
{
    CrackNetwork net;
    ResetCrackNetwork(net, 2000, 1500);
    TrimAll(net);
    EXPECT_EQ(net.CrackCount(), 4);

    InsertWithCrossings(net, MakePath({{20, 500}, {1990, 500}}));
    ASSERT_EQ(net.CrackCount(), 9);
    TrimAll(net);
    ASSERT_EQ(net.CrackCount(), 7);
    int drawn = 0;
    for (const TcrackPathA& p : net.CrackPaths) {
        EXPECT_EQ(p.IsSingle, 0);
        if (!p.IsBorder) {
            ++drawn;
            EXPECT_EQ(First(p), (TPointF{50, 500}));
            EXPECT_EQ(Last(p), (TPointF{1950, 500}));
        }
    }
    EXPECT_EQ(drawn, 1);
    for (const TcrackEnd& e : net.CrackEnds)
        EXPECT_EQ(e.Dangling, 0);
}

TEST(TrimAll, RemovesStubsThatHangOnStubsAndSparesClosedPaths)
{
    CrackNetwork net;
    ResetCrackNetwork(net, 1000, 800);
    AddCrackPath(net, MakePath({{50, 50}, {200, 200}}));  // 4: joins the corner and path 5
    AddCrackPath(net, MakePath({{200, 200}, {300, 250}})); // 5: free end
    AddCrackPath(net, MakePath({{400, 400}, {500, 400}, {500, 500}, {400, 400}})); // 6: closed on itself
    // 7..9: a chain hanging from the middle of the frame's bottom side, three stubs deep, and a
    // fork at its end: once the fork goes, each stub is left with a free end in turn.
    AddCrackPath(net, MakePath({{600, 750}, {600, 650}}));
    AddCrackPath(net, MakePath({{600, 650}, {650, 600}}));
    AddCrackPath(net, MakePath({{650, 600}, {700, 600}}));
    AddCrackPath(net, MakePath({{700, 600}, {750, 650}}));
    AddCrackPath(net, MakePath({{700, 600}, {750, 550}}));
    net.CrackPaths[4].IsSingle = 1;
    TrimAll(net);
    // The frame's bottom side is not cut at (600, 750), so nothing holds the chain.
    ASSERT_EQ(net.CrackCount(), 5);
    EXPECT_EQ(net.CrackPaths[4].ct, 4);
    for (const TcrackPathA& p : net.CrackPaths)
        EXPECT_EQ(p.IsSingle, 0);
    for (const TcrackEnd& e : net.CrackEnds)
        EXPECT_EQ(e.Dangling, 0);
    const QByteArray once = test::Snapshot(net);
    TrimAll(net); // nothing left to trim
    EXPECT_EQ(test::Snapshot(net), once);
}

// The real case: a spline whose stubs outside the frame hang on other stubs (a line drawn from a
// path end outside the frame). One Trim All leaves no path with a free end.
TEST(TrimAll, LeavesNoFreeEndOnADrawing)
{
    CrackNetwork net;
    ResetCrackNetwork(net, 1000, 800);
    InsertWithCrossings(net, MakePath({{20, 300}, {980, 320}}));
    InsertWithCrossings(net, MakePath({{20, 300}, {10, 500}, {300, 780}, {300, 20}}));
    InsertWithCrossings(net, MakePath({{500, 10}, {520, 790}}));
    InsertWithCrossings(net, MakePath({{520, 790}, {700, 795}, {900, 600}}));
    TrimAll(net);
    BuildEndpointTable(net);
    MarkDanglingPaths(net);
    for (int i = 0; i < net.CrackCount(); ++i)
        EXPECT_EQ(net.CrackEnds[i].Dangling, 0) << "path " << i;
}

// The compacting Trim All against whole passes of one-at-a-time deletions, on random wandering
// networks with stub chains, loops and junctions that join only within the end tolerance.
TEST(TrimAll, MatchesTheOneAtATimeReference)
{
    Random rng(4242);
    for (int round = 0; round < 12; ++round) {
        CrackNetwork net;
        ResetCrackNetwork(net, 600, 500);
        for (int k = 0; k < 40; ++k) {
            TcrackPathA p;
            TPointF at{float(rng.Uniform(0, 600)), float(rng.Uniform(0, 500))};
            const int points = 2 + int(rng.Below(4));
            for (int m = 0; m < points; ++m) {
                p.pn[p.ct++].P = at;
                at = {float(at.x + rng.Uniform(-150, 150)), float(at.y + rng.Uniform(-150, 150))};
            }
            if (p.ct >= 3 && rng.Below(4) == 0)
                p.pn[p.ct - 1].P = p.pn[0].P; // a loop
            InsertWithCrossings(net, p);
        }
        // Chains from existing ends, some joined back within the end tolerance.
        for (int k = 0; k < 30; ++k) {
            const TcrackPathA& from = net.CrackPaths[rng.Below(std::uint64_t(net.CrackCount()))];
            TPointF a = from.pn[from.ct - 1].P;
            for (int m = 0; m < 3; ++m) {
                const TPointF b{float(a.x + rng.Uniform(-40, 40)), float(a.y + rng.Uniform(-40, 40))};
                AddCrackPath(net, MakePath({a, b}));
                a = b;
            }
            if (rng.Below(3) == 0) {
                const TcrackPathA& to = net.CrackPaths[rng.Below(std::uint64_t(net.CrackCount()))];
                AddCrackPath(net, MakePath({a, {to.pn[0].P.x + 0.005f, to.pn[0].P.y}}));
            }
        }
        net.CrackPaths[7].IsSingle = 1;
        CrackNetwork ref = net;
        TrimAll(net);
        TrimAllReference(ref);
        ASSERT_TRUE(test::SamePaths(net, ref)) << "round " << round;
        ASSERT_EQ(net.CrackEnds.size(), ref.CrackEnds.size());
        for (std::size_t i = 0; i < net.CrackEnds.size(); ++i)
            ASSERT_EQ(net.CrackEnds[i].Dangling, ref.CrackEnds[i].Dangling);
    }
}

// The indexed join search must answer exactly as the scan, also for ends a hair inside or outside
// the tolerances and ends next to whole-pixel lines.
TEST(FindJoin, IndexedSearchMatchesTheScan)
{
    Random rng(77);
    for (int round = 0; round < 20; ++round) {
        std::vector<TPointF> junctions;
        for (int k = 0; k < 15; ++k) {
            const float x = float(rng.Below(40)) + (rng.Below(2) ? 0.0f : float(rng.Uniform(-0.02, 0.02)));
            const float y = float(rng.Below(40)) + (rng.Below(2) ? 0.0f : float(rng.Uniform(-0.02, 0.02)));
            junctions.push_back({x, y});
        }
        const double jitters[] = {0, 0, 0.00005, 0.00011, 0.005, 0.0099, 0.011, 0.3};
        auto near = [&](TPointF p) {
            const double j = jitters[rng.Below(8)];
            return TPointF{float(p.x + rng.Uniform(-j, j)), float(p.y + rng.Uniform(-j, j))};
        };
        CrackNetwork net;
        for (int k = 0; k < 60; ++k) {
            TcrackPathA p;
            p.pn[p.ct++].P = near(junctions[rng.Below(junctions.size())]);
            if (rng.Below(2))
                p.pn[p.ct++].P = {float(rng.Uniform(0, 40)), float(rng.Uniform(0, 40))};
            p.pn[p.ct++].P = near(junctions[rng.Below(junctions.size())]);
            AddCrackPath(net, p);
        }
        BuildEndpointTable(net);
        for (TcrackEnd& e : net.CrackEnds) {
            e.Keep = rng.Below(5) != 0;
            e.StartFree = rng.Below(3) != 0;
            e.EndFree = rng.Below(3) != 0;
        }
        for (int i = 0; i < net.CrackCount(); ++i) {
            for (int side = 0; side < 2; ++side) {
                const TcrackJoin a = FindJoin(net, i, side), b = FindJoinScan(net, i, side);
                ASSERT_EQ(a.found, b.found) << round << " " << i << " " << side;
                ASSERT_EQ(a.path, b.path) << round << " " << i << " " << side;
                ASSERT_EQ(a.atStart, b.atStart);
                ASSERT_EQ(a.nextSide, b.nextSide);
            }
        }
    }
}

} // namespace
} // namespace tess
