// Finished lines become crack paths; the tearer walk.

#include "base/error.h"
#include "crack/line_paths.h"
#include "crack/path_ends.h"
#include "drawing/smoothing.h"
#include "network_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace tess {
namespace {

using test::First;
using test::Last;

// Each given point is added in order as a control point of smooth type, so the line's control
// points are exactly the points passed in.
Tooline MakeLine(TLineType type, std::initializer_list<TPointF> points)
{
    Tooline line;
    line.LineType = type;
    for (TPointF p : points)
        line.AddCtrlPoint(p, kSmoothPointType);
    return line;
}

TEST(PathFromLine, SplinesKeepTwoPointsOrEverySecondSmoothedPoint)
{
    // A two-point spline keeps only its control points. Both points get the same angle, atan2 of
    // (100-250, 100-400) = atan2(-150, -300), and each step is 1000.
    const TcrackPathA two = PathFromLine(MakeLine(TLineType::LTbSPLine, {{100, 100}, {400, 250}}));
    ASSERT_EQ(two.ct, 2);
    EXPECT_EQ(two.pn[0].P, (TPointF{100, 100}));
    EXPECT_EQ(two.pn[1].P, (TPointF{400, 250}));
    for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(two.pn[k].Angle, float(std::atan2(-150.0, -300.0)));
        EXPECT_EQ(two.pn[k].Step, 1000);
    }

    const Tooline curve = MakeLine(TLineType::LTbSPLine, {{100, 100}, {300, 400}, {600, 150}, {900, 500}});
    const TcrackPathA p = PathFromLine(curve);
    auto s = std::make_unique<Tcp200>();
    // The reference is the same four control points smoothed into the 200 slots of a Tcp200. The
    // path takes smoothed points 0, 2, ..., 196 as its points 0..98, then adds point 199 as point
    // 99, so it has 100 points.
    curve.GetSmoothPoints(0, 3, 1.0, 0, 0, *s);
    ASSERT_EQ(p.ct, 100);
    for (int k = 0; k < 99; ++k) {
        EXPECT_EQ(p.pn[k].P, s->p[2 * k].P) << k;
        EXPECT_FLOAT_EQ(p.pn[k].Angle, float(AngleOf(s->p[2 * k].P, s->p[2 * k + 2].P))) << k;
        EXPECT_EQ(p.pn[k].Step, 1000);
    }
    EXPECT_EQ(p.pn[99].P, s->p[199].P);
    // The last point has no next point, so it repeats the angle of the point before it.
    EXPECT_EQ(p.pn[99].Angle, p.pn[98].Angle);
    // The ends are the control points, so a line snapped to a path end shares it exactly.
    EXPECT_EQ(First(p), (TPointF{100, 100}));
    EXPECT_EQ(Last(p), (TPointF{900, 500}));

    // A closed spline region is also sampled to 100 points, and its first and last points
    // coincide.
    const TcrackPathA closed =
        PathFromLine(MakeLine(TLineType::LTSpRegion, {{300, 300}, {500, 320}, {520, 500}, {310, 480}}));
    ASSERT_EQ(closed.ct, 100);
    EXPECT_TRUE(PointsEqual(First(closed), Last(closed)));

    // A plain polyline gives no path from PathFromLine: the count is 0.
    EXPECT_EQ(PathFromLine(MakeLine(TLineType::LTpolyline, {{1, 1}, {5, 5}})).ct, 0);
}

