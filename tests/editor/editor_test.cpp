// The drawing tools driven through plain pointer, wheel and key events on a 1000 x 1000 project
// whose network starts as the four border paths (corners at 50 and 950).

#include "editor/editor.h"

#include "base/error.h"
#include "base/settings.h"
#include "crack/crack_network.h"
#include "crack/regions.h"
#include "drawing/stroke.h"
#include "project/document.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace tess {
namespace {

// The press helpers send kLeft or kRight, while every release and plain move sends kNone, so a
// release never reports a held button. kCtrl goes with both the press and the release of a line
// move.
constexpr PointerButtons kLeft{true, false};
constexpr PointerButtons kRight{false, true};
constexpr PointerButtons kNone{};
constexpr KeyModifiers kCtrl{true};

// Fills pn from index 0, so ct ends up equal to the number of points given, then appends the path
// through AddCrackPath. The tests use it to fill the path table or to put path ends at known
// spots.
void AddPath(CrackNetwork& net, std::initializer_list<TPointF> points)
{
    TcrackPathA path;
    for (TPointF p : points)
        path.pn[path.ct++].P = p;
    AddCrackPath(net, path);
}

// Copies only the positions of the first cpcount control points, so comparisons built on it ignore
// point types and any slots past the count.
std::vector<TPointF> CtrlPoints(const Tooline& line)
{
    std::vector<TPointF> out;
    for (int i = 0; i < line.data.cpcount; ++i)
        out.push_back(line.data.CP[i].P);
    return out;
}

// Works on its by-value copy and returns it. With d = {30, -10} the point (300, 300) becomes (330,
// 290), the same shift as a Ctrl drag from (600, 600) to (630, 590).
std::vector<TPointF> Shifted(std::vector<TPointF> points, TPointF d)
{
    for (TPointF& p : points)
        p = {p.x + d.x, p.y + d.y};
    return points;
}

// Each test gets a fresh 1000 x 1000 project. doc and settings are declared before ed because
// members are built in declaration order, and ed is constructed with references to both.
class EditorTest : public ::testing::Test {
protected:
    EditorTest() { doc.NewProject("test", 1000, 1000, 50.8f); }

    // Press and release at the same spot. The press's update is returned because the checks read
    // the labels and flags produced when the point is added.
    EditorUpdate Click(TPointF p, KeyModifiers m = {})
    {
        EditorUpdate u = ed.PointerDown(p, kLeft, m);
        ed.PointerUp(p, kNone, m);
        return u;
    }
    EditorUpdate RightClick(TPointF p = {500, 500})
    {
        EditorUpdate u = ed.PointerDown(p, kRight, {});
        ed.PointerUp(p, kNone, {});
        return u;
    }
    EditorUpdate Move(TPointF p, bool leftDown = false) { return ed.PointerMove(p, leftDown ? kLeft : kNone, {}); }
    void Choose(Tool mode) { ed.SetToolMode(mode); }

