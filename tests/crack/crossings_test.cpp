// Inserting paths: crossings and touches cut both paths at one shared point, and an insertion that
// cannot be completed changes nothing.

#include "base/error.h"
#include "base/random.h"
#include "crack/crossings.h"
#include "crack/path_ends.h"
#include "network_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tess {
namespace {

using test::First;
using test::Last;
using test::MakeNetwork;
using test::MakePath;
using test::SamePaths;

TEST(SegmentIntersection, FollowsTheSignTestInTheFrameOfAB)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        TPointF a, b, c, d;
        bool hit;
        TPointF x;
    } cases[] = {
        {"proper crossing", {0, 0}, {10, 0}, {5, -5}, {5, 5}, true, {5, 0}},
        {"slanted crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
        {"shared end point", {0, 0}, {10, 0}, {0, 0}, {5, 5}, false, {}},
        {"shared far end", {0, 0}, {10, 0}, {3, 3}, {10, 0}, false, {}},
        {"degenerate AB", {1, 1}, {1, 1}, {0, 0}, {5, 5}, false, {}},
        {"degenerate CD", {0, 0}, {10, 0}, {5, 5}, {5, 5}, false, {}},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {}},
        {"past the end of AB", {0, 0}, {10, 0}, {15, -5}, {15, 5}, false, {}},
        {"CD does not reach AB", {0, 0}, {10, 0}, {5, 1}, {5, 5}, false, {}},
        // An end of CD exactly on AB counts on one side only (the network's insertion treats both
        // alike through its own touch test).
        {"end on AB, rest below", {0, 0}, {10, 0}, {5, 0}, {5, 5}, false, {}},
        {"end on AB, rest above", {0, 0}, {10, 0}, {5, 0}, {5, -5}, true, {5, 0}},
        {"overflowing frame", {-3e38f, 0}, {3e38f, 1}, {0, -1e30f}, {0, 1e30f}, false, {}},
        {"infinite point", {0, 0}, {10, 0}, {5, -inf}, {5, 5}, false, {}},
    };
    for (const Case& c : cases) {
        const auto x = SegmentIntersection(c.a, c.b, c.c, c.d);
        ASSERT_EQ(x.has_value(), c.hit) << c.what;
        if (c.hit) {
            EXPECT_FLOAT_EQ(x->x, c.x.x) << c.what;
            EXPECT_FLOAT_EQ(x->y, c.x.y) << c.what;
        }
    }
}

TEST(FindIntersections, RecordsEveryCrossingOfTheSegmentInTheOtherPathsOrder)
{
    // Segment 1-2 of q runs down x = 50; r zigzags across it three times (k = 0, 2, 3) and
    // touches nothing on segment 1.
    TcrackPathA q = MakePath({{0, 0}, {50, -10}, {50, 110}});
    q.cpid = 7;
    TcrackPathA r = MakePath({{0, 20}, {100, 40}, {60, 60}, {40, 60}, {70, 100}});
    r.cpid = 3;
    const std::vector<Ticr> hits = FindIntersections(q, r, 1, 2);
    ASSERT_EQ(hits.size(), 3u);
    const int segments[3] = {0, 2, 3};
    for (int h = 0; h < 3; ++h) {
        const Ticr& c = hits[std::size_t(h)];
        const int k = segments[h];
        EXPECT_EQ(c.cpid1, 7);
        EXPECT_EQ(c.i1, 1);
        EXPECT_EQ(c.j1, 2);
        EXPECT_EQ(c.cpid2, 3);
        EXPECT_EQ(c.i2, k);
        EXPECT_EQ(c.j2, k + 1);
        const auto x = SegmentIntersection(r.pn[k].P, r.pn[k + 1].P, q.pn[1].P, q.pn[2].P);
        ASSERT_TRUE(x) << h;
        EXPECT_EQ(c.P, *x);
        EXPECT_FLOAT_EQ(c.P.x, 50.0f);
        EXPECT_FLOAT_EQ(c.d1, c.P.y + 10.0f) << h; // from q's point 1 at (50, -10)
        EXPECT_FLOAT_EQ(c.d2, float(Distance(r.pn[k].P, c.P))) << h;
    }
    EXPECT_TRUE(FindIntersections(q, MakePath({{5, 5}}), 1, 2).empty());

    // Indices that name no point of q are refused, not read.
    for (const auto& [i, j] : {std::pair{-1, 0}, std::pair{2, 3}, std::pair{0, kMaxPathPoints}, std::pair{250, 251}})
        EXPECT_THROW(FindIntersections(q, r, i, j), Error) << i << "," << j;
}