TEST(PathFromLine, TearerAndEllipse)
{
    Tooline tearer = MakeLine(TLineType::LTtearer, {{10, 10}, {30, 12}, {50, 15}});
    // Tearer control points are copied one for one, keeping their own angle (0.1 here) and a step
    // of 0.
    tearer.data.CP[1].Angle = 0.1f;
    const TcrackPathA t = PathFromLine(tearer);
    ASSERT_EQ(t.ct, 3);
    EXPECT_EQ(t.pn[1].P, (TPointF{30, 12}));
    EXPECT_EQ(t.pn[1].Angle, 0.1f);
    EXPECT_EQ(t.pn[1].Step, 0);

    // The number of ellipse points varies but stays between 8 and kMaxPathPointsInUse, and the
    // outline closes on itself.
    const TcrackPathA e = PathFromLine(MakeLine(TLineType::LTEllipse, {{500, 400}, {500, 300}, {700, 400}}));
    EXPECT_GE(e.ct, 8);
    EXPECT_LE(e.ct, kMaxPathPointsInUse);
    EXPECT_TRUE(PointsEqual(First(e), Last(e)));
}

TEST(PolylinePoints, PolygonRepeatsItsFirstPoint)
{
    // A polygon closes by repeating its first corner, so its 4 corners give 5 points, each with a
    // step of 1000.
    const std::vector<TcrackPoint> poly =
        PolylinePoints(MakeLine(TLineType::LTPolygon, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}));
    ASSERT_EQ(poly.size(), 5u);
    EXPECT_EQ(poly[4].P, poly[0].P);
    const float headings[5] = {float(std::atan2(0.0, -100.0)), float(std::atan2(-100.0, 0.0)),
                               float(std::atan2(0.0, 100.0)), float(std::atan2(0.0, 100.0)),
                               float(std::atan2(100.0, 0.0))};
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(poly[k].Angle, headings[k]) << k;
        EXPECT_EQ(poly[k].Step, 1000);
    }
    // An open polyline is not closed, so three points stay three.
    EXPECT_EQ(PolylinePoints(MakeLine(TLineType::LTpolyline, {{1, 1}, {2, 2}, {3, 1}})).size(), 3u);
}

TEST(GenerateTearer, StopsAfterPassingThePointerOrAt99Points)
{
    const TearerSettings params;
    // A fixed seed makes each walk repeat from run to run, so exact counts can be asserted.
    Random rng(5);
    Tooline line;
    // Steps are 20 +- a few tenths: the 5th step passes 90 pixels, so S and 4 steps are kept.
    for (int round = 0; round < 20; ++round) {
        // The walk starts at S = (100, 100) heading pi/2, toward the pointer at (100, 190). Each
        // round reuses the same line, so every call must replace the earlier contents.
        GenerateTearer(line, {100, 100}, {100, 190}, params, rng);
        EXPECT_EQ(line.LineType, TLineType::LTtearer);
        ASSERT_EQ(line.data.cpcount, 5);
        EXPECT_EQ(line.data.CP[0].P, (TPointF{100, 100}));
        EXPECT_FLOAT_EQ(line.data.CP[0].Angle, float(kPi / 2));
        for (int k = 1; k < 5; ++k)
            EXPECT_NEAR(Distance(line.data.CP[k].P, line.data.CP[k - 1].P), 20.0, 1.0);
    }
    // Toward a far pointer the walk ends at 99 points unless its random budget runs out first.
    int full = 0;
    for (int round = 0; round < 20; ++round) {
        // A pointer 100000 pixels away is never reached. Each walk ends between 80 and 99 points,
        // and at least one of the 20 rounds must reach the 99 cap.
        GenerateTearer(line, {0, 0}, {100000, 0}, params, rng);
        EXPECT_LE(line.data.cpcount, 99);
        EXPECT_GE(line.data.cpcount, 80);
        full += line.data.cpcount == 99;
    }
    EXPECT_GT(full, 0);

    // The same seed draws the same walk.
    Random a(42), b(42);
    Tooline la, lb;
    // Two generators with equal seeds must give walks with the same count and the same points.
    GenerateTearer(la, {10, 10}, {500, 300}, params, a);
    GenerateTearer(lb, {10, 10}, {500, 300}, params, b);
    ASSERT_EQ(la.data.cpcount, lb.data.cpcount);
    for (int k = 0; k < la.data.cpcount; ++k)
        EXPECT_EQ(la.data.CP[k].P, lb.data.CP[k].P);
}