    Document doc;
    Settings settings;
    Editor ed{doc, settings};
};

// --- status texts ------------------------------------------------------------------------------

TEST(EditorLabels, ExactTexts)
{
    // Coordinates are truncated toward zero rather than rounded or floored: 12.9 gives 12, -3.7
    // gives -3, and 999.99 gives 999.
    EXPECT_EQ(CursorLabelText({12.9f, -3.7f}), "Cursor Pos: X12 Y-3");
    EXPECT_EQ(CursorLabelText({0.5f, 999.99f}), "Cursor Pos: X0 Y999");
    EXPECT_EQ(CountLabelText(4, 12, 3), "Line Count:4, Region Count:12, Cell Count:3");
    EXPECT_EQ(RegionLabelText(-1), "Region:-1");
    EXPECT_EQ(RegionLabelText(7), "Region:7");
}

TEST_F(EditorTest, MoveReportsCursorAndCountsWithoutRedrawingTheNetwork)
{
    int cells = 17;
    // The lambda captures cells by reference, so the source is read on each update; setting cells
    // to 0 later changes what the next label shows.
    ed.SetCellCountSource([&] { return cells; });
    const EditorUpdate u = Move({123.75f, 45.2f});
    EXPECT_EQ(u.CursorLabel, "Cursor Pos: X123 Y45");
    // The four lines are the border paths of the new project. Regions stay at 0 because nothing
    // has rebuilt them yet.
    EXPECT_EQ(u.CountLabel, "Line Count:4, Region Count:0, Cell Count:17");
    EXPECT_TRUE(u.Repaint);
    EXPECT_FALSE(u.RedrawVectorLayer);
    EXPECT_TRUE(ed.PreviewVisible());

    cells = 0;
    const EditorUpdate down = Click({500, 500});
    EXPECT_TRUE(down.RedrawVectorLayer);
    EXPECT_TRUE(down.Repaint);
    EXPECT_FALSE(down.CountLabel); // only a right click refreshes the counts on a press
}

// --- project not ready ---------------------------------------------------------------------------

TEST(EditorNoProject, PointerAndWheelIgnoredKeysStillAct)
{
    // Without NewProject the editor skips pointer and wheel input entirely: no flags, no cursor
    // label, no point added, and the width stays at its starting 1.0.
    Document doc; // no project yet
    Settings settings;
    Editor ed(doc, settings);
    const EditorUpdate down = ed.PointerDown({100, 100}, kLeft, {});
    const EditorUpdate move = ed.PointerMove({120, 100}, kNone, {});
    const EditorUpdate up = ed.PointerUp({120, 100}, kNone, {});
    const EditorUpdate wheel = ed.Wheel(120);
    for (const EditorUpdate* u : {&down, &move, &up, &wheel}) {
        EXPECT_FALSE(u->Repaint);
        EXPECT_FALSE(u->RedrawVectorLayer);
        EXPECT_FALSE(u->CursorLabel);
    }
    EXPECT_EQ(ed.WorkLine().data.cpcount, 0);
    EXPECT_FALSE(ed.PreviewVisible());
    EXPECT_EQ(ed.WorkLine().data.BaseWidth, 1.0f);

    // Keys work without a project: one press of s turns the sharp-point type from 0 to 10.
    ed.KeyDown(EditorKey::Character, QChar('s'));
    EXPECT_EQ(ed.NewPointType(), 10);
}

// --- tool choice ----------------------------------------------------------------------------------

TEST_F(EditorTest, ToolChoiceSetsLineTypeAndClearsLines)
{
    struct Case {
        Tool mode;
        TLineType type;
        bool clears;
    };
    // Before each tool is chosen, a Polyline line gets two clicks and a pointer move. Only
    // RegionPicker keeps that line, so its row expects 2 working and 3 preview points. LinePicker
    // and RegionPicker keep the polyline type from the choice before them.
    const Case cases[] = {
        {Tool::Spline, TLineType::LTbSPLine, true},    {Tool::Polyline, TLineType::LTpolyline, true},
        {Tool::Tearer, TLineType::LTtearer, true},     {Tool::Ellipse, TLineType::LTEllipse, true},
        {Tool::ClosedSP, TLineType::LTSpRegion, true}, {Tool::Polygon, TLineType::LTPolygon, true},
        {Tool::Magnifier, TLineType::LTpoint, true},   {Tool::LinePicker, TLineType::LTpolyline, true},
        {Tool::RegionPicker, TLineType::LTpolyline, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToolId(c.mode));
        Choose(Tool::Polyline);
        Click({100, 100});
        Click({200, 100});
        Move({300, 100});
        const EditorUpdate u = ed.SetToolMode(c.mode);
        EXPECT_EQ(ed.ToolMode(), c.mode);
        EXPECT_EQ(settings.ToolMode, c.mode);
        EXPECT_EQ(ed.WorkLine().LineType, c.type);
        EXPECT_EQ(ed.WorkLine().data.cpcount, c.clears ? 0 : 2);
        // The three preview points are the two clicks plus the rubber-band point at the pointer
        // (300, 100).
        EXPECT_EQ(ed.PreviewLine().data.cpcount, c.clears ? 0 : 3);
        EXPECT_EQ(u.ShowMagnifier, c.mode == Tool::Magnifier);
        EXPECT_TRUE(u.Repaint);
    }
}

TEST_F(EditorTest, ToolModesThatDoNotExistAreRefused)
{
    Choose(Tool::Ellipse);
    Click({100, 100});
    // A number that is no tool has no value of its own, and a value made from one is refused.
    for (int mode : {0, 6, 11, -1, 255}) {
        // Each bad number is rejected both by the lookup and by SetToolMode. The refusal leaves
        // the tool and the one-point ellipse line untouched, so nothing is cleared before the
        // check.
        EXPECT_FALSE(ToolFromId(mode).has_value());
        EXPECT_THROW(ed.SetToolMode(static_cast<Tool>(mode)), Error);
        EXPECT_EQ(ed.ToolMode(), Tool::Ellipse);
        EXPECT_EQ(ed.WorkLine().data.cpcount, 1);
    }
}

TEST_F(EditorTest, PickerToolsClearTheOtherSelection)
{
    QStringList listing;
    Choose(Tool::Polyline);
    // The line runs from the left border to the right one at y 500, which is what lets the rebuild
    // find two regions, above and below it.
    Click({50, 500});
    Click({950, 500});
    RightClick();
    RebuildRegions(doc.Network, listing);
    ASSERT_EQ(doc.Network.RegionCount(), 2);

    Choose(Tool::RegionPicker);
    Click({500, 300});
    Choose(Tool::LinePicker); // clears the region selection
    for (const TcrackRegion& r : doc.Network.CrackRegions)
        EXPECT_EQ(r.Selected, 0);

    Click({500, 500}); // on the drawn line
    int selected = 0;
    // Selected is summed as a number, so the check only needs at least one picked path, however
    // many pieces of the cut line the click caught.
    for (const TcrackPathA& p : doc.Network.CrackPaths)
        selected += p.Selected;
    EXPECT_GT(selected, 0);
    Choose(Tool::RegionPicker); // clears the path selection
    for (const TcrackPathA& p : doc.Network.CrackPaths)
        EXPECT_EQ(p.Selected, 0);
}

// --- hand-over --------------------------------------------------------------------------------------

TEST_F(EditorTest, SplineClicksThenRightClickBecomeOnePath)
{
    // No tool is chosen, so these clicks use the starting spline tool, as the LTbSPLine type after
    // the hand-over confirms.
    Click({100, 100});
    Click({200, 150});
    Click({300, 100});
    ASSERT_EQ(ed.WorkLine().data.cpcount, 3);
    const EditorUpdate u = RightClick();
    EXPECT_EQ(ed.WorkLine().data.cpcount, 0);
    EXPECT_EQ(ed.WorkLine().LineType, TLineType::LTbSPLine);
    ASSERT_EQ(doc.Network.CrackCount(), 5);
    const TcrackPathA& p = doc.Network.CrackPaths[4];
    // The spline is sampled into 100 points. The first is exactly the first control point, and the
    // last lands within 1e-3 of the last one.
    EXPECT_EQ(p.ct, 100);
    EXPECT_EQ(p.pn[0].P, (TPointF{100, 100}));
    EXPECT_NEAR(p.pn[99].P.x, 300.0f, 1e-3f);
    EXPECT_NEAR(p.pn[99].P.y, 100.0f, 1e-3f);
    EXPECT_EQ(u.CountLabel, "Line Count:5, Region Count:0, Cell Count:0");
    EXPECT_TRUE(u.RedrawVectorLayer);
}

TEST_F(EditorTest, RightClickConvertsByLineKind)
{
    struct Case {
        Tool mode;
        std::vector<TPointF> clicks;
        int newPaths;
    };
    // All clicks lie away from the border paths and their corners, so no cut or snap adds paths
    // and the counts are exact: one path per segment, which is n - 1 for a polyline and n for a
    // closing polygon; one for either spline; none for a single point or an empty line.
    const std::vector<Case> cases = {
        {Tool::Polyline, {{100, 100}, {200, 150}, {300, 100}}, 2},
        {Tool::Polygon, {{100, 100}, {200, 150}, {300, 100}}, 3},
        {Tool::ClosedSP, {{300, 300}, {500, 300}, {500, 500}, {300, 500}}, 1},
        {Tool::Spline, {{100, 100}, {300, 100}}, 1},
        {Tool::Spline, {{100, 100}}, 0}, // one point: discarded
        {Tool::Polyline, {}, 0},         // nothing drawn: only the counts refresh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToolId(c.mode));
        // NewProject puts the network back to its four border paths before each case.
        doc.NewProject("test", 1000, 1000, 50.8f);
        Choose(c.mode);
        for (TPointF p : c.clicks)
            Click(p);
        const EditorUpdate u = RightClick();
        EXPECT_EQ(doc.Network.CrackCount(), 4 + c.newPaths);
        EXPECT_EQ(ed.WorkLine().data.cpcount, 0);
        EXPECT_TRUE(u.CountLabel);
    }
}

TEST_F(EditorTest, FullPathTableLeavesTheLineAndTheNetworkAsTheyWere)
{
    // The filler paths sit at (900, 900), far from the clicks below, so they cannot attract a
    // snap.
    while (doc.Network.CrackCount() < kMaxCrackPaths)
        AddPath(doc.Network, {{900, 900}, {901, 900}});
    Click({100, 100});
    Click({200, 150});
    Click({300, 100});
    const Tooline before = ed.WorkLine();
    EXPECT_THROW(RightClick(), Error);
    // The refusal comes before anything is added, and the working line keeps its three points
    // instead of being cleared.
    EXPECT_EQ(doc.Network.CrackCount(), kMaxCrackPaths);
    EXPECT_EQ(CtrlPoints(ed.WorkLine()), CtrlPoints(before));
}

// --- snapping ---------------------------------------------------------------------------------------

TEST_F(EditorTest, ClicksSnapToPathEndsInStoreOrderFirstPointFirst)
{
    // The click (408, 404) is about 8.9 from this path's first point but only 2.2 from the next
    // path's, yet the earlier one must win: the search takes the first end in range in store
    // order.
    AddPath(doc.Network, {{400, 400}, {400, 300}}); // path 4
    AddPath(doc.Network, {{410, 405}, {410, 300}}); // path 5, closer to the click below
    AddPath(doc.Network, {{600, 600}, {610, 600}}); // both ends of one path near a click
    struct Case {
        TPointF click;
        TPointF expected;
    };
    // The range is strict: 19.9 away snaps to (600, 600), while exactly 20 keeps the click. (610,
    // 600) is 22.4 from (600, 620), so it is out of range as well.
    const Case cases[] = {
        {{408, 404}, {400, 400}},     // the earlier path wins although the later is closer
        {{608, 600}, {600, 600}},     // the first point wins over the closer last point
        {{55, 52}, {50, 50}},         // path 0's first point before path 3's last point
        {{600, 619.9f}, {600, 600}},  // within 20
        {{600, 620}, {600, 620}},     // exactly 20 is not within
        {{700, 700}, {700, 700}},     // nothing near
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click.x);
        // Clearing first makes each click the line's only point; otherwise a click close to an
        // earlier point would start a drag instead of adding one.
        ed.ClearWorkingLines();
        Click(c.click);
        ASSERT_EQ(ed.WorkLine().data.cpcount, 1);
        EXPECT_EQ(ed.WorkLine().data.CP[0].P, c.expected);
        Move(c.click); // the rubber band snaps the same way
        EXPECT_EQ(ed.PreviewLine().data.CP[1].P, c.expected);
    }
}

