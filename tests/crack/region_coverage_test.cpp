// How much of the framed picture the regions cover: the unassigned share, the paths that block
// faces, and how the region preview shows both.

#include "crack/crack_render.h"
#include "crack/crossings.h"
#include "crack/line_paths.h"
#include "crack/path_ends.h"
#include "crack/region_coverage.h"
#include "crack/regions.h"
#include "network_fixtures.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using test::MakePath;

// The 400 x 400 frame (50..350, 90000 square pixels) cut in two by a line at y = 200, trimmed.
CrackNetwork Halves()
{
    CrackNetwork net;
    ResetCrackNetwork(net, 400, 400);
    InsertWithCrossings(net, MakePath({{20, 200}, {380, 200}}));
    TrimAll(net);
    return net;
}

void Rebuild(CrackNetwork& net)
{
    QStringList lines;
    RebuildRegions(net, lines);
}

TEST(UnassignedShare, CleanNetworksCoverTheFrameAndABlockedFaceIsCounted)
{
    CrackNetwork net = Halves();
    Rebuild(net);
    ASSERT_EQ(net.RegionCount(), 2);
    EXPECT_NEAR(*UnassignedShare(net), 0.0, 1e-9);
    EXPECT_EQ(UnassignedAreaLine(net), QStringLiteral("Unassigned area: 0.0 %"));
    EXPECT_TRUE(BlockingPaths(net).empty());

    // A closed polygon inside the lower half: its own region, and a hole of the half, so the
    // picture is still covered once.
    Tooline square;
    square.LineType = TLineType::LTPolygon;
    for (const TPointF p : {TPointF{100, 250}, TPointF{200, 250}, TPointF{200, 300}, TPointF{100, 300}})
        square.AddCtrlPoint(p, kSharpPointType);
    AddPolylineAsPaths(net, square);
    Rebuild(net);
    ASSERT_EQ(net.RegionCount(), 3);
    EXPECT_EQ(UnassignedAreaLine(net), QStringLiteral("Unassigned area: 0.0 %"));
    double sum = 0;
    for (const TcrackRegion& r : net.CrackRegions)
        sum += RegionArea(r);
    EXPECT_NEAR(sum, 90000.0, 1e-6);

    // A stub hanging on a stub from the left junction into the upper half blocks it: 45000 of
    // the 90000 square pixels are in no region.
    const int first = net.CrackCount();
    AddCrackPath(net, MakePath({{50, 200}, {120, 150}}));
    AddCrackPath(net, MakePath({{120, 150}, {160, 120}}));
    Rebuild(net);
    ASSERT_EQ(net.RegionCount(), 2);
    EXPECT_NEAR(*UnassignedShare(net), 50.0, 1e-9);
    EXPECT_EQ(UnassignedAreaLine(net), QStringLiteral("Unassigned area: 50.0 %"));
    EXPECT_EQ(BlockingPaths(net), (std::vector<int>{first, first + 1}));
}

TEST(UnassignedShare, NeedsAFrame)
{
    CrackNetwork net = test::MakeNetwork({MakePath({{0, 0}, {100, 0}, {100, 100}, {0, 0}})});
    Rebuild(net);
    EXPECT_FALSE(UnassignedShare(net).has_value());
    EXPECT_TRUE(UnassignedAreaLine(net).isEmpty());
    CrackNetwork empty;
    EXPECT_FALSE(FrameBounds(empty).has_value());
}

TEST(OutlineArea, ClockwiseOnTheScreenIsPositive)
{
    EXPECT_EQ(OutlineArea({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}), 50.0);
    EXPECT_EQ(OutlineArea({{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}}), -50.0);
    EXPECT_EQ(OutlineArea({{0, 0}, {10, 0}}), 0.0);
    TcrackRegion r;
    r.pn = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    r.ct = 5;
    r.Holes = {{{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}}};
    EXPECT_EQ(RegionArea(r), 96.0);
}

TEST(DrawRegionPreview, MarksTheUnassignedAreaAndTheBlockingPaths)
{
    CrackNetwork net = Halves();
    AddCrackPath(net, MakePath({{50, 200}, {120, 150}}));
    AddCrackPath(net, MakePath({{120, 150}, {160, 120}}));
    Rebuild(net);
    ASSERT_EQ(net.RegionCount(), 1);

    Random plainColours(5), markedColours(5);
    QImage plain, marked;
    DrawRegionPreview(plain, net, 400, 400, plainColours);
    DrawRegionPreview(marked, net, 400, 400, markedColours, true);
    EXPECT_EQ(plain.pixel(300, 80), 0xFFFFFFFFu); // the blocked upper half stays white
    const QRgb shade = marked.pixel(300, 80);
    EXPECT_TRUE(shade == kUnassignedShade || shade == kUnassignedHatch) << std::hex << shade;
    EXPECT_EQ(marked.pixel(300, 300), plain.pixel(300, 300)); // the region: the same colour
    EXPECT_EQ(marked.pixel(10, 10), 0xFFFFFFFFu);             // outside the frame
    EXPECT_EQ(marked.pixel(85, 175), kBlockingPathColor);     // on the first stub
    EXPECT_EQ(marked.pixel(140, 135), kBlockingPathColor);    // on the stub hanging on it
    EXPECT_EQ(plain.pixel(85, 175), 0xFFFFFFFFu);
}

// A region with a hole is filled around the hole only.
TEST(DrawRegionPreview, LeavesHolesUnfilled)
{
    CrackNetwork net = Halves();
    Tooline loop;
    loop.LineType = TLineType::LTSpRegion;
    for (const TPointF p : {TPointF{150, 250}, TPointF{250, 250}, TPointF{250, 320}, TPointF{150, 320}})
        loop.AddCtrlPoint(p, kSmoothPointType);
    AddLineAsPaths(net, loop);
    Rebuild(net);
    ASSERT_EQ(net.RegionCount(), 3);
    // Only the face around the loop, drawn alone: the loop's inside stays white.
    CrackNetwork around = net;
    const int k = RegionAt(net, {80, 300});
    around.CrackRegions = {net.CrackRegions[std::size_t(k)]};
    ASSERT_EQ(around.CrackRegions[0].Holes.size(), 1u);
    Random rng(1);
    QImage img;
    DrawRegionPreview(img, around, 400, 400, rng);
    EXPECT_EQ(img.pixel(200, 285), 0xFFFFFFFFu);
    EXPECT_NE(img.pixel(80, 300), 0xFFFFFFFFu);
    EXPECT_TRUE(RegionPainterPath(around.CrackRegions[0]).contains(QPointF(80, 300)));
    EXPECT_FALSE(RegionPainterPath(around.CrackRegions[0]).contains(QPointF(200, 285)));
}

} // namespace
} // namespace tess