TEST(InsertWithCrossings, StraightLineAcrossAPathCutsBothAtOnePoint)
{
    CrackNetwork net = MakeNetwork({MakePath({{10, 20}, {310, 170}})});
    InsertWithCrossings(net, MakePath({{50, 200}, {250, 0}}));
    const auto x = SegmentIntersection({10, 20}, {310, 170}, {50, 200}, {250, 0});
    ASSERT_TRUE(x);
    ASSERT_EQ(net.CrackCount(), 4); // the line and two tails
    const auto& p = net.CrackPaths;
    // The crossed path, then the new line, then the crossed path's tail, then the line's tail.
    EXPECT_EQ(First(p[0]), (TPointF{10, 20}));
    EXPECT_EQ(Last(p[0]), *x);
    EXPECT_EQ(First(p[1]), (TPointF{50, 200}));
    EXPECT_EQ(Last(p[1]), *x);
    EXPECT_EQ(First(p[2]), *x);
    EXPECT_EQ(Last(p[2]), (TPointF{310, 170}));
    EXPECT_EQ(First(p[3]), *x);
    EXPECT_EQ(Last(p[3]), (TPointF{250, 0}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].ct, 2);
        EXPECT_EQ(p[i].Level, 1);
        EXPECT_EQ(p[i].cpid, i);
    }
}

TEST(InsertWithCrossings, TwoCrossingsOnOnePathGiveThreePiecesInOrder)
{
    CrackNetwork net = MakeNetwork({MakePath({{-50, 100}, {250, 100}})});
    InsertWithCrossings(net, MakePath({{0, 0}, {100, 200}, {200, 0}}));
    ASSERT_EQ(net.CrackCount(), 6);
    const auto& p = net.CrackPaths;
    // The crossed path keeps its start; tails are appended from the last crossing backward.
    EXPECT_EQ(First(p[0]), (TPointF{-50, 100}));
    EXPECT_EQ(Last(p[0]), (TPointF{50, 100}));
    EXPECT_EQ(p[0].Level, 2);
    EXPECT_EQ(First(p[2]), (TPointF{150, 100}));
    EXPECT_EQ(Last(p[2]), (TPointF{250, 100}));
    EXPECT_EQ(p[2].Level, 1);
    EXPECT_EQ(First(p[3]), (TPointF{50, 100}));
    EXPECT_EQ(Last(p[3]), (TPointF{150, 100}));
    EXPECT_EQ(p[3].Level, 2);
    // The new line: (0,0)-(50,100), then (150,100)-(200,0), then the bend piece.
    EXPECT_EQ(Last(p[1]), (TPointF{50, 100}));
    EXPECT_EQ(First(p[4]), (TPointF{150, 100}));
    EXPECT_EQ(Last(p[4]), (TPointF{200, 0}));
    ASSERT_EQ(p[5].ct, 3);
    EXPECT_EQ(First(p[5]), (TPointF{50, 100}));
    EXPECT_EQ(p[5].pn[1].P, (TPointF{100, 200}));
    EXPECT_EQ(Last(p[5]), (TPointF{150, 100}));
}

// A loop: the last segment crosses the first. The placements far from the origin are ones where
// computing the crossing from either segment gives points 2.4e-4 apart (more than the start-join
// tolerance).
TcrackPathA LoopPath(double originX, double originY, double turn)
{
    const TPointF local[5] = {{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, -50}};
    TcrackPathA p;
    for (TPointF q : local) {
        const double x = originX + q.x * std::cos(turn) - q.y * std::sin(turn);
        const double y = originY + q.x * std::sin(turn) + q.y * std::cos(turn);
        p.pn[p.ct++].P = {float(x), float(y)};
    }
    return p;
}

TEST(InsertWithCrossings, SelfCrossingCutsBothSegmentsAtOnePoint)
{
    for (const auto& [ox, oy, turn] : {std::tuple{100.0, 100.0, 0.0}, std::tuple{2492.1, 1672.9, 1.463},
                                       std::tuple{2551.3, 1693.7, 1.639}}) {
        CrackNetwork net;
        InsertWithCrossings(net, LoopPath(ox, oy, turn));
        ASSERT_EQ(net.CrackCount(), 3);
        const auto& p = net.CrackPaths;
        // Appended from the last cut back: the stub after the loop, then the loop itself.
        const TPointF x = Last(p[0]);
        EXPECT_EQ(p[0].ct, 2);
        EXPECT_EQ(p[2].ct, 5);
        EXPECT_EQ(First(p[2]), x);
        EXPECT_EQ(Last(p[2]), x); // closes exactly, so the loop can become a region
        EXPECT_EQ(First(p[1]), x);
        EXPECT_EQ(p[1].ct, 2);
    }
}

