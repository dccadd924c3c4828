// The path store: the frame, adding and deleting, selection, snapping and the end listing.

#include "base/error.h"
#include "base/random.h"
#include "crack/crack_network.h"
#include "network_fixtures.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using test::MakeNetwork;
using test::MakePath;

TEST(CrackNetworkReset, FourBorderPathsInsetFiftyPixels)
{
    // The network starts with one path, 3 regions and 5 end entries, so the test can show that the
    // reset clears all of them.
    CrackNetwork net;
    AddCrackPath(net, MakePath({{1, 1}, {2, 2}}));
    net.CrackRegions.resize(3);
    net.CrackEnds.resize(5);

    ResetCrackNetwork(net, 2000, 1500);
    ASSERT_EQ(net.CrackCount(), 4);
    EXPECT_EQ(net.RegionCount(), 0);
    EXPECT_TRUE(net.CrackEnds.empty());
    // The corners are inset 50 from each edge: 2000 x 1500 gives x from 50 to 1950 and y from 50
    // to 1450. Border i runs from corners[i] to corners[i+1], so the frame is walked in order
    // around its four sides.
    const TPointF corners[5] = {{50, 50}, {1950, 50}, {1950, 1450}, {50, 1450}, {50, 50}};
    for (int i = 0; i < 4; ++i) {
        const TcrackPathA& p = net.CrackPaths[i];
        EXPECT_EQ(p.ct, 2);
        EXPECT_EQ(p.Level, 100);
        EXPECT_EQ(p.IsBorder, 1);
        EXPECT_EQ(p.cpid, i);
        EXPECT_EQ(p.pn[0].P, corners[i]);
        EXPECT_EQ(p.pn[1].P, corners[i + 1]);
        EXPECT_EQ(p.BoundEx, PathBounds(p)); // flat, not grown
    }

    // The flat hit boxes contain no point, so the line picker never selects the frame.
    for (TPointF click : {TPointF{1000, 50}, TPointF{50, 700}, TPointF{1950, 1000}, TPointF{1000, 1450},
                          TPointF{1000, 52}, TPointF{50, 50}}) {
        // A radius-10 pick, even exactly on a corner such as (50,50), leaves every Selected flag
        // at 0.
        PickPathsAt(net, click, 10);
        for (const TcrackPathA& p : net.CrackPaths)
            EXPECT_EQ(p.Selected, 0) << click.x << "," << click.y;
    }
}

TEST(CrackNetworkAdd, SetsIndexAndBoxesAndRefusesWhatCannotBeStored)
{
    CrackNetwork net;
    TcrackPathA p = MakePath({{10, 40}, {30, 20}, {25, 60}});
    p.cpid = 77;
    p.Selected = 1;
    p.Level = 3;
    p.IsSingle = 1;
    AddCrackPath(net, p);
    const TcrackPathA& a = net.CrackPaths[0];
    // Adding overwrites cpid with the new index and clears Selected, but keeps Level and IsSingle.
    EXPECT_EQ(a.cpid, 0);
    EXPECT_EQ(a.Selected, 0);
    EXPECT_EQ(a.Level, 3);
    EXPECT_EQ(a.IsSingle, 1);
    // The bound covers x 10..30 and y 20..60. BoundEx grows it by 20 on each side, giving -10, 0,
    // 50, 80.
    EXPECT_EQ(a.bound, (TRectF{10, 20, 30, 60}));
    EXPECT_EQ(a.BoundEx, (TRectF{-10, 0, 50, 80}));

    EXPECT_EQ(PathBounds(TcrackPathA{}), (TRectF{0, 0, 0, 0}));

    TcrackPathA tooShort = MakePath({{1, 1}});
    TcrackPathA tooLong;
    // A point count of kMaxPathPoints is refused, but kMaxPathPointsInUse is accepted. The stored
    // cap is therefore the smaller of the two, not the array size.
    tooLong.ct = kMaxPathPoints;
    EXPECT_THROW(AddCrackPath(net, tooShort), Error);
    EXPECT_THROW(AddCrackPath(net, tooLong), Error);
    tooLong.ct = kMaxPathPointsInUse;
    EXPECT_NO_THROW(AddCrackPath(net, tooLong));

    CrackNetwork full;
    full.CrackPaths.resize(kMaxCrackPaths, MakePath({{0, 0}, {1, 1}}));
    EXPECT_THROW(AddCrackPath(full, p), Error);
    // A table that is already full refuses the path and keeps its count.
    EXPECT_EQ(full.CrackCount(), kMaxCrackPaths);
}