// --- dragging ---------------------------------------------------------------------------------------

TEST_F(EditorTest, ClickNearControlPointDragsItWithoutSnapping)
{
    Click({100, 100});
    Click({200, 150});
    // (105, 95) is about 7.1 from the control point (100, 100), close enough to pick it up, so the
    // press starts a drag instead of adding a third point.
    ed.PointerDown({105, 95}, kLeft, {});
    EXPECT_TRUE(ed.DraggingPoint());
    EXPECT_EQ(ed.WorkLine().data.cpcount, 2); // no point added
    // (52, 53) is about 3.6 from the corner, which would snap a new point, but a dragged point
    // goes exactly where the pointer is.
    ed.PointerMove({52, 53}, kLeft, {});      // within 20 of the border corner (50, 50)
    EXPECT_EQ(ed.WorkLine().data.CP[0].P, (TPointF{52, 53}));
    // During a drag the preview holds no rubber-band point, only the working line's points.
    EXPECT_EQ(CtrlPoints(ed.PreviewLine()), CtrlPoints(ed.WorkLine()));
    ed.PointerUp({52, 53}, kNone, {});
    EXPECT_FALSE(ed.DraggingPoint());
    EXPECT_EQ(ed.WorkLine().data.CP[0].P, (TPointF{52, 53}));
    EXPECT_EQ(ed.WorkLine().data.CP[1].P, (TPointF{200, 150}));
}

