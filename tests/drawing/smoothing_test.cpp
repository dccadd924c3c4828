#include "drawing/smoothing.h"

#include "drawing/bspline.h"

#include "line_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace tess {
namespace {

using test::MakeLine;

TEST(Taper, RisesOverTheHeadAndFallsOverTheTail)
{
    // BaseWidth 1.5, LineLength 100, HeadPct 0.1, TailPct 0.15, as a line passes them on.
    const float length = 100.0f;
    const double head = double(length * 0.1f), tail = double(length * 0.15f);
    const struct {
        double s, width;
    } cases[] = {{0, 0}, {5, 0.75}, {10, 1.5}, {50, 1.5}, {85, 1.5}, {92.5, 0.75}, {100, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(TaperWidth(c.s, 1.5, length, head, tail), c.width, 1e-5) << "s = " << c.s;

    // No taper at an end whose length is 0; the tail wins where the two overlap.
    EXPECT_EQ(TaperWidth(0.0, 1.5, length, 0.0, 0.0), 1.5);
    EXPECT_EQ(TaperWidth(100.0, 1.5, length, 0.0, 0.0), 1.5);
    EXPECT_NEAR(TaperWidth(60.0, 2.0, length, 80.0, 50.0), 2.0 * (1.0 - 10.0 / 50.0), 1e-9);
}

TEST(GetSmoothPoints, WidthsFollowTheTaperAlongTheLine)
{
    Tooline line = MakeLine(TLineType::LTbSPLine, {{0, 0}, {50, 0}, {100, 0}});
    line.data.BaseWidth = 1.5f;
    line.data.HeadPct = 0.1f;
    line.data.TailPct = 0.15f;
    line.updatelength();
    ASSERT_NEAR(line.LineLength, 100.0f, 1e-3);

    Tcp200 sp;
    line.GetSmoothPoints(0, 2, 0.0, double(line.LineLength * 0.1f), double(line.LineLength * 0.15f), sp);
    double s = 0.0;
    for (int k = 1; k < kSmoothPoints; ++k) {
        s += Distance(sp.p[k - 1].P, sp.p[k].P);
        const double want = s <= 10 ? 1.5 * s / 10 : s < 85 ? 1.5 : 1.5 * (100 - s) / 15;
        EXPECT_NEAR(sp.p[k].Width, want, 2e-3) << "k = " << k;
    }
    EXPECT_EQ(sp.p[0].Width, sp.p[1].Width);
    EXPECT_NEAR(sp.p[199].Width, 0.0f, 1e-4);
    EXPECT_NEAR(sp.p[100].Width, 1.5f, 1e-6);

    // CurrentL places a piece further along a longer line: with LineLength 200 and a tail of 50,
    // a piece that starts at 100 tapers over its second half.
    line.LineLength = 200.0f;
    line.GetSmoothPoints(0, 2, 100.0, 0.0, 50.0, sp);
    EXPECT_NEAR(sp.p[40].Width, 1.5f, 1e-6);
    EXPECT_NEAR(sp.p[199].Width, 0.0f, 1e-4);
    EXPECT_NEAR(sp.p[149].Width, 1.5 * (1.0 - (100.0 * 149 / 199 - 50.0) / 50.0), 2e-3);
}

TEST(GetSmoothPoints, OpenCurveEndsExactlyOnItsControlPoints)
{
    // Summed in single precision, this curve starts at (290, 240.000015), next to its first
    // point; a line snapped onto a path end must share that end exactly.
    Tooline line = MakeLine(TLineType::LTbSPLine,
                            {{13.1f, 171.9f}, {290, 240}, {94, 27}, {207, 155}, {77.7f, 233.3f}});
    Tcp200 sp;
    line.GetSmoothPoints(1, 3, 0.0, 0.0, 0.0, sp);
    EXPECT_EQ(sp.p[0].P, line.data.CP[1].P);
    EXPECT_EQ(sp.p[199].P, line.data.CP[3].P);
    TBSpline curve;
    for (int i = 1; i <= 3; ++i)
        curve.AddPoint(line.data.CP[i].P);
    EXPECT_NE(curve.Value(0.0), line.data.CP[1].P) << "the curve's own start is exact now; pick another case";

    line.GetSmoothPoints(0, 4, 0.0, 0.0, 0.0, sp);
    EXPECT_EQ(sp.p[0].P, line.data.CP[0].P);
    EXPECT_EQ(sp.p[199].P, line.data.CP[4].P);
    EXPECT_EQ(sp.Length, line.GetParaLength(0, 4));
    for (int k = 0; k < kSmoothPoints; ++k)
        EXPECT_EQ(sp.p[k].Width, 1.0f); // never measured: no taper, BaseWidth everywhere
}

TEST(GetSmoothPoints, ClosedRegionNeedsFourPointsAndReturnsToTheFirst)
{
    Tooline region = MakeLine(TLineType::LTSpRegion, {{50, 50}, {150, 50}, {150, 150}, {50, 150}});
    Tcp200 sp;
    region.GetSmoothPoints(0, 3, 0.0, 0.0, 0.0, sp);
    EXPECT_NEAR(sp.p[0].P.x, 50.0f, 1e-3);
    EXPECT_NEAR(sp.p[0].P.y, 50.0f, 1e-3);
    EXPECT_NEAR(sp.p[199].P.x, 50.0f, 1e-3); // the loop closes on the first point,
    EXPECT_NEAR(sp.p[199].P.y, 50.0f, 1e-3); // not on the last one
    EXPECT_GT(Distance(sp.p[150].P, {50, 150}), 0.0);
    EXPECT_LT(sp.p[175].P.x, 50.0f); // the closing stretch bulges outward on the left

    Tooline open = MakeLine(TLineType::LTSpRegion, {{50, 50}, {150, 50}, {150, 150}});
    open.GetSmoothPoints(0, 2, 0.0, 0.0, 0.0, sp);
    EXPECT_EQ(sp.p[199].P, (TPointF{150, 150}));
}

TEST(GetSmoothPoints, HeadingsPointBackAlongTheLine)
{
    const struct {
        TPointF to;
        double heading; // of a line from (100,100) towards `to`
    } cases[] = {{{200, 100}, kPi}, {{0, 100}, 0.0}, {{100, 200}, -kPi / 2}, {{100, 0}, kPi / 2}};
    for (const auto& c : cases) {
        const TPointF mid{(100 + c.to.x) / 2, (100 + c.to.y) / 2};
        const Tooline line = MakeLine(TLineType::LTbSPLine, {{100, 100}, mid, c.to});
        Tcp200 sp;
        line.GetSmoothPoints(0, 2, 0.0, 0.0, 0.0, sp);
        // Compared as directions: a heading of pi may come out as -pi when rounding tilts the
        // first sample by a hair, and the rest then follow it.
        for (int k : {0, 100, 198, 199})
            EXPECT_NEAR(std::remainder(double(sp.p[k].Angle) - c.heading, 2 * kPi), 0.0, 1e-4)
                << "towards " << c.to.x << "," << c.to.y << " k = " << k;
        for (int k = 1; k < kSmoothPoints; ++k)
            EXPECT_NEAR(sp.p[k].Angle, sp.p[0].Angle, 1e-4); // unwrapped: no jumps by 2*pi
    }
}

TEST(GetSmoothPoints, HeadingsOfASpiralKeepGrowingPastOneTurn)
{
    Tooline spiral;
    for (int i = 0; i <= 30; ++i) {
        const double t = 4.0 * kPi * i / 30.0; // two full turns
        const double r = 40.0 + 10.0 * t;
        spiral.AddCtrlPoint({float(300 + r * std::cos(t)), float(300 + r * std::sin(t))}, 0);
    }
    Tcp200 sp;
    spiral.GetSmoothPoints(0, 30, 0.0, 0.0, 0.0, sp);
    for (int k = 1; k < kSmoothPoints; ++k) {
        const double step = double(sp.p[k].Angle) - double(sp.p[k - 1].Angle);
        EXPECT_GT(step, -1e-4) << "k = " << k; // turning one way all along
        EXPECT_LT(step, 0.5) << "k = " << k;
    }
    EXPECT_GT(double(sp.p[199].Angle) - double(sp.p[0].Angle), 3.5 * kPi);
    EXPECT_GT(double(sp.p[199].Angle), 2.0 * kPi);
}

TEST(GetSmoothPoints, TooFewPointsLeaveTheCallersRecordAlone)
{
    auto sp = std::make_unique<Tcp200>();
    std::memset(static_cast<void*>(sp.get()), 0x5A, sizeof(Tcp200));
    const auto before = std::make_unique<Tcp200>(*sp);
    MakeLine(TLineType::LTbSPLine, {{0, 0}, {10, 10}}).GetSmoothPoints(0, 1, 0, 0, 0, *sp);
    EXPECT_EQ(std::memcmp(sp.get(), before.get(), sizeof(Tcp200)), 0);
    MakeLine(TLineType::LTbSPLine, {{0, 0}, {10, 10}, {20, 0}}).GetSmoothPoints(0, 3, 0, 0, 0, *sp);
    EXPECT_EQ(std::memcmp(sp.get(), before.get(), sizeof(Tcp200)), 0); // range beyond the line

    auto sp1k = std::make_unique<Tcp1k>();
    std::memset(static_cast<void*>(sp1k.get()), 0x5A, sizeof(Tcp1k));
    const auto before1k = std::make_unique<Tcp1k>(*sp1k);
    Tooline().GetSmoothPoints1k(0, 0, 0, 0, 0, *sp1k);
    EXPECT_EQ(std::memcmp(sp1k.get(), before1k.get(), sizeof(Tcp1k)), 0);
    MakeLine(TLineType::LTbSPLine, {{5, 5}}).GetSmoothPoints1k(0, 0, 0, 0, 0, *sp1k);
    EXPECT_NE(std::memcmp(sp1k.get(), before1k.get(), sizeof(Tcp1k)), 0); // one point is enough
}

TEST(GetSmoothPoints1k, SamplesTheOpenCurveAtAThousandPoints)
{
    // A closed region is never closed here, and the end is the curve's own value at t = 1.
    const Tooline region = MakeLine(TLineType::LTSpRegion, {{50, 50}, {150, 50}, {150, 150}, {50, 150}});
    auto sp = std::make_unique<Tcp1k>();
    region.GetSmoothPoints1k(0, 3, 0.0, 0.0, 0.0, *sp);

    TBSpline curve;
    for (int i = 0; i < 4; ++i)
        curve.AddPoint(region.data.CP[i].P);
    curve.SetFragments(199);
    for (int k : {0, 1, 500, 998, 999})
        EXPECT_EQ(sp->p[k].P, curve.Value(double(float(k / 999.0)))) << "k = " << k;
    EXPECT_EQ(sp->Length, float(curve.TotalLength()));
    EXPECT_NEAR(sp->p[999].P.x, 50.0f, 1e-3);
    EXPECT_NEAR(sp->p[999].P.y, 150.0f, 1e-3);
    EXPECT_EQ(sp->p[999].Angle, sp->p[998].Angle);
    EXPECT_EQ(sp->p[0].Width, 1.0f);
}

} // namespace
} // namespace tess