TEST(CrackNetworkDelete, RenumbersAndSparesBorders)
{
    CrackNetwork net;
    for (int i = 0; i < 6; ++i)
        AddCrackPath(net, MakePath({{float(i), 0}, {float(i), 10}}));
    // Of the x values 0 to 5, the path at index 2 goes. The later ones move down and get new
    // cpids, so the index always equals cpid.
    DeleteCrackPath(net, 2);
    ASSERT_EQ(net.CrackCount(), 5);
    const float xs[5] = {0, 1, 3, 4, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(net.CrackPaths[i].cpid, i);
        EXPECT_EQ(net.CrackPaths[i].pn[0].P.x, xs[i]);
    }
    // After the delete, only 5 paths remain, so index 5 is now out of range, just as -1 is.
    EXPECT_THROW(DeleteCrackPath(net, 5), Error);
    EXPECT_THROW(DeleteCrackPath(net, -1), Error);

    // "Del Line" deletes selected drawn paths only.
    ResetCrackNetwork(net, 400, 300);
    AddCrackPath(net, MakePath({{60, 60}, {200, 200}}));
    AddCrackPath(net, MakePath({{70, 60}, {210, 200}}));
    net.CrackPaths[1].Selected = 1; // a border
    net.CrackPaths[4].Selected = 1;
    DeleteSelectedPaths(net);
    ASSERT_EQ(net.CrackCount(), 5);
    EXPECT_EQ(net.CrackPaths[1].IsBorder, 1);
    EXPECT_EQ(net.CrackPaths[4].pn[0].P, (TPointF{70, 60}));
    EXPECT_EQ(net.CrackPaths[4].cpid, 4);
}

// Deleting many paths in one compacting pass gives the network of deleting them one at a time.
TEST(CrackNetworkDelete, ManySelectedPathsMatchTheOneAtATimeReference)
{
    Random rng(31);
    CrackNetwork net;
    ResetCrackNetwork(net, 800, 600);
    for (int k = 0; k < 300; ++k) {
        TcrackPathA p;
        // Each path gets 2 to 7 points, all inside the frame.
        const int points = 2 + int(rng.Below(6));
        for (int m = 0; m < points; ++m)
            p.pn[p.ct++].P = {float(rng.Uniform(60, 740)), float(rng.Uniform(60, 540))};
        p.IsSingle = rng.Below(2);
        AddCrackPath(net, p);
    }
    for (TcrackPathA& p : net.CrackPaths)
        p.Selected = rng.Below(3) == 0 ? 1 : 0;
    net.CrackPaths[2].Selected = 1; // a border stays
    CrackNetwork ref = net;
    DeleteSelectedPaths(net);
    DeleteSelectedPathsReference(ref);
    EXPECT_LT(net.CrackCount(), 250);
    EXPECT_TRUE(test::SamePaths(net, ref));
    EXPECT_EQ(net.CrackPaths[2].IsBorder, 1);

    // A vector of 3 entries, far fewer than the number of paths, is refused, and the network is
    // left exactly as it was.
    EXPECT_THROW(DeletePaths(net, std::vector<std::uint8_t>(3)), Error);
    EXPECT_TRUE(test::SamePaths(net, ref));
}

TEST(CrackNetworkPick, TogglesEveryPathNearTheClick)
{
    CrackNetwork net = MakeNetwork({MakePath({{100, 100}, {200, 100}, {200, 200}}),
                                    MakePath({{150, 95}, {150, 50}}),
                                    MakePath({{500, 500}, {600, 600}})});
    // The click is 1 pixel from the segment at y = 100 and 4 pixels from the end at (150,95). Both
    // are within 10, so both paths toggle on.
    PickPathsAt(net, {150, 99}, 10); // near the first path's first segment and the second's start
    EXPECT_EQ(net.CrackPaths[0].Selected, 1);
    EXPECT_EQ(net.CrackPaths[1].Selected, 1);
    EXPECT_EQ(net.CrackPaths[2].Selected, 0);
    // The click is 5 pixels from the segment at x = 200, so path 0 toggles off. It is about 71
    // pixels from path 1, which keeps its selection.
    PickPathsAt(net, {195, 150}, 10); // second segment of the first path only
    EXPECT_EQ(net.CrackPaths[0].Selected, 0);
    EXPECT_EQ(net.CrackPaths[1].Selected, 1);
    // The click is 11 pixels from y = 100 and 16 from (150,95), so no path is near enough.
    PickPathsAt(net, {150, 111}, 10); // 11 pixels off: nothing
    EXPECT_EQ(net.CrackPaths[0].Selected, 0);
    ClearPathSelection(net);
    EXPECT_EQ(net.CrackPaths[1].Selected, 0);
}

