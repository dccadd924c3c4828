/*
 * Tests for Tooline, a line of control points that also carries tiles and array settings, and for
 * how TooPainting stores lines and finds them under a point. Each test builds a line with MakeLine
 * or by hand, sets fields directly, calls one method, and then checks both the fields that must
 * change and the fields that must survive. Whole-record comparisons go through SameData, so unused
 * control-point slots count as well.
 */
#include "drawing/line.h"
#include "drawing/painting.h"

#include "line_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tess {
namespace {

using test::MakeLine;

// Compares the raw bytes of the whole record, including control-point slots past cpcount that
// field-by-field checks would not reach.
bool SameData(const ToolineData& a, const ToolineData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A fresh line has no points, opaque black (0xFF000000), width 1 and no tiles. Index 100 lies past
// the 100 points AddCtrlPoint accepts, so this shows the zero fill also covers slots the line
// never uses.
TEST(Tooline, NewLineIsClearedAndZeroFilled)
{
    const Tooline line;
    EXPECT_TRUE(line.IsNew);
    EXPECT_FALSE(line.Selected);
    EXPECT_FALSE(line.IsArrayed);
    EXPECT_EQ(line.LineType, TLineType::LTbSPLine);
    EXPECT_EQ(line.data.cpcount, 0);
    EXPECT_EQ(line.data.Color, 0xFF000000u);
    EXPECT_EQ(line.data.BaseWidth, 1.0f);
    EXPECT_EQ(line.LineLength, 0.0f);
    EXPECT_EQ(line.Tilecount(), 0);
    EXPECT_EQ(line.data.CP[100].P, (TPointF{0, 0}));
}

// clear resets points, colour, width, flags and tiles but keeps type, ID, head and tail
// percentages, array settings and LineLength. LineLength stays 42 even though no points are left.
TEST(Tooline, ClearKeepsTypeIdTaperArraySettingsAndLength)
{
    Tooline line = MakeLine(TLineType::LTEllipse, {{1, 2}, {3, 4}});
    line.ID = 7;
    line.IsNew = false;
    line.Selected = true;
    line.IsArrayed = true;
    line.data.HeadPct = 0.1f;
    line.data.TailPct = 0.2f;
    line.data.Color = 0xFF123456;
    line.data.BaseWidth = 3.0f;
    line.Ainfo.Amode = kCircularArrayMode;
    line.Ainfo.CA_Count = 5;
    line.LineLength = 42.0f;
    line.AddTile(TtilePoly{});
    // Snapshot taken before clear so that the whole array record can be compared afterwards.
    const TarrayInfo ainfo = line.Ainfo;

    line.clear();
    EXPECT_TRUE(line.IsNew);
    EXPECT_FALSE(line.Selected);
    EXPECT_FALSE(line.IsArrayed);
    EXPECT_EQ(line.data.cpcount, 0);
    EXPECT_EQ(line.data.Color, 0xFF000000u);
    EXPECT_EQ(line.data.BaseWidth, 1.0f);
    EXPECT_EQ(line.Tilecount(), 0);
    EXPECT_EQ(line.LineType, TLineType::LTEllipse);
    EXPECT_EQ(line.ID, 7);
    EXPECT_EQ(line.data.HeadPct, 0.1f);
    EXPECT_EQ(line.data.TailPct, 0.2f);
    EXPECT_EQ(line.Ainfo, ainfo);
    EXPECT_EQ(line.LineLength, 42.0f);
}

// assign copies everything from src except LineLength, SelectedCPID and the line's own Color.
// Those three keep dst's values (5, 9 and 0x22).
TEST(Tooline, AssignCopiesTheLineButKeepsLengthAndEditorSlots)
{
    Tooline src = MakeLine(TLineType::LTPolygon, {{1, 2}, {3, 4}, {5, 6}});
    src.IsNew = false;
    src.Selected = true;
    src.ID = 3;
    src.DraggingCPID = 2;
    src.DragOffset = {1.5f, -1.5f};
    src.IsArrayed = true;
    src.Ainfo.CA_Step = 30.0f;
    src.LineLength = 99.0f;
    src.SelectedCPID = 1;
    // Tooline has a Color of its own besides data.Color; only data.Color is copied by assign.
    src.Color = 0x11;
    src.AddTile(TtilePoly{});

    Tooline dst;
    dst.LineLength = 5.0f;
    dst.SelectedCPID = 9;
    dst.Color = 0x22;
    dst.assign(src);
    EXPECT_FALSE(dst.IsNew);
    EXPECT_TRUE(dst.Selected);
    EXPECT_EQ(dst.ID, 3);
    EXPECT_EQ(dst.LineType, TLineType::LTPolygon);
    EXPECT_EQ(dst.DraggingCPID, 2);
    EXPECT_EQ(dst.DragOffset, src.DragOffset);
    EXPECT_TRUE(SameData(dst.data, src.data));
    EXPECT_TRUE(dst.IsArrayed);
    EXPECT_EQ(dst.Ainfo, src.Ainfo);
    EXPECT_EQ(dst.Tilecount(), 1);
    EXPECT_EQ(dst.LineLength, 5.0f);
    EXPECT_EQ(dst.SelectedCPID, 9);
    EXPECT_EQ(dst.Color, 0x22u);
}

// Points past the limit are dropped without error. The type argument is stored as its low byte
// only: 0x100 + kSharpPointType arrives as kSharpPointType.
TEST(Tooline, AddCtrlPointStopsAtOneHundred)
{
    Tooline line;
    line.data.CP[0].Width = 7.0f; // fields other than P and PointType stay as held
    for (int i = 0; i < kMaxCtrlPoints; ++i)
        line.AddCtrlPoint({float(i), float(-i)}, 0x100 + kSharpPointType);
    EXPECT_EQ(line.data.cpcount, 100);
    EXPECT_EQ(line.data.CP[0].Width, 7.0f);
    EXPECT_EQ(line.data.CP[99].P, (TPointF{99, -99}));
    EXPECT_EQ(line.data.CP[99].PointType, kSharpPointType); // low byte of the type

    // The 101st call must leave every byte unchanged, cpcount included.
    const ToolineData before = line.data;
    line.AddCtrlPoint({500, 500}, 0);
    EXPECT_TRUE(SameData(line.data, before));
}

// Out-of-range indices (-1, 4 == cpcount, 100) are ignored. A valid index shifts the later records
// down whole. Example: deleting 1 from x = 0,1,2,3 leaves 0,2,3 with types 0,20,30.
TEST(Tooline, DeleteCtrlPointMovesWholeRecordsAndIgnoresIndicesOutside)
{
    struct Case {
        int cpid;
        std::vector<float> xs; // x of the remaining points, in order
    };
    const Case cases[] = {
        {-1, {0, 1, 2, 3}}, {4, {0, 1, 2, 3}}, {100, {0, 1, 2, 3}},
        {3, {0, 1, 2}},     {0, {1, 2, 3}},    {1, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        Tooline line = MakeLine(TLineType::LTbSPLine, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
        for (int i = 0; i < 4; ++i)
            line.data.CP[i].PointType = std::uint8_t(i * 10); // travels with its point
        line.DeleteCtrlPoint(c.cpid);
        ASSERT_EQ(line.data.cpcount, int(c.xs.size())) << "CPID " << c.cpid;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_EQ(line.data.CP[i].P.x, c.xs[i]) << "CPID " << c.cpid;
            // The type is ten times the x value, so a point moved without its type fails here.
            EXPECT_EQ(line.data.CP[i].PointType, std::uint8_t(c.xs[i] * 10)) << "CPID " << c.cpid;
        }
    }
}

// The search returns the first index whose point is strictly closer than the radius, not the
// nearest point.
TEST(Tooline, FindCtrlPointTakesTheLowestIndexStrictlyInside)
{
    // (3,4) comes before the closer (1,1). With radius 5 it sits exactly on the edge, so (1,1) at
    // about 1.41 wins as index 2. With radius 5.01 the lower index 1 wins.
    const Tooline line = MakeLine(TLineType::LTbSPLine, {{100, 100}, {3, 4}, {1, 1}, {0.5f, 0}});
    EXPECT_EQ(line.findCtrlPoint({0, 0}, 5.0f), 2);  // (3,4) is exactly 5 away: not inside
    EXPECT_EQ(line.findCtrlPoint({0, 0}, 5.01f), 1);
    EXPECT_EQ(line.findCtrlPoint({0, 0}, 0.5f), -1); // exactly at the distance again
    // (100,100) is distance 1 from (100,101), inside radius 2.
    EXPECT_EQ(line.findCtrlPoint({100, 101}, 2.0f), 0);
    // An empty line finds nothing, whatever the radius.
    EXPECT_EQ(Tooline().findCtrlPoint({0, 0}, 1e9f), -1);
}

TEST(Tooline, RotateAndOffsetMoveEveryControlPoint)
{
    Tooline line = MakeLine(TLineType::LTpolyline, {{20, 10}, {10, 20}});
    // A positive angle turns +x towards +y. (20,10) lies 10 along +x from the centre and moves to
    // (10,20); (10,20) moves to (0,10).
    line.rotate({10, 10}, float(kPi / 2));
    EXPECT_NEAR(line.data.CP[0].P.x, 10.0f, 1e-5);
    EXPECT_NEAR(line.data.CP[0].P.y, 20.0f, 1e-5);
    EXPECT_NEAR(line.data.CP[1].P.x, 0.0f, 1e-5);
    EXPECT_NEAR(line.data.CP[1].P.y, 10.0f, 1e-5);
    // Offset adds to every point: (0,10) + (1,-2) = (1,8).
    line.Offset({1, -2});
    EXPECT_NEAR(line.data.CP[1].P.x, 1.0f, 1e-5);
    EXPECT_NEAR(line.data.CP[1].P.y, 8.0f, 1e-5);
}

// updatelength cuts the line at interior sharp points and sums the pieces. Here (0,0)-(100,0) and
// (100,0)-(100,100) are each 100 long, 200 in all, so a two-point piece is measured straight.
TEST(Tooline, UpdatelengthSplitsTheCurveAtSharpPoints)
{
    Tooline corner = MakeLine(TLineType::LTbSPLine, {{0, 0}, {100, 0}, {100, 100}});
    corner.data.CP[1].PointType = kSharpPointType;
    corner.updatelength();
    EXPECT_NEAR(corner.LineLength, 200.0f, 1e-3); // two straight pieces

    Tooline smooth = MakeLine(TLineType::LTbSPLine, {{0, 0}, {100, 0}, {100, 100}});
    smooth.updatelength();
    EXPECT_EQ(smooth.LineLength, smooth.GetParaLength(0, 2));
    EXPECT_GT(smooth.LineLength, 200.5f); // one curve through all three bends outward

    // Sharp flags on the end points change nothing.
    Tooline ends = smooth;
    ends.data.CP[0].PointType = kSharpPointType;
    ends.data.CP[2].PointType = kSharpPointType;
    ends.updatelength();
    EXPECT_EQ(ends.LineLength, smooth.LineLength);

    // A single point has zero length, overwriting the 3 set beforehand.
    Tooline one = MakeLine(TLineType::LTbSPLine, {{5, 5}});
    one.LineLength = 3.0f;
    one.updatelength();
    EXPECT_EQ(one.LineLength, 0.0f);
    // GetParaLength gives 0 for an empty line, for equal indices and for an end index past the
    // last point.
    EXPECT_EQ(Tooline().GetParaLength(0, 0), 0.0f);
    EXPECT_EQ(smooth.GetParaLength(1, 1), 0.0f);
    EXPECT_EQ(smooth.GetParaLength(0, 3), 0.0f); // beyond the line
}

// Saving a new line appends a copy and writes IsNew false and ID = its index back into the
// caller's line.
TEST(TooPainting, SaveLineStoresCopiesNumberedByIndex)
{
    TooPainting painting;
    Tooline work = MakeLine(TLineType::LTbSPLine, {{1, 1}, {2, 2}});
    painting.SaveLine(work);
    EXPECT_FALSE(work.IsNew);
    EXPECT_EQ(work.ID, 0);
    Tooline other = MakeLine(TLineType::LTpolyline, {{5, 5}, {6, 6}});
    painting.SaveLine(other);
    EXPECT_EQ(other.ID, 1);
    ASSERT_EQ(painting.lines.size(), 2u);
    EXPECT_EQ(painting.lines[1].ID, 1);
    EXPECT_FALSE(painting.lines[1].IsNew);

    // work now has ID 0 and is no longer new, so the next save replaces slot 0 instead of
    // appending.
    work.AddCtrlPoint({3, 3}, 0);
    painting.SaveLine(work); // stored line 0 is overwritten
    ASSERT_EQ(painting.lines.size(), 2u);
    EXPECT_EQ(painting.lines[0].data.cpcount, 3);

    painting.AddLine(other); // AddLine numbers the copy, whatever the source says
    EXPECT_EQ(painting.lines[2].ID, 2);
}

// FindLine and FindCtrlPoint skip selected lines. FindCtrlPoint answers QPoint(line index, point
// index), or (-1,-1) when nothing is in range.
TEST(TooPainting, FindLineSkipsSelectedLines)
{
    TooPainting painting;
    painting.AddLine(MakeLine(TLineType::LTbSPLine, {{10, 10}, {50, 50}}));
    painting.AddLine(MakeLine(TLineType::LTbSPLine, {{0, 0}, {51, 51}, {10, 11}}));
    painting.lines[0].Selected = true;

    EXPECT_EQ(painting.FindLine({10, 10}, 3.0f), 1);
    EXPECT_EQ(painting.FindCtrlPoint({10, 10}, 3.0f), QPoint(1, 2));
    EXPECT_EQ(painting.FindCtrlPoint({50, 50}, 3.0f), QPoint(1, 1));
    EXPECT_EQ(painting.FindCtrlPoint({300, 300}, 3.0f), QPoint(-1, -1));

    painting.clearSelection();
    EXPECT_EQ(painting.FindCtrlPoint({10, 10}, 3.0f), QPoint(0, 0));
}

} // namespace
} // namespace tess