TEST_F(EditorTest, StoredPaintingLineIsTakenUpForEditing)
{
    Tooline stored;
    stored.AddCtrlPoint({600, 600}, 0);
    stored.AddCtrlPoint({700, 650}, 0);
    stored.AddCtrlPoint({800, 600}, 0);
    // Two identical copies are stored, so only the selected flag decides which one the search
    // finds.
    doc.Painting.AddLine(stored);
    doc.Painting.AddLine(stored);
    doc.Painting.lines[0].Selected = true; // skipped by the search

    Choose(Tool::LinePicker);
    Move({705, 655});
    EXPECT_EQ(ed.HighlightLP(), QPoint(1, 1));
    Move({300, 300});
    EXPECT_EQ(ed.HighlightLP().x(), -1);

    Choose(Tool::Polyline);
    Click({705, 655});
    EXPECT_EQ(CtrlPoints(ed.WorkLine()), CtrlPoints(stored));
    EXPECT_FALSE(doc.Painting.lines[0].Selected);
    EXPECT_TRUE(doc.Painting.lines[1].Selected);
}

TEST(EditorCtrlDrag, MovesTheWorkingLinesOnReleaseInEveryDrawingMode)
{
    for (Tool mode : {Tool::Spline, Tool::Polyline, Tool::Tearer, Tool::Ellipse, Tool::ClosedSP, Tool::Polygon}) {
        SCOPED_TRACE(ToolId(mode));
        Document doc;
        doc.NewProject("test", 1000, 1000, 50.8f);
        Settings settings;
        Editor ed(doc, settings);
        ed.SetToolMode(mode);
        for (TPointF p : {TPointF{300, 300}, TPointF{400, 320}}) {
            ed.PointerDown(p, kLeft, {});
            ed.PointerUp(p, kNone, {});
        }
        // The move adds the rubber-band point, or the tearer's walk, so the preview holds at least
        // two points before the drag.
        ed.PointerMove({380, 450}, kNone, {});
        const std::vector<TPointF> work = CtrlPoints(ed.WorkLine());
        const std::vector<TPointF> preview = CtrlPoints(ed.PreviewLine());
        ASSERT_GE(preview.size(), 2u);

        // The Ctrl press at (600, 600) is far from every point, so it starts a line move rather
        // than a point drag.
        ed.PointerDown({600, 600}, kLeft, kCtrl);
        EXPECT_TRUE(ed.MovingLine());
        ed.PointerMove({615, 595}, kLeft, kCtrl);
        ed.PointerMove({630, 590}, kLeft, kCtrl);
        // During the drag only the drawing offset changes.
        EXPECT_EQ(ed.PixelOffset(), (TPointF{30, -10}));
        EXPECT_EQ(CtrlPoints(ed.WorkLine()), work);
        EXPECT_EQ(CtrlPoints(ed.PreviewLine()), preview);

        // The release adds the offset to every point of both lines, so (300, 300) becomes (330,
        // 290), and sets the offset back to zero.
        ed.PointerUp({630, 590}, kNone, kCtrl);
        EXPECT_FALSE(ed.MovingLine());
        EXPECT_EQ(ed.PixelOffset(), (TPointF{0, 0}));
        EXPECT_EQ(CtrlPoints(ed.WorkLine()), Shifted(work, {30, -10}));
        EXPECT_EQ(CtrlPoints(ed.PreviewLine()), Shifted(preview, {30, -10}));
    }
}