TEST(CrackNetworkSnap, FindsEndsStrictlyWithinTwentyInIndexOrder)
{
    CrackNetwork net = MakeNetwork({MakePath({{100, 100}, {300, 100}}), MakePath({{300, 110}, {300, 400}})});
    EXPECT_FALSE(SnapToPathEnd(net, {100, 120}).has_value()); // exactly 20
    // The offsets 12 and 16 give a distance of exactly 20, which is still too far: the test is
    // strictly less than 20.
    EXPECT_FALSE(SnapToPathEnd(net, {112, 116}).has_value()); // 12-16-20
    ASSERT_TRUE(SnapToPathEnd(net, {100, 119.99f}).has_value());
    EXPECT_EQ(*SnapToPathEnd(net, {100, 119.99f}), (TPointF{100, 100}));
    // Both (300,100) and (300,110) are near; path 0's end comes first.
    EXPECT_EQ(*SnapToPathEnd(net, {300, 108}), (TPointF{300, 100}));
    // The point is 5 away from (300,400), so the last point of a path can be snapped to, not only
    // the first.
    EXPECT_EQ(*SnapToPathEnd(net, {300, 395}), (TPointF{300, 400}));
}

TEST(CrackNetworkListEnds, FormatsOneLinePerPathWithAnEndNear)
{
    CrackNetwork net = MakeNetwork({MakePath({{100, 200}, {103, 204}}), MakePath({{-2.5f, 7}, {50, 60}, {30, 0.125f}}),
                                    MakePath({{500, 500}, {600, 600}})});
    QStringList lines{"earlier"};
    // The query at (20,10) with radius 40 finds only path 1: its start at (-2.5,7) is about 22.7
    // away. Each match is appended after the existing "earlier" entry.
    ListPathEndsNear(net, {20, 10}, 40, lines);
    ListPathEndsNear(net, {100, 200}, 40, lines);
    ASSERT_EQ(lines.size(), 3);
    // The Length is the straight distance from the first point to the last: the x and y
    // differences 32.5 and 6.875 give 33.21920566, not the length along the curve. P0 is printed
    // as x-y with no spaces, and P1 as x - y with spaces.
    EXPECT_EQ(lines[1], "ID 1 Length 33.21920566  P0 -2.50000000-7.00000000, P1 30.00000000 - 0.12500000");
    EXPECT_EQ(lines[2], "ID 0 Length 5.00000000  P0 100.00000000-200.00000000, P1 103.00000000 - 204.00000000");
}

TEST(CrackNetworkSubPath, TakesWholeSlotsOneLevelUp)
{
    TcrackPathA p = MakePath({{0, 0}, {1, 1}, {2, 4}, {3, 9}});
    p.pn[2].Angle = 0.5f;
    p.pn[2].Step = 1000;
    p.Level = 4;
    p.IsBorder = 1;
    p.IsSingle = 1;
    p.Selected = 1;
    p.cpid = 9;
    // Points 1 to 2 are copied whole, including Angle and Step. Level goes up by one, from 4 to 5.
    // IsBorder is kept, while IsSingle, Selected and cpid are cleared.
    const TcrackPathA s = SubPath(p, 1, 2);
    EXPECT_EQ(s.ct, 2);
    EXPECT_EQ(s.pn[0].P, (TPointF{1, 1}));
    EXPECT_EQ(s.pn[1].P, (TPointF{2, 4}));
    EXPECT_EQ(s.pn[1].Angle, 0.5f);
    EXPECT_EQ(s.pn[1].Step, 1000);
    EXPECT_EQ(s.Level, 5);
    EXPECT_EQ(s.IsBorder, 1);
    EXPECT_EQ(s.IsSingle, 0);
    EXPECT_EQ(s.Selected, 0);
    EXPECT_EQ(s.cpid, 0);
}

TEST(CrackNetworkSegmentDistance, ClosestPointOnTheSegment)
{
    struct Case {
        TPointF a, b, q;
        double expected;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, 3}, 3},   // beside the middle
        {{0, 0}, {10, 0}, {-3, 4}, 5},  // before the start
        {{0, 0}, {10, 0}, {13, -4}, 5}, // past the end
        {{2, 2}, {2, 2}, {5, 6}, 5},    // a point
        {{0, 0}, {10, 10}, {10, 0}, std::sqrt(50.0)},
    };
    // The nearest point is clamped to the segment. (-3,4) measures to (0,0), giving 5. (13,-4)
    // measures to (10,0), giving 5. A segment of zero length measures to its point. (10,0) has its
    // foot at (5,5), giving the square root of 50.
    for (const Case& c : cases)
        EXPECT_NEAR(SegmentDistance(c.a, c.b, c.q), c.expected, 1e-12);
}

} // namespace
} // namespace tess
