/*
 * Exercises TBSpline through its public interface and two exposed protected members. It covers the
 * defaults and what Clear resets, the zero answers of a curve with fewer than two points, and the
 * interpolating, approximating and periodic vertex layouts. It also covers knuckles, sampling
 * through Fragments and outputPoints, the KnownX/KnownY crossing search and its result limit,
 * range errors, editing the point list, capacity, the rules that drop the Build flag, and
 * derivatives. Most tests build a curve with MakeCurve and then query it. A query on an unbuilt
 * curve rebuilds it, so no test calls Rebuild before reading values.
 */
#include "drawing/bspline.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using tess::T2DResults;
using tess::TBSpline;
using tess::TPointF;

namespace {

// Applies both mode flags before any point is added and returns the curve by value. The defaults
// give an open interpolating curve, which most tests use.
TBSpline MakeCurve(const std::vector<TPointF>& points, bool interpolated = true, bool closed = false)
{
    TBSpline s;
    s.SetInterpolated(interpolated);
    s.SetClosed(closed);
    for (TPointF p : points)
        s.AddPoint(p);
    return s;
}

// A wavy open polyline of n points with no two equal neighbours.
std::vector<TPointF> Wave(int n)
{
    std::vector<TPointF> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({float(10.0 * i), float(100.0 + 60.0 * std::sin(i * 0.9) + 15.0 * (i % 3))});
    return pts;
}

// Shorthand so distance checks read as Dist(actual, expected) < tolerance.
double Dist(TPointF a, TPointF b) { return tess::Distance(a, b); }

// Runs f and returns the message of a tess::Error it throws, or the sentinel "<no error>". Other
// exception types pass through to the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const tess::Error& e) {
        return e.what();
    }
    return "<no error>";
}

// Exposes the protected parts a test needs, and names itself differently.
class TTestSpline : public TBSpline {
public:
    // A different dynamic name lets the range-error test check that messages use ClassName()
    // rather than a fixed class name.
    QString ClassName() const override { return QStringLiteral("TTestSpline"); }
    using TBSpline::AddResult;
};

} // namespace

// Until a build succeeds, Min and Max read as the unit box (0,0)-(1,1). Clear puts every setting
// back to these same defaults and also releases the storage, so Capacity is 0 again.
TEST(BSpline, NewAndClearedCurveState)
{
    TBSpline s;
    EXPECT_TRUE(s.Interpolated());
    EXPECT_FALSE(s.Closed());
    EXPECT_EQ(s.Fragments(), 100);
    EXPECT_EQ(s.Color(), 0xFF000000u);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_FALSE(s.Build());
    EXPECT_EQ(s.Min(), (TPointF{0, 0}));
    EXPECT_EQ(s.Max(), (TPointF{1, 1}));

    s.SetInterpolated(false);
    s.SetClosed(true);
    s.SetFragments(7);
    s.SetColor(0xFF123456u);
    s.AddPoint({1, 2});
    s.AddPoint({3, 4});
    s.Clear();
    EXPECT_TRUE(s.Interpolated());
    EXPECT_FALSE(s.Closed());
    EXPECT_EQ(s.Fragments(), 100);
    EXPECT_EQ(s.Color(), 0xFF000000u);
    EXPECT_EQ(s.NumberOfPoints(), 0);
    EXPECT_EQ(s.Capacity(), 0);
}

TEST(BSpline, FewerThanTwoPointsNeverBuilds)
{
    // Covers both the empty curve and a single point: every query answers with zeros and none of
    // them leaves Build set.
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        TBSpline s;
        if (n == 1)
            s.AddPoint({40, 50});
        EXPECT_EQ(s.Value(0.5), (TPointF{0, 0}));
        EXPECT_EQ(s.FirstDerive(0.5), (TPointF{0, 0}));
        EXPECT_EQ(s.NumberOfVertices(), 0);
        EXPECT_EQ(s.FGetpointf(0), (TPointF{0, 0}));
        const tess::Toopoints out = s.outputPoints();
        // A sample count of 101 is the default Fragments of 100 plus one. The sample array keeps
        // its full size even though every entry is the origin.
        ASSERT_EQ(out.pointcount, 101);
        for (int k = 0; k < out.pointcount; ++k)
            EXPECT_EQ(out.points[k], (TPointF{0, 0}));
        EXPECT_EQ(s.TotalLength(), 0.0);
        T2DResults r;
        r.NumberOfHits = 7; // untouched when the curve cannot be built
        EXPECT_FALSE(s.KnownX(40, r));
        EXPECT_EQ(r.NumberOfHits, 7);
        EXPECT_FALSE(s.Build());
    }
}