// --- ellipse ------------------------------------------------------------------------------------------

TEST_F(EditorTest, EllipseKeepsFirstAndLatestClickAndHandsOverThreePoints)
{
    Choose(Tool::Ellipse);
    Click({300, 300});
    Click({400, 300});
    Click({300, 420});
    // The middle click (400, 300) was replaced by the latest one: the ellipse keeps only the first
    // click and the newest.
    EXPECT_EQ(CtrlPoints(ed.WorkLine()), (std::vector<TPointF>{{300, 300}, {300, 420}}));
    Move({350, 450});
    // The pointer becomes the third point and is replaced, not appended, on each move.
    EXPECT_EQ(CtrlPoints(ed.PreviewLine()), (std::vector<TPointF>{{300, 300}, {300, 420}, {350, 450}}));
    Move({360, 460});
    EXPECT_EQ(ed.PreviewLine().data.CP[2].P, (TPointF{360, 460}));

    // Taken before the right click, which empties the preview; the handed-over path must match
    // this outline point for point.
    Tooline shown = ed.PreviewLine();
    const std::vector<TPointF> outline = shown.EllipseOutlinePoints();
    RightClick();
    ASSERT_EQ(doc.Network.CrackCount(), 5);
    const TcrackPathA& p = doc.Network.CrackPaths[4];
    ASSERT_EQ(p.ct, int(outline.size()));
    EXPECT_EQ(p.pn[0].P, outline.front());
    EXPECT_EQ(p.pn[p.ct - 1].P, p.pn[0].P); // a closed loop
    EXPECT_EQ(ed.WorkLine().data.cpcount, 0);
    EXPECT_EQ(ed.PreviewLine().data.cpcount, 0);
}