TEST(InsertWithCrossings, ExactTouchesCutTheTouchedPathOnce)
{
    struct Case {
        const char* what;
        TcrackPathA line;
        int expectedCount;        // paths after the insertion (frame of 4 included)
        TPointF meet;             // where the pieces meet
        int borderPiecesAtMeet;   // frame pieces with an end at `meet`
        int linePiecesAtMeet;     // pieces of the new line with an end at `meet`
    } cases[] = {
        {"ends on the top border from inside", MakePath({{500, 300}, {500, 50}}), 6, {500, 50}, 2, 1},
        {"ends on the top border from outside", MakePath({{500, 10}, {500, 50}}), 6, {500, 50}, 2, 1},
        {"starts on the left border going in", MakePath({{50, 400}, {300, 400}}), 6, {50, 400}, 2, 1},
        {"starts on the left border going out", MakePath({{50, 400}, {10, 400}}), 6, {50, 400}, 2, 1},
        {"starts at a corner", MakePath({{50, 50}, {300, 300}}), 5, {50, 50}, 2, 1},
        {"passes through a corner", MakePath({{20, 20}, {80, 80}}), 6, {50, 50}, 2, 2},
        {"bends on the bottom border", MakePath({{300, 1300}, {400, 1450}, {500, 1300}}), 7, {400, 1450}, 2, 2},
    };
    for (const Case& c : cases) {
        CrackNetwork net;
        ResetCrackNetwork(net, 2000, 1500);
        InsertWithCrossings(net, c.line);
        ASSERT_EQ(net.CrackCount(), c.expectedCount) << c.what;
        int border = 0, line = 0;
        for (const TcrackPathA& p : net.CrackPaths) {
            EXPECT_FALSE(First(p) == Last(p)) << c.what << ": a piece without length";
            const int ends = int(First(p) == c.meet) + int(Last(p) == c.meet);
            (p.IsBorder ? border : line) += ends;
        }
        EXPECT_EQ(border, c.borderPiecesAtMeet) << c.what;
        EXPECT_EQ(line, c.linePiecesAtMeet) << c.what;
        // The line's end at the border joins the frame there.
        BuildEndpointTable(net);
        MarkDanglingPaths(net);
        for (int i = 0; i < net.CrackCount(); ++i) {
            if (net.CrackPaths[i].IsBorder) {
                EXPECT_EQ(net.CrackEnds[i].Dangling, 0) << c.what << " border piece " << i;
            }
        }
    }
}

TEST(InsertWithCrossings, MeetingAnExistingPointCutsThereOnce)
{
    // Through an inner point of a path.
    CrackNetwork net = MakeNetwork({MakePath({{100, 100}, {200, 200}, {300, 100}})});
    InsertWithCrossings(net, MakePath({{200, 300}, {200, 150}}));
    ASSERT_EQ(net.CrackCount(), 4);
    const auto& p = net.CrackPaths;
    EXPECT_EQ(p[0].ct, 2);
    EXPECT_EQ(Last(p[0]), (TPointF{200, 200}));
    EXPECT_EQ(First(p[2]), (TPointF{200, 200}));
    EXPECT_EQ(Last(p[2]), (TPointF{300, 100}));
    EXPECT_EQ(Last(p[1]), (TPointF{200, 200}));
    EXPECT_EQ(First(p[3]), (TPointF{200, 200}));

    // Through the junction of two paths: only the new line is cut.
    net = MakeNetwork({MakePath({{100, 100}, {200, 200}}), MakePath({{200, 200}, {300, 100}})});
    InsertWithCrossings(net, MakePath({{200, 300}, {200, 150}}));
    ASSERT_EQ(net.CrackCount(), 4);
    EXPECT_EQ(Last(net.CrackPaths[2]), (TPointF{200, 200}));
    EXPECT_EQ(First(net.CrackPaths[3]), (TPointF{200, 200}));

    // An existing end lying on the new line cuts the line there.
    net = MakeNetwork({MakePath({{200, 200}, {200, 300}})});
    InsertWithCrossings(net, MakePath({{100, 200}, {300, 200}}));
    ASSERT_EQ(net.CrackCount(), 3);
    EXPECT_EQ(net.CrackPaths[0].ct, 2);
    EXPECT_EQ(First(net.CrackPaths[0]), (TPointF{200, 200}));
    EXPECT_EQ(Last(net.CrackPaths[1]), (TPointF{200, 200}));
    EXPECT_EQ(First(net.CrackPaths[2]), (TPointF{200, 200}));

    // A crossing a rounding step away from a path's own end is no cut of that path.
    net = MakeNetwork({MakePath({{100, 100}, {200, 100.0001f}})});
    InsertWithCrossings(net, MakePath({{200.00001f, 50}, {200.00001f, 150}}));
    EXPECT_EQ(net.CrackPaths[0].ct, 2);
    EXPECT_EQ(First(net.CrackPaths[0]), (TPointF{100, 100}));
    for (const TcrackPathA& p : net.CrackPaths)
        EXPECT_GT(Distance(First(p), Last(p)), 1.0);
}