// With two points both modes reduce to the chord from first to last point, so t maps linearly onto
// it.
TEST(BSpline, TwoPointsAreAStraightSegmentInBothModes)
{
    for (bool interpolated : {true, false}) {
        SCOPED_TRACE(interpolated);
        TBSpline s = MakeCurve({{10, 20}, {310, 420}}, interpolated);
        for (double t : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0}) {
            const TPointF p = s.Value(t);
            EXPECT_NEAR(p.x, 10 + 300 * t, 1e-3) << t;
            EXPECT_NEAR(p.y, 20 + 400 * t, 1e-3) << t;
        }
        // The chord is (300, 400), so its length is sqrt(300² + 400²) = 500.
        EXPECT_NEAR(s.TotalLength(), 500.0, 1e-3);

        T2DResults r;
        ASSERT_TRUE(s.KnownX(85, r));
        ASSERT_EQ(r.NumberOfHits, 1);
        // Traced: t = (85 - 10) / 300 = 0.25, and y = 20 + 400 · 0.25 = 120. The reported x is the
        // target itself, not a recomputed value.
        EXPECT_DOUBLE_EQ(r.Parameter[0], 0.25);
        EXPECT_EQ(r.Point[0].x, 85.0f);
        EXPECT_NEAR(r.Point[0].y, 120.0, 1e-3);
        // 311 lies one unit past the last x of 310, so there is no hit.
        EXPECT_FALSE(s.KnownX(311, r));
        EXPECT_TRUE(s.KnownY(420, r)); // ends are included
        EXPECT_DOUBLE_EQ(r.Parameter[0], 1.0);
    }
    // A vertical segment: its x never varies, so the hit is taken at the middle.
    TBSpline v = MakeCurve({{5, 0}, {5, 100}});
    T2DResults r;
    ASSERT_TRUE(v.KnownX(5, r));
    EXPECT_DOUBLE_EQ(r.Parameter[0], 0.5);
}

// The open-curve end condition holds for both modes, and also for 300 points, where an
// interpolating curve already falls back to approximation.
TEST(BSpline, OpenCurveStartsAtFirstAndEndsAtLastPoint)
{
    const std::vector<std::vector<TPointF>> shapes = {
        {{0, 0}, {50, 80}, {120, 10}},
        Wave(12),
        Wave(300), // too many vertices to interpolate: approximating either way
    };
    for (const auto& pts : shapes) {
        for (bool interpolated : {true, false}) {
            SCOPED_TRACE(testing::Message() << pts.size() << " points, interpolated " << interpolated);
            TBSpline s = MakeCurve(pts, interpolated);
            EXPECT_LT(Dist(s.Value(0), pts.front()), 1e-3);
            EXPECT_LT(Dist(s.Value(1), pts.back()), 1e-3);
        }
    }
}

// Point k of n is reached at t = k / (n - 1). For example, with n = 4, point 2 sits at t = 2/3.
TEST(BSpline, InterpolatingCurvePassesThroughEveryPointUpTo249Vertices)
{
    for (int n : {3, 4, 7, 50, 249}) {
        SCOPED_TRACE(n);
        const std::vector<TPointF> pts = Wave(n);
        TBSpline s = MakeCurve(pts);
        ASSERT_EQ(s.NumberOfVertices(), n);
        for (int k = 0; k < n; ++k)
            EXPECT_LT(Dist(s.Value(double(k) / (n - 1)), pts[k]), 2e-3) << k;
    }
    // From 250 points on, the curve no longer interpolates. Interior points are missed by more
    // than 5 units, and the vertex list is simply the points shifted by one index.
    for (int n : {250, 260}) {
        SCOPED_TRACE(n);
        const std::vector<TPointF> pts = Wave(n);
        TBSpline s = MakeCurve(pts);
        double worst = 0;
        for (int k = 1; k < n - 1; ++k)
            worst = std::max(worst, Dist(s.Value(double(k) / (n - 1)), pts[k]));
        EXPECT_GT(worst, 5.0);
        // For n = 250 this reads vertex 125 and expects point index 124, which is consistent with
        // V[0] being the mirror vertex.
        EXPECT_EQ(s.FGetpointf(n / 2), pts[n / 2 - 1]); // the points are the vertices
    }
}