TEST_F(EditorTest, EllipseWithoutInsideIsNeitherDrawnNorHandedOver)
{
    struct Case {
        std::vector<TPointF> clicks;
        TPointF pointer;
    };
    // In the last case, (55, 55) and (60, 45) are each about 7.1 from the corner (50, 50), so both
    // snap there and the two points coincide.
    const Case cases[] = {
        {{{300, 300}}, {300.5f, 300.5f}},           // pointer still on the only click
        {{{300, 300}, {400, 300}}, {300, 300}},     // three points, pointer back on the first
        {{{55, 55}}, {60, 45}},                     // both snapped to the same path end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks.size());
        ed.ClearWorkingLines();
        Choose(Tool::Ellipse);
        for (TPointF p : c.clicks)
            Click(p);
        Move(c.pointer);
        ASSERT_TRUE(IsDegenerateEllipse(ed.PreviewLine()));
        // Only the working line shows; the preview adds nothing.
        QImage expected(1000, 1000, QImage::Format_ARGB32);
        // Both pictures start fully transparent, so any pixel the preview added would make them
        // differ.
        expected.fill(0);
        {
            QPainter painter(&expected);
            ed.WorkLine().Draw(painter, {0, 0}, true, false, false, LineDrawContext{1000, 1000, 50.8f});
        }
        QImage drawn(1000, 1000, QImage::Format_ARGB32);
        drawn.fill(0);
        {
            QPainter painter(&drawn);
            ed.DrawWorkingLines(painter);
        }
        EXPECT_TRUE(drawn == expected);

        RightClick();
        // A degenerate ellipse is dropped at hand-over: no path is added, yet both lines are still
        // emptied.
        EXPECT_EQ(doc.Network.CrackCount(), 4);
        EXPECT_EQ(ed.WorkLine().data.cpcount, 0);
        EXPECT_EQ(ed.PreviewLine().data.cpcount, 0);
    }
}

TEST(EditorEllipse, DegenerateMeansAHalfAxisBelowOnePixel)
{
    auto ellipse = [](std::initializer_list<TPointF> points) {
        Tooline line;
        line.LineType = TLineType::LTEllipse;
        for (TPointF p : points)
            line.AddCtrlPoint(p, 0);
        return line;
    };
    EXPECT_FALSE(IsDegenerateEllipse(ellipse({{0, 0}})));
    // The threshold is strict: a half-axis of 0.9 is degenerate and 1 is not. With three points
    // the second half-axis counts too, so 0.5 fails and 30 passes, while a lone point is never
    // degenerate.
    EXPECT_TRUE(IsDegenerateEllipse(ellipse({{0, 0}, {0.9f, 0}})));
    EXPECT_FALSE(IsDegenerateEllipse(ellipse({{0, 0}, {1, 0}})));
    EXPECT_TRUE(IsDegenerateEllipse(ellipse({{0, 0}, {50, 0}, {0, 0.5f}})));
    EXPECT_FALSE(IsDegenerateEllipse(ellipse({{0, 0}, {50, 0}, {0, 30}})));
    Tooline spline = ellipse({{0, 0}, {0, 0}});
    spline.LineType = TLineType::LTbSPLine;
    // Only ellipses are judged; a spline with coincident points is not degenerate.
    EXPECT_FALSE(IsDegenerateEllipse(spline));
}