TEST(AddLineAsPaths, PolygonSegmentsBecomePathsThatMeetWithoutCutting)
{
    CrackNetwork net;
    ResetCrackNetwork(net, 1000, 800);
    // After the 4 frame paths, the 4 polygon sides become paths 4..7. Each side has 2 points and
    // ends where the next begins, with path 7 wrapping back to path 4. Because no end is free,
    // TrimAll removes none of them.
    AddPolylineAsPaths(net, MakeLine(TLineType::LTPolygon, {{200, 200}, {400, 200}, {400, 200}, {400, 400}, {200, 400}}));
    ASSERT_EQ(net.CrackCount(), 8); // the repeated click adds nothing
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(net.CrackPaths[i].ct, 2);
        EXPECT_EQ(Last(net.CrackPaths[i]), First(net.CrackPaths[i == 7 ? 4 : i + 1]));
    }
    TrimAll(net);
    EXPECT_EQ(net.CrackCount(), 8);

    // A closed spline touching nothing stays through Trim All.
    AddLineAsPaths(net, MakeLine(TLineType::LTSpRegion, {{600, 300}, {800, 320}, {820, 500}, {610, 480}}));
    ASSERT_EQ(net.CrackCount(), 9);
    TrimAll(net);
    EXPECT_EQ(net.CrackCount(), 9);

    // A line of no length adds nothing; a line that gives no points is an error.
    AddLineAsPaths(net, MakeLine(TLineType::LTbSPLine, {{300, 300}, {300, 300}}));
    EXPECT_EQ(net.CrackCount(), 9);
    // A polyline given to AddLineAsPaths throws Error, and the network stays unchanged.
    EXPECT_THROW(AddLineAsPaths(net, MakeLine(TLineType::LTpolyline, {{300, 300}, {350, 300}})), Error);
    EXPECT_EQ(net.CrackCount(), 9);
}

TEST(EllipseOutline, BecomesACrackPathWithHeadingsToTheNextPoint)
{
    const Tooline ellipse = MakeLine(TLineType::LTEllipse, {{200, 200}, {260, 200}, {200, 170}});
    const std::vector<TPointF> q = ellipse.EllipseOutlinePoints();
    auto path = std::make_unique<TcrackPathA>();
    // Nonzero values are stored first to show what TCPAfromEllipse resets: it rewrites ct and
    // Level but leaves the step of point 0 as it was.
    path->ct = 123;
    path->Level = 4;
    path->pn[0].Step = 1000.0f;
    TCPAfromEllipse(ellipse, *path);
    ASSERT_EQ(path->ct, int(q.size()));
    EXPECT_EQ(path->Level, 0);
    const int n = path->ct;
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(path->pn[i].P, q[size_t(i)]);
    for (int i = 0; i + 1 < n; ++i)
        EXPECT_EQ(path->pn[i].Angle, float(AngleOf(q[size_t(i)], q[size_t(i) + 1])));
    EXPECT_EQ(path->pn[n - 1].Angle, path->pn[n - 2].Angle);
    EXPECT_EQ(path->pn[0].Step, 1000.0f); // left as the cleared path holds it

    // A line with only its centre gives a degenerate loop at the centre; an empty one nothing.
    TCPAfromEllipse(MakeLine(TLineType::LTEllipse, {{5, 6}}), *path);
    ASSERT_GT(path->ct, 0);
    EXPECT_EQ(path->pn[path->ct - 1].P, (TPointF{5, 6}));
    Tooline empty;
    empty.LineType = TLineType::LTEllipse;
    // With no control points the outline is empty, so ct drops to 0.
    TCPAfromEllipse(empty, *path);
    EXPECT_EQ(path->ct, 0);
}

} // namespace
} // namespace tess