TEST(BSpline, VertexListLayouts)
{
    // Open approximating: V[1..NV] are the points, V[0] and V[NV+1] mirror the neighbours.
    TBSpline open = MakeCurve({{0, 0}, {10, 5}, {30, -5}}, false);
    ASSERT_EQ(open.NumberOfVertices(), 3);
    // V[0] = 2·P1 − P2 = 2·(0,0) − (10,5) = (−10,−5).
    EXPECT_EQ(open.FGetpointf(0), (TPointF{-10, -5}));
    EXPECT_EQ(open.FGetpointf(2), (TPointF{10, 5}));
    // V[4] = 2·(30,−5) − (10,5) = (50,−15). Min and Max below show that the mirror vertices are
    // left out of the bounding box.
    EXPECT_EQ(open.FGetpointf(4), (TPointF{50, -15}));
    EXPECT_EQ(open.Min(), (TPointF{0, -5}));
    EXPECT_EQ(open.Max(), (TPointF{30, 5}));

    // Periodic: S[n-1], S[0..n-1], S[0], S[1], S[2].
    TBSpline closed = MakeCurve({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, true);
    // 8 = 4 points + 4 wrap-around vertices: one before the list and three after it.
    ASSERT_EQ(closed.NumberOfVertices(), 8);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(closed.FGetpointf(5 + k), closed.FGetpointf(1 + k));
    EXPECT_EQ(closed.FGetpointf(0), closed.FGetpointf(4));
    // The solved polygon is the square scaled by 1.5 about its centre (the neighbours of a corner
    // balance out), and the build records its bounding box.
    EXPECT_NEAR(closed.FGetpointf(1).x, -25.0, 1e-4);
    EXPECT_NEAR(closed.Min().x, -25.0, 1e-4);
    EXPECT_NEAR(closed.Max().y, 125.0, 1e-4);

    // Writing a vertex goes straight into the list and keeps the build.
    open.FSetpointf(2, {10, 50});
    EXPECT_TRUE(open.Build());
    // At t = 0.5 the three vertices blend with weights 1:4:1, so y = (0 + 200 − 5) / 6 = 32.5.
    EXPECT_NEAR(open.Value(0.5).y, (0.0 + 4 * 50 - 5) / 6.0, 1e-4);
    EXPECT_EQ(open.FGetpointf(2), (TPointF{10, 50}));
}

TEST(BSpline, KnuckleMakesACornerOnInteriorPointsOnly)
{
    const std::vector<TPointF> pts = {{0, 0}, {100, 100}, {200, 0}};
    // Samples 0.02 on either side of t, so a corner shows as a large change of direction between
    // the two short chords.
    auto turnAt = [](TBSpline& s, double t) { // angle between incoming and outgoing chords, degrees
        const double h = 0.02;
        const TPointF a = s.Value(t - h), p = s.Value(t), b = s.Value(t + h);
        const double in = std::atan2(p.y - a.y, p.x - a.x), out = std::atan2(b.y - p.y, b.x - p.x);
        double turn = std::fabs(out - in) * 180.0 / tess::kPi;
        return turn > 180 ? 360 - turn : turn;
    };

    for (bool interpolated : {true, false}) {
        SCOPED_TRACE(interpolated);
        TBSpline smooth = MakeCurve(pts, interpolated);
        TBSpline corner = MakeCurve(pts, interpolated);
        corner.FSetKnuckle(2, true);
        EXPECT_TRUE(corner.FGetKnuckle(2));
        // The knuckle raises the vertex count from 3 to 5 in both modes.
        ASSERT_EQ(corner.NumberOfVertices(), 5);
        // The knuckle point is the middle vertex (k = 3 of 5, t = 0.5) and is kept exactly.
        EXPECT_LT(Dist(corner.Value(0.5), pts[1]), 1e-3);
        // A corner turns by more than 60°, while the smooth curve through the same points turns by
        // less than 15°.
        EXPECT_GT(turnAt(corner, 0.5), 60.0);
        EXPECT_LT(turnAt(smooth, 0.5), 15.0);
    }

    // Flags on the first and last point read false and change nothing.
    TBSpline plain = MakeCurve(Wave(6));
    TBSpline flagged = MakeCurve(Wave(6));
    flagged.FSetKnuckle(1, true);
    flagged.FSetKnuckle(6, true);
    EXPECT_FALSE(flagged.FGetKnuckle(1));
    EXPECT_FALSE(flagged.FGetKnuckle(6));
    EXPECT_EQ(flagged.NumberOfVertices(), 6);
    for (double t : {0.0, 0.1, 0.5, 0.93, 1.0})
        EXPECT_EQ(flagged.Value(t), plain.Value(t));
}

TEST(BSpline, ThreeEqualPointsAreKeptLikeAKnuckle)
{
    // Point 4 and its two equal neighbours stay as three equal vertices, as a knuckle would. The
    // curve is therefore pinned at (100,0) instead of being smoothed through it.
    TBSpline s = MakeCurve({{0, 0}, {50, 80}, {100, 0}, {100, 0}, {100, 0}, {150, 80}, {200, 0}});
    EXPECT_EQ(s.FGetpointf(4), (TPointF{100, 0}));
    EXPECT_EQ(s.FGetpointf(3), (TPointF{100, 0}));
    EXPECT_EQ(s.FGetpointf(5), (TPointF{100, 0}));
}

TEST(BSpline, ClosedInterpolatingCurvePassesThroughItsPoints)
{
    const std::vector<std::vector<TPointF>> shapes = {
        {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
        {{10, 10}, {200, 40}, {150, 220}, {60, 180}, {-30, 90}},
        {{0, 0}, {100, 0}, {50, 80}},
    };
    for (const auto& pts : shapes) {
        const int n = int(pts.size());
        SCOPED_TRACE(n);
        TBSpline s = MakeCurve(pts, true, true);
        // A periodic build has n + 4 vertices, so this is 8, 9 and 7 for the three shapes.
        EXPECT_EQ(s.NumberOfVertices(), n + 4);
        for (int k = 0; k < n; ++k)
            EXPECT_LT(Dist(s.Value(double(k) / n), pts[k]), 1e-3) << k;
        EXPECT_LT(Dist(s.Value(1.0), pts[0]), 1e-3);
    }

    // Not interpolated, a closed curve is the open approximating curve: it is not joined up.
    const std::vector<TPointF> square = shapes[0];
    TBSpline closedApprox = MakeCurve(square, false, true);
    TBSpline openApprox = MakeCurve(square, false, false);
    // In approximating mode the closed flag adds no vertices: the count stays at the 4 points.
    EXPECT_EQ(closedApprox.NumberOfVertices(), 4);
    for (double t : {0.0, 0.2, 0.5, 0.77, 1.0})
        EXPECT_EQ(closedApprox.Value(t), openApprox.Value(t));
    EXPECT_LT(Dist(closedApprox.Value(1.0), square.back()), 1e-3);
}

TEST(BSpline, FragmentsAndSampling)
{
    TBSpline s = MakeCurve(Wave(8));
    // The comma operator runs Rebuild first and then asserts on Build.
    ASSERT_TRUE((s.Rebuild(), s.Build()));
    s.SetFragments(1000);
    // 1000 is clamped to 600, the largest accepted count.
    EXPECT_EQ(s.Fragments(), 600);
    EXPECT_TRUE(s.Build()); // sampling density is not part of the build
    const tess::Toopoints out = s.outputPoints();
    // One sample per t = k / 600 for k = 0..600, so sample 150 lies at t = 0.25.
    ASSERT_EQ(out.pointcount, 601);
    EXPECT_EQ(out.points[0], s.Value(0));
    EXPECT_EQ(out.points[600], s.Value(1));
    EXPECT_EQ(out.points[150], s.Value(0.25f));

    double sum = 0;
    for (int k = 1; k < out.pointcount; ++k)
        sum += Dist(out.points[k - 1], out.points[k]);
    // TotalLength matches the summed chords of these same samples, so it depends on Fragments.
    EXPECT_NEAR(s.TotalLength(), sum, 1e-9);

    // A negative count would report a negative number of samples: it reads back as 0.
    s.SetFragments(-5);
    EXPECT_EQ(s.Fragments(), 0);
    // With 0 fragments only the start point is sampled, and a single sample has no length.
    EXPECT_EQ(s.outputPoints().pointcount, 1);
    EXPECT_EQ(s.outputPoints().points[0], s.Value(0));
    EXPECT_EQ(s.TotalLength(), 0.0);
}

TEST(BSpline, KnownFindsEveryCrossing)
{
    // Interpolating wave through y = 0 / 100 alternately: y = 50 is crossed once per span.
    TBSpline s = MakeCurve({{0, 0}, {100, 100}, {200, 0}, {300, 100}, {400, 0}});
    T2DResults r;
    ASSERT_TRUE(s.KnownY(50, r));
    ASSERT_EQ(r.NumberOfHits, 4);
    double previous = -1;
    for (int k = 0; k < r.NumberOfHits; ++k) {
        EXPECT_GT(r.Parameter[k], previous);
        previous = r.Parameter[k];
        EXPECT_NEAR(s.Value(r.Parameter[k]).y, 50.0, 50.0 * 1e-5);
        // The coordinate that was searched for is reported as the exact target. The other
        // coordinate comes from Value at the parameter that was found.
        EXPECT_EQ(r.Point[k].y, 50.0f);
        EXPECT_EQ(r.Point[k].x, s.Value(r.Parameter[k]).x);
    }
    ASSERT_TRUE(s.KnownX(250, r));
    ASSERT_EQ(r.NumberOfHits, 1);
    EXPECT_NEAR(s.Value(r.Parameter[0]).x, 250.0, 250.0 * 1e-5);
    // A built curve with no crossing resets NumberOfHits to 0. An unbuilt curve, by contrast,
    // leaves it untouched.
    EXPECT_FALSE(s.KnownX(-10, r));
    EXPECT_EQ(r.NumberOfHits, 0);
    // Target 0 uses the absolute error.
    ASSERT_TRUE(s.KnownX(0, r));
    EXPECT_EQ(r.Parameter[0], 0.0);
}

TEST(BSpline, KnownResultsAreBoundedAndOverflowKeepsTheHits)
{
    // 1000 zig-zag points: the scan looks at 150 spans of the curve, one hit at most each, so a
    // single call stays far below the 610 slots however often the curve crosses.
    std::vector<TPointF> zig;
    for (int i = 0; i < 1000; ++i)
        zig.push_back({i % 2 ? 100.0f : 0.0f, float(i)});
    // 1000 points exceeds the interpolation limit, so the curve is built approximating.
    TBSpline s = MakeCurve(zig, false);
    T2DResults r;
    ASSERT_TRUE(s.KnownX(50, r));
    EXPECT_GT(r.NumberOfHits, 10);
    EXPECT_LE(r.NumberOfHits, 150);

    TTestSpline t;
    r.NumberOfHits = 0;
    // Fills every one of the kBSplineMaxResults slots directly through the exposed AddResult.
    for (int k = 0; k < tess::kBSplineMaxResults; ++k)
        t.AddResult(r, k * 0.001, {float(k), 0}, true);
    // The overflow message names KnownX or KnownY according to the final flag. The throw happens
    // before anything is stored, so the count stays at 610 and earlier hits survive.
    EXPECT_EQ(ErrorOf([&] { t.AddResult(r, 0.9, {1, 1}, true); }), "Max. number of results exceeded in TBSpline.KnownX");
    EXPECT_EQ(ErrorOf([&] { t.AddResult(r, 0.9, {1, 1}, false); }), "Max. number of results exceeded in TBSpline.KnownY");
    EXPECT_EQ(r.NumberOfHits, 610);
    EXPECT_EQ(r.Point[609].x, 609.0f);
}

TEST(BSpline, RangeErrorsNameTheClassAndIndex)
{
    TBSpline base = MakeCurve({{0, 0}, {1, 1}, {2, 0}});
    TTestSpline derived;
    for (TPointF p : {TPointF{0, 0}, TPointF{1, 1}, TPointF{2, 0}})
        derived.AddPoint(p);

    struct Case {
        std::function<void(TBSpline&)> call;
        const char* expected; // %1 is the class name
    };
    // For a 3-point curve the valid indices are: points and knuckles 1..3, vertices 0..4 and
    // insert positions 1..3. Each case sits just outside one of these ranges.
    const std::vector<Case> cases = {
        {[](TBSpline& s) { s.FGetPoint(0); }, "List index out of bounds in %1.FGetPoint. (0)."},
        {[](TBSpline& s) { s.FSetPoint(4, {}); }, "List index out of bounds in %1.FSetPoint. (4)."},
        {[](TBSpline& s) { s.FGetpointf(5); }, "List index out of bounds in %1.FGetpointf. (5)."},
        {[](TBSpline& s) { s.FSetpointf(-1, {}); }, "List index out of bounds in %1.FSetpointf. (-1)."},
        {[](TBSpline& s) { s.FGetKnuckle(4); }, "List index out of bounds in %1FGetKnuckle. (4)."},
        {[](TBSpline& s) { s.FSetKnuckle(0, true); }, "List index out of bounds in %1.FSetKnuckle. (0)."},
        {[](TBSpline& s) { s.InsertPoint(4, {}); }, "Index out of range"},
        {[](TBSpline& s) { s.InsertPoint(0, {}); }, "Index out of range"},
    };
    // Runs the cases on the base class and on the subclass, whose messages must carry its own
    // ClassName.
    for (TBSpline* s : {&base, static_cast<TBSpline*>(&derived)}) {
        s->Rebuild();
        const TPointF mid = s->Value(0.5);
        for (const Case& c : cases) {
            QString expected = QString::fromLatin1(c.expected);
            expected.replace(QStringLiteral("%1"), s->ClassName());
            EXPECT_EQ(ErrorOf([&] { c.call(*s); }), expected.toStdString());
        }
        // Nothing changed.
        EXPECT_TRUE(s->Build());
        EXPECT_EQ(s->NumberOfPoints(), 3);
        EXPECT_EQ(s->Value(0.5), mid);
    }
}

TEST(BSpline, InsertAndDeletePoints)
{
    TBSpline s = MakeCurve({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    // Marks the point (3,3) so the test can follow how its flag moves through the edits.
    s.FSetKnuckle(3, true);
    // Inserting at index 2 shifts points 2..4 and their knuckle flags up by one. The new point
    // starts without a knuckle.
    s.InsertPoint(2, {9, 9});
    ASSERT_EQ(s.NumberOfPoints(), 5);
    EXPECT_EQ(s.FGetPoint(2), (TPointF{9, 9}));
    EXPECT_EQ(s.FGetPoint(3), (TPointF{2, 2}));
    EXPECT_FALSE(s.FGetKnuckle(2));
    EXPECT_TRUE(s.FGetKnuckle(4)); // the flag moved with its point

    s.DeletePoint(2);
    EXPECT_EQ(s.FGetPoint(2), (TPointF{2, 2}));
    EXPECT_TRUE(s.FGetKnuckle(3));
    // Deleting from 4 points: any index above the count removes the last point, (4,4).
    s.DeletePoint(99); // above the count: the last point goes
    ASSERT_EQ(s.NumberOfPoints(), 3);
    EXPECT_EQ(s.FGetPoint(3), (TPointF{3, 3}));

    s.Rebuild();
    // An index of 0 or below is ignored without dropping the build.
    for (int bad : {0, -3}) { // names no point: nothing changes
        s.DeletePoint(bad);
        EXPECT_EQ(s.NumberOfPoints(), 3);
        EXPECT_EQ(s.FGetPoint(1), (TPointF{1, 1}));
        EXPECT_TRUE(s.Build());
    }

    TBSpline one = MakeCurve({{5, 5}}, false, true);
    one.SetFragments(17);
    // Deleting the only point resets the curve exactly as Clear does, including the mode flags,
    // Fragments and capacity.
    one.DeletePoint(1);
    EXPECT_EQ(one.NumberOfPoints(), 0);
    EXPECT_TRUE(one.Interpolated());
    EXPECT_FALSE(one.Closed());
    EXPECT_EQ(one.Fragments(), 100);
    EXPECT_EQ(one.Capacity(), 0);
    one.DeletePoint(1); // empty: nothing to do
    EXPECT_EQ(one.NumberOfPoints(), 0);
}

TEST(BSpline, CapacityGrowsInStepsUpToTheLimit)
{
    TBSpline s;
    s.AddPoint({0, 0});
    // Storage grows in blocks of 25: 1 point takes 25 slots, and the 26th point moves to 50.
    EXPECT_EQ(s.Capacity(), 25);
    for (int i = 1; i < 26; ++i)
        s.AddPoint({float(i), 0});
    EXPECT_EQ(s.Capacity(), 50);

    while (s.NumberOfPoints() < tess::kBSplineMaxPoints)
        s.AddPoint({float(s.NumberOfPoints()), 1});
    EXPECT_EQ(s.Capacity(), tess::kBSplineMaxPoints);
    const TPointF last = s.Value(1);
    // At kBSplineMaxPoints both ways of adding a point throw. The list, the build and the curve
    // are left unchanged.
    EXPECT_NE(ErrorOf([&] { s.AddPoint({-1, -1}); }), "<no error>");
    EXPECT_NE(ErrorOf([&] { s.InsertPoint(1, {-1, -1}); }), "<no error>");
    EXPECT_EQ(s.NumberOfPoints(), tess::kBSplineMaxPoints);
    EXPECT_TRUE(s.Build());
    EXPECT_EQ(s.Value(1), last);
    EXPECT_EQ(s.FGetPoint(1), (TPointF{0, 0}));

    // Shrinking below the count drops the points that no longer fit.
    s.SetCapacity(10);
    EXPECT_EQ(s.NumberOfPoints(), 10);
    EXPECT_FALSE(s.Build());
    s.SetCapacity(0);
    EXPECT_EQ(s.NumberOfPoints(), 0);
}

TEST(BSpline, InvalidationRules)
{
    TBSpline s = MakeCurve(Wave(5));
    s.Rebuild();
    EXPECT_TRUE(s.Build());
    // A setter that receives its current value keeps the build. Fragments never affects it.
    s.SetClosed(false);       // unchanged value
    s.SetInterpolated(true);  // unchanged value
    s.SetFragments(50);
    EXPECT_TRUE(s.Build());
    s.SetClosed(true);
    EXPECT_FALSE(s.Build());
    // Dropping the build also resets Min and Max to the unit box.
    EXPECT_EQ(s.Min(), (TPointF{0, 0}));
    EXPECT_EQ(s.Max(), (TPointF{1, 1}));
    s.Rebuild();
    // FSetPoint drops the build even when it writes back the same value.
    s.FSetPoint(2, s.FGetPoint(2));
    EXPECT_FALSE(s.Build());
    s.Rebuild();
    s.SetBuild(false);
    EXPECT_FALSE(s.Build());
    // Counting vertices rebuilds the curve. Closed is still true, so the build is periodic.
    EXPECT_EQ(s.NumberOfVertices(), 9); // rebuilt on demand: periodic, 5 + 4
}

TEST(BSpline, ExtentsFindpointAndOffset)
{
    TBSpline s = MakeCurve({{10, 20}, {40, -5}, {12, 22}, {90, 60}});
    // Extents only widens the box it is given: lo.x stays 0 because no point has x below 10.
    TPointF lo{0, 0}, hi{50, 50};
    s.Extents(lo, hi);
    EXPECT_EQ(lo, (TPointF{0, -5}));
    EXPECT_EQ(hi, (TPointF{90, 60}));

    // findpoint returns a 1-based point index, or −1. Here (10,20) and (12,22) are both in range,
    // and the higher index is returned.
    EXPECT_EQ(s.findpoint(11, 21), 3); // both points 1 and 3 are near: the last wins
    // (40,5) is 10 units from (40,−5), and the test shows a distance of 10 is not accepted. At
    // (40,4), 9 units away, the point is found.
    EXPECT_EQ(s.findpoint(40, 5), -1); // exactly 10 units away is not within
    EXPECT_EQ(s.findpoint(40, 4), 2);
    EXPECT_EQ(s.findpoint(500, 500), -1);

    s.FSetKnuckle(2, true);
    s.FSetKnuckle(3, true);
    s.Offset = {5, -10};
    // Adds Offset to every point, then zeroes Offset and clears all knuckle flags. With no
    // knuckles left the vertex count is back to 4.
    s.ApplyOffest();
    EXPECT_EQ(s.Offset, (TPointF{0, 0}));
    EXPECT_EQ(s.FGetPoint(1), (TPointF{15, 10}));
    EXPECT_EQ(s.FGetPoint(4), (TPointF{95, 50}));
    EXPECT_FALSE(s.FGetKnuckle(2));
    EXPECT_FALSE(s.FGetKnuckle(3));
    EXPECT_EQ(s.NumberOfVertices(), 4);
}

TEST(BSpline, DerivativesMatchFiniteDifferences)
{
    struct Case {
        const char* name;
        std::vector<TPointF> points;
        bool interpolated, closed;
    };
    const std::vector<Case> cases = {
        {"open interpolating", Wave(6), true, false},
        {"open approximating", Wave(6), false, false},
        {"periodic", {{10, 10}, {200, 40}, {150, 220}, {60, 180}, {-30, 90}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBSpline s = MakeCurve(c.points, c.interpolated, c.closed);
        const int n = int(c.points.size());
        // Segments in t: NV - 1 for an open build, n for a periodic one.
        const int segments = c.closed ? n : s.NumberOfVertices() - 1;
        // Sampling at 0.3, 0.5 and 0.8 of a segment with h = width/8 keeps t ± h inside the
        // segment: 0.3 − 0.125 = 0.175 and 0.8 + 0.125 = 0.925.
        const double width = 1.0 / segments, h = width / 8, h1 = width / 200;
        for (int seg = 0; seg < segments; ++seg) {
            for (double frac : {0.3, 0.5, 0.8}) {
                const double t = (seg + frac) * width;
                const TPointF a = s.Value(t - h), m = s.Value(t), b = s.Value(t + h);
                const TPointF a1 = s.Value(t - h1), b1 = s.Value(t + h1);
                const TPointF d1 = s.FirstDerive(t), d2 = s.SecondDerive(t);
                // Inside one segment the curve is a cubic: the second difference is exact up to
                // the single-precision rounding of the samples; the first needs a short step.
                const double fx = (double(b1.x) - a1.x) / (2 * h1), fy = (double(b1.y) - a1.y) / (2 * h1);
                const double gx = (double(b.x) - 2.0 * m.x + a.x) / (h * h);
                const double gy = (double(b.y) - 2.0 * m.y + a.y) / (h * h);
                // FirstDerive is taken per segment parameter. Multiplying by segments converts it
                // to a rate per unit of t.
                EXPECT_NEAR(d1.x * segments, fx, 0.01 * std::fabs(fx) + 0.5) << t;
                EXPECT_NEAR(d1.y * segments, fy, 0.01 * std::fabs(fy) + 0.5) << t;
                // The second derivative converts by segments squared, for the same reason.
                const double scale2 = double(segments) * segments;
                EXPECT_NEAR(d2.x * scale2, gx, 0.02 * std::fabs(gx) + 100.0) << t;
                EXPECT_NEAR(d2.y * scale2, gy, 0.02 * std::fabs(gy) + 100.0) << t;
            }
        }
    }
}