// --- tearer ------------------------------------------------------------------------------------------

TEST_F(EditorTest, TearerStartsAtLastFreeClickAndHandsOverTheShownWalk)
{
    Choose(Tool::Tearer);
    Click({200, 200});
    // Before any move, a free click replaces the single start point instead of adding a second.
    Click({300, 300}); // moves the start
    EXPECT_EQ(CtrlPoints(ed.WorkLine()), (std::vector<TPointF>{{300, 300}}));

    Move({600, 300});
    const std::vector<TPointF> first = CtrlPoints(ed.PreviewLine());
    EXPECT_EQ(ed.PreviewLine().LineType, TLineType::LTtearer);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], (TPointF{300, 300}));
    Move({600, 300});
    const Tooline shown = ed.PreviewLine();
    EXPECT_NE(CtrlPoints(shown), first); // a fresh walk on every move
    EXPECT_EQ(ed.WorkLine().data.cpcount, 1);

    RightClick();
    ASSERT_EQ(doc.Network.CrackCount(), 5);
    const TcrackPathA& p = doc.Network.CrackPaths[4];
    // The hand-over copies the last walk shown, point by point, rather than drawing a new one.
    ASSERT_EQ(p.ct, shown.data.cpcount);
    for (int k = 0; k < p.ct; ++k)
        EXPECT_EQ(p.pn[k].P, shown.data.CP[k].P);
    EXPECT_EQ(ed.WorkLine().data.cpcount, 0);
    EXPECT_EQ(ed.PreviewLine().data.cpcount, 0);
}

TEST_F(EditorTest, TearerWalkFollowsTheDocumentsRandomSource)
{
    Choose(Tool::Tearer);
    Click({300, 300});
    // Seeding the document's source with the same value before each move gives an identical walk,
    // which shows the walk draws from doc.Rng.
    doc.Rng.Seed(42);
    Move({700, 400});
    const std::vector<TPointF> a = CtrlPoints(ed.PreviewLine());
    doc.Rng.Seed(42);
    Move({700, 400});
    EXPECT_EQ(CtrlPoints(ed.PreviewLine()), a);
}

// --- wheel, release, keys -------------------------------------------------------------------------------

TEST_F(EditorTest, WheelChangesWidthWithinLimits)
{
    struct Case {
        float delta;
        float width;
    };
    // Each case starts again from width 1.0: 1200 stops at the upper limit 50, -120 and -10 stop
    // at the lower limit 0.5, and 20 gives 2.0.
    for (const Case c : {Case{-120, 0.5f}, Case{1200, 50.0f}, Case{20, 2.0f}, Case{-10, 0.5f}}) {
        ed.ClearWorkingLines();
        ASSERT_EQ(ed.WorkLine().data.BaseWidth, 1.0f);
        const EditorUpdate u = ed.Wheel(c.delta);
        EXPECT_EQ(ed.WorkLine().data.BaseWidth, c.width) << c.delta;
        EXPECT_TRUE(u.Repaint);
    }
}

TEST_F(EditorTest, ReleaseRestoresDisplayWidthAndTaper)
{
    // The click's release replaces the wheel's width with this display width and sets both taper
    // shares to 0.1.
    settings.DisplayOption.BaseLineWidth = 3.5f;
    ed.Wheel(600);
    Click({500, 500});
    EXPECT_EQ(ed.WorkLine().data.BaseWidth, 3.5f);
    EXPECT_EQ(ed.WorkLine().data.HeadPct, 0.1f);
    EXPECT_EQ(ed.WorkLine().data.TailPct, 0.1f);
}

TEST_F(EditorTest, SKeyTogglesSharpPoints)
{
    // S and s toggle the same switch. The first press turns sharp points on, so the first click
    // gets type 10; the second press turns them off for the next click.
    ed.KeyDown(EditorKey::Character, QChar('S'));
    Click({100, 100});
    ed.KeyDown(EditorKey::Character, QChar('s'));
    Click({200, 150});
    EXPECT_EQ(ed.WorkLine().data.CP[0].PointType, 10);
    EXPECT_EQ(ed.WorkLine().data.CP[1].PointType, 0);
    EXPECT_EQ(ed.NewPointType(), 0);
    Move({300, 100}); // the rubber-band point is always smooth
    ed.KeyDown(EditorKey::Character, QChar('S'));
    Move({300, 100});
    EXPECT_EQ(ed.PreviewLine().data.CP[2].PointType, 0);
}