TEST(InsertWithCrossings, HandlesAnyNumberOfCrossings)
{
    // A zigzag of 150 segments over one straight path: 150 crossings on each.
    TcrackPathA zigzag;
    for (int i = 0; i <= 150; ++i)
        zigzag.pn[zigzag.ct++].P = {float(4 * i), i % 2 ? 0.0f : 100.0f};
    CrackNetwork net = MakeNetwork({MakePath({{-10, 50}, {700, 50}})});
    InsertWithCrossings(net, zigzag);
    ASSERT_EQ(net.CrackCount(), 2 + 150 + 150);
    int straight = 0, bends = 0;
    for (const TcrackPathA& p : net.CrackPaths) {
        straight += p.ct == 2 && First(p).y == 50 && Last(p).y == 50;
        bends += p.ct == 3 && First(p).y == 50 && Last(p).y == 50;
    }
    EXPECT_EQ(straight, 151); // the crossed path
    EXPECT_EQ(bends, 149);    // the zigzag between its first and last crossing
}

TEST(InsertWithCrossings, RefusesWholeInsertionsThatDoNotFit)
{
    CrackNetwork net;
    ResetCrackNetwork(net, 2000, 1500);
    // Fill the table up to 3 free slots with paths far away.
    while (net.CrackCount() < kMaxCrackPaths - 3)
        net.CrackPaths.push_back(net.CrackPaths.back());
    for (int i = 4; i < net.CrackCount(); ++i) {
        net.CrackPaths[i] = MakePath({{5000, float(i)}, {5001, float(i)}});
        net.CrackPaths[i].cpid = i;
        net.CrackPaths[i].BoundEx = PathBounds(net.CrackPaths[i]).Grown(20);
    }
    const CrackNetwork before = net;

    // Crossing two borders needs 1 + 2 + 2 paths.
    EXPECT_THROW(InsertWithCrossings(net, MakePath({{20, 500}, {1990, 500}})), Error);
    EXPECT_TRUE(SamePaths(net, before));

    TcrackPathA tooLong;
    for (int k = 0; k < kMaxPathPoints; ++k)
        tooLong.pn[tooLong.ct++].P = {float(100 + k), 300};
    EXPECT_THROW(InsertWithCrossings(net, tooLong), Error);
    EXPECT_THROW(InsertWithCrossings(net, MakePath({{300, 300}, {300, 300}})), Error);
    EXPECT_TRUE(SamePaths(net, before));

    // Several paths: the first two fit (3 slots), the third does not; nothing remains.
    EXPECT_THROW(InsertPathsWithCrossings(net, {MakePath({{100, 100}, {200, 100}}), MakePath({{100, 200}, {200, 200}}),
                                                MakePath({{150, 50}, {150, 300}})}),
                 Error);
    EXPECT_TRUE(SamePaths(net, before));

    // Crossing one border fits exactly.
    InsertWithCrossings(net, MakePath({{20, 500}, {300, 500}}));
    EXPECT_EQ(net.CrackCount(), kMaxCrackPaths);
}