TEST_F(EditorTest, AKeyEscapeAndDelete)
{
    Click({100, 100});
    Click({200, 150});
    Click({300, 100});
    ed.KeyDown(EditorKey::Character, QChar('a')); // the switch starts on, so the first press turns it off
    EXPECT_FALSE(ed.ArraySwitch());
    EXPECT_FALSE(ed.WorkLine().IsArrayed);
    ed.KeyDown(EditorKey::Character, QChar('A'));
    EXPECT_TRUE(ed.WorkLine().IsArrayed);

    // Delete removes the first control point, leaving the later two in order.
    ed.KeyDown(EditorKey::Delete);
    EXPECT_EQ(CtrlPoints(ed.WorkLine()), (std::vector<TPointF>{{200, 150}, {300, 100}}));

    Move({400, 400});
    const EditorUpdate u = ed.KeyDown(EditorKey::Escape);
    EXPECT_TRUE(u.Repaint);
    EXPECT_EQ(ed.WorkLine().data.cpcount, 0);
    EXPECT_EQ(ed.PreviewLine().data.cpcount, 0);
    EXPECT_EQ(ed.WorkLine().LineType, TLineType::LTbSPLine);
}

TEST_F(EditorTest, DeletingTheDraggedPointEndsTheDragQuietly)
{
    Click({100, 100});
    ed.PointerDown({100, 100}, kLeft, {});
    ASSERT_TRUE(ed.DraggingPoint());
    ed.KeyDown(EditorKey::Delete);
    // Once the dragged point is gone, the move neither recreates it nor moves another point; the
    // release then ends the drag.
    ed.PointerMove({150, 150}, kLeft, {});
    EXPECT_EQ(ed.WorkLine().data.cpcount, 0);
    ed.PointerUp({150, 150}, kNone, {});
}

// --- pickers and magnifier ------------------------------------------------------------------------

TEST_F(EditorTest, RegionPickerSelectsOrReportsMinusOne)
{
    QStringList listing;
    Choose(Tool::Polyline);
    Click({50, 500});
    Click({950, 500});
    RightClick();
    RebuildRegions(doc.Network, listing);
    ASSERT_EQ(doc.Network.RegionCount(), 2);

    Choose(Tool::RegionPicker);
    const EditorUpdate inside = Click({500, 300});
    const int picked = RegionAt(doc.Network, {500, 300});
    ASSERT_GE(picked, 0);
    EXPECT_EQ(inside.RegionLabel, RegionLabelText(picked));
    EXPECT_EQ(doc.Network.CrackRegions[std::size_t(picked)].Selected, 1);

    // (20, 20) lies outside the frame of border paths at 50, so no region is found, -1 is reported
    // and every selection is cleared.
    const EditorUpdate outside = Click({20, 20});
    EXPECT_EQ(outside.RegionLabel, "Region:-1");
    for (const TcrackRegion& r : doc.Network.CrackRegions)
        EXPECT_EQ(r.Selected, 0);
}

TEST_F(EditorTest, MagnifierListsNearEndsAndFollowsThePointer)
{
    const EditorUpdate chosen = ed.SetToolMode(Tool::Magnifier);
    EXPECT_TRUE(chosen.ShowMagnifier);
    // (60, 60) is about 14.1 from the corner, within range of both ends there, so one message is
    // listed for each.
    const EditorUpdate u = Click({60, 60});
    EXPECT_EQ(u.Messages.size(), 2); // path 0 starts and path 3 ends at (50, 50)
    ASSERT_TRUE(u.MagnifyAt);
    // The view centres on the pointer itself, not on the snapped corner.
    EXPECT_EQ(*u.MagnifyAt, (TPointF{60, 60}));
    Move({321, 123});
    // With the magnifier, a move sets the single working point to the pointer.
    EXPECT_EQ(CtrlPoints(ed.WorkLine()), (std::vector<TPointF>{{321, 123}}));
}

} // namespace
} // namespace tess