// Random networks built by the pruned and the all-pairs insertion must agree path for path. The
// lines mix free curves, whole-pixel segments that often touch exactly, lines along the frame and
// lines that start on existing points.
// Among the cases: ends within the cut tolerance of axis-aligned segments and of segment ends, from
// outside their boxes, which a search that pruned boxes without a margin would miss.
TEST(InsertWithCrossings, PrunedSearchGivesTheReferenceNetwork)
{
    Random rng(20240611);
    for (int network = 0; network < 12; ++network) {
        CrackNetwork fast, reference;
        ResetCrackNetwork(fast, 1000, 800);
        ResetCrackNetwork(reference, 1000, 800);
        for (int step = 0; step < 40; ++step) {
            TcrackPathA q;
            std::vector<TcrackPathA> first; // inserted before q
            switch (rng.Below(7)) {
            case 0: { // a wavy curve of many points
                const int n = 20 + int(rng.Below(80));
                const double x0 = rng.Uniform(0, 1000), y0 = rng.Uniform(0, 800);
                const double dx = rng.Uniform(-12, 12), amp = rng.Uniform(5, 120), f = rng.Uniform(0.05, 0.5);
                for (int k = 0; k < n; ++k)
                    q.pn[q.ct++].P = {float(x0 + dx * k), float(y0 + amp * std::sin(f * k))};
                break;
            }
            case 1: // whole pixels
                q.pn[q.ct++].P = {float(rng.Below(1000)), float(rng.Below(800))};
                q.pn[q.ct++].P = {float(rng.Below(1000)), float(rng.Below(800))};
                break;
            case 2: { // to or through the frame line
                const float y = rng.Below(2) ? 50.0f : 750.0f;
                q.pn[q.ct++].P = {float(rng.Below(1000)), float(rng.Below(800))};
                q.pn[q.ct++].P = {float(rng.Below(1000)), y};
                if (rng.Below(2))
                    q.pn[q.ct++].P = {float(rng.Below(1000)), float(rng.Below(800))};
                break;
            }
            case 3: { // from an existing point
                const TcrackPathA& from = fast.CrackPaths[rng.Below(fast.CrackPaths.size())];
                q.pn[q.ct++].P = from.pn[rng.Below(from.ct)].P;
                q.pn[q.ct++].P = {float(rng.Uniform(0, 1000)), float(rng.Uniform(0, 800))};
                break;
            }
            case 4: { // a polyline through existing points
                for (int k = 0; k < 3; ++k) {
                    const TcrackPathA& from = fast.CrackPaths[rng.Below(fast.CrackPaths.size())];
                    q.pn[q.ct++].P = from.pn[rng.Below(from.ct)].P;
                }
                break;
            }
            case 5: { // ending outside a frame line, closer to it than the cut tolerance
                const bool top = rng.Below(2);
                const float y = top ? 50.0f : 750.0f, out = top ? -1.0f : 1.0f;
                const float gap = float(rng.Uniform(0.1, 0.9)) * 1.25e-6f * 1000.0f;
                q.pn[q.ct++].P = {float(rng.Uniform(100, 900)), y + out * float(rng.Uniform(5, 40))};
                q.pn[q.ct++].P = {float(rng.Uniform(100, 900)), y + out * gap};
                break;
            }
            default: { // starting just below the inner corner of a V, within the cut tolerance
                const float cx = float(rng.Uniform(150, 850)), cy = float(rng.Uniform(150, 700));
                first.push_back(test::MakePath({{cx - 60, cy - 60}, {cx, cy}, {cx + 60, cy - 60}}));
                const float gap = float(rng.Uniform(0.2, 0.9)) * 1.25e-6f * std::max(cx, cy + 50);
                q.pn[q.ct++].P = {cx, cy + gap};
                q.pn[q.ct++].P = {cx + float(rng.Uniform(-20, 20)), cy + 50};
                break;
            }
            }
            for (const TcrackPathA& v : first) {
                InsertWithCrossings(fast, v);
                InsertWithCrossingsReference(reference, v);
            }
            bool fastThrew = false, referenceThrew = false;
            try {
                InsertWithCrossings(fast, q);
            } catch (const Error&) {
                fastThrew = true;
            }
            try {
                InsertWithCrossingsReference(reference, q);
            } catch (const Error&) {
                referenceThrew = true;
            }
            ASSERT_EQ(fastThrew, referenceThrew) << "network " << network << " step " << step;
            ASSERT_TRUE(SamePaths(fast, reference)) << "network " << network << " step " << step;
        }
        for (const TcrackPathA& p : fast.CrackPaths) {
            EXPECT_GE(p.ct, 2);
            EXPECT_FALSE(First(p) == Last(p) && p.ct == 2);
        }
    }
}

} // namespace
} // namespace tess
