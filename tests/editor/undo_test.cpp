// Undo and redo of every design change, through the editor and the document's commands on a
// 1000 x 1000 project (frame inset 50): each step undone and redone gives back the network, the
// cell plan, the vector-file bytes, the pictures and the working lines exactly.

#include "editor/editor.h"

#include "base/random.h"
#include "base/settings.h"
#include "crack/crack_network.h"
#include "crack/regions.h"
#include "crack/vector_file.h"
#include "project/crop.h"
#include "project/design_change.h"
#include "project/packed_path_delta.h"
#include "project/design_commands.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "tiles/filler_world.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace tess {
namespace {

constexpr PointerButtons kLeft{true, false};
constexpr PointerButtons kRight{false, true};
constexpr PointerButtons kNone{};
constexpr KeyModifiers kCtrl{true};

// Everything an undo must give back.
struct DesignState {
    QByteArray Vector;
    CrackNetwork Network;
    std::vector<TCell> Cells;
    qint64 Ready = 0;
    bool ReadyHasPicture = false;
    qint64 Mosaic = 0;
    WorkingLines Lines;
};

DesignState Take(const Document& doc, const Editor& ed)
{
    return {VectorFileBytes(doc.Network), doc.Network, doc.Plan.Cells, doc.SrcReadyBitmap.cacheKey(),
            doc.ReadyHasPicture, doc.MosaicBitmap.cacheKey(), ed.CaptureLines()};
}

bool SameLine(const Tooline& a, const Tooline& b)
{
    return a.LineType == b.LineType && std::memcmp(&a.data, &b.data, sizeof(ToolineData)) == 0;
}

::testing::AssertionResult Same(const DesignState& a, const DesignState& b)
{
    if (a.Vector != b.Vector)
        return ::testing::AssertionFailure() << "vector-file bytes differ";
    if (!SameNetwork(a.Network, b.Network))
        return ::testing::AssertionFailure() << "networks differ (paths " << a.Network.CrackCount() << " / "
                                             << b.Network.CrackCount() << ")";
    if (!SameCells(a.Cells, b.Cells))
        return ::testing::AssertionFailure() << "cell plans differ (" << a.Cells.size() << " / " << b.Cells.size() << ")";
    if (a.Ready != b.Ready || a.ReadyHasPicture != b.ReadyHasPicture)
        return ::testing::AssertionFailure() << "ready pictures differ";
    if (a.Mosaic != b.Mosaic)
        return ::testing::AssertionFailure() << "mosaic pictures differ";
    if (a.Lines.ToolMode != b.Lines.ToolMode || !SameLine(a.Lines.Work, b.Lines.Work) ||
        !SameLine(a.Lines.Preview, b.Lines.Preview))
        return ::testing::AssertionFailure() << "working lines or tool differ";
    return ::testing::AssertionSuccess();
}

class UndoTest : public ::testing::Test {
protected:
    UndoTest() { doc.NewProject("undo", 1000, 1000, 50.8f); }

    void Click(TPointF p, KeyModifiers m = {})
    {
        ed.PointerDown(p, kLeft, m);
        ed.PointerUp(p, kNone, m);
    }
    void RightClick(TPointF p = {500, 500})
    {
        ed.PointerDown(p, kRight, {});
        ed.PointerUp(p, kNone, {});
    }
    void Drag(TPointF from, TPointF to, KeyModifiers m = {})
    {
        ed.PointerDown(from, kLeft, m);
        ed.PointerMove(to, kLeft, m);
        ed.PointerUp(to, kNone, m);
    }
    void Draw(Tool tool, std::initializer_list<TPointF> points)
    {
        ed.SetToolMode(tool);
        for (TPointF p : points)
            Click(p);
        ed.PointerMove(*(points.end() - 1), kNone, {});
        RightClick(*(points.end() - 1));
    }

    // Runs the command, which must record exactly one step named `text`, then checks that undo
    // and redo (twice over) move the design between the states before and after it.
    void ExpectRoundTrip(const QString& text, const std::function<void()>& command)
    {
        const DesignState before = Take(doc, ed);
        const int steps = doc.History.Index();
        command();
        const DesignState after = Take(doc, ed);
        ASSERT_FALSE(Same(before, after)) << "the command changed nothing";
        ASSERT_EQ(doc.History.Index(), steps + 1);
        EXPECT_EQ(doc.History.UndoText(), text);
        for (int round = 0; round < 2; ++round) {
            doc.History.Undo();
            EXPECT_TRUE(Same(Take(doc, ed), before)) << text.toStdString() << " undone, round " << round;
            EXPECT_EQ(doc.History.RedoText(), text);
            doc.History.Redo();
            EXPECT_TRUE(Same(Take(doc, ed), after)) << text.toStdString() << " redone, round " << round;
        }
    }

    Document doc;
    Settings settings;
    Editor ed{doc, settings};
};

// --- every command -------------------------------------------------------------------------------

TEST_F(UndoTest, EveryDrawingToolsHandOverRoundTrips)
{
    // Two crossing lines already there, so that each new line cuts paths as well as adding some.
    Draw(Tool::Polyline, {{100, 500}, {900, 500}});
    Draw(Tool::Polyline, {{500, 100}, {500, 900}});
    const struct {
        Tool tool;
        const char* text;
        std::initializer_list<TPointF> points;
        TPointF pointer; // where the pointer rests when the line is handed over
    } cases[] = {
        {Tool::Spline, "Add Spline", {{120, 150}, {480, 620}, {880, 400}}, {880, 400}},
        {Tool::Polyline, "Add Polyline", {{150, 850}, {850, 150}, {850, 850}}, {850, 850}},
        {Tool::ClosedSP, "Add Closed Spline", {{300, 300}, {700, 320}, {650, 700}, {320, 680}}, {320, 680}},
        {Tool::Polygon, "Add Polygon", {{200, 400}, {800, 420}, {600, 780}}, {600, 780}},
        {Tool::Ellipse, "Add Ellipse", {{510, 510}, {700, 510}}, {510, 650}},
        {Tool::Tearer, "Add Tearer", {{150, 300}}, {850, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ed.SetToolMode(c.tool);
        for (TPointF p : c.points)
            Click(p);
        ed.PointerMove(c.pointer, kNone, {});
        const int paths = doc.Network.CrackCount();
        ExpectRoundTrip(QString::fromLatin1(c.text), [&] { RightClick(c.pointer); });
        EXPECT_GT(doc.Network.CrackCount(), paths + 1); // the line and at least one cut
    }
}

TEST_F(UndoTest, NetworkCommandsRoundTrip)
{
    Draw(Tool::Polyline, {{100, 300}, {900, 300}});
    Draw(Tool::Polyline, {{300, 100}, {300, 900}});
    Draw(Tool::Spline, {{600, 120}, {700, 600}, {650, 980}});
    QStringList listing;
    RebuildRegions(doc.Network, listing); // regions and end table on hand, for the commands to keep or drop

    // "Del Line": two paths picked with the line picker.
    ed.SetToolMode(Tool::LinePicker);
    Click({200, 300});
    Click({300, 700});
    ExpectRoundTrip(kStepDelLine, [&] { DeleteSelectedLinesCommand(doc); });
    ExpectRoundTrip(kStepTrimAll, [&] { TrimAllCommand(doc); });

    // A vector file from another design replaces the paths and rebuilds the regions.
    Document other;
    other.NewProject("other", 1000, 1000, 50.8f);
    Settings otherSettings;
    Editor otherEd(other, otherSettings);
    otherEd.SetToolMode(Tool::Polyline);
    for (TPointF p : {TPointF{20, 980}, TPointF{980, 20}})
        otherEd.PointerDown(p, kLeft, {});
    otherEd.PointerDown({980, 20}, kRight, {});
    QTemporaryDir dir;
    const QString file = dir.filePath("other.VLdata");
    SaveVectorFile(other.Network, file);
    listing.clear();
    ExpectRoundTrip(kStepLoadVector, [&] { LoadVectorCommand(doc, file, listing); });
    EXPECT_EQ(doc.Network.RegionCount(), 2);
    EXPECT_EQ(VectorFileBytes(doc.Network), VectorFileBytes(other.Network));

    // "Clear" takes the working line and the mosaic picture too.
    ed.SetToolMode(Tool::Spline);
    Click({400, 400});
    Click({450, 480});
    doc.MosaicBitmap.fill(0xFF336699u);
    ExpectRoundTrip(kStepClear, [&] { ed.ClearDrawing(); });
    EXPECT_EQ(doc.Network.CrackCount(), 4);
    EXPECT_EQ(ed.WorkLine().data.cpcount, 0);
}

TEST_F(UndoTest, FillerSaveAndCropRoundTrip)
{
    Draw(Tool::Polyline, {{20, 400}, {980, 400}});
    QStringList listing;
    RebuildRegions(doc.Network, listing);
    const int k = RegionAt(doc.Network, {500, 200});
    ASSERT_GE(k, 0);
    TileFiller filler;
    filler.ResetFillerWorld();
    filler.SetupFillerRegion(doc.Network.CrackRegions[std::size_t(k)], k);
    auto addTile = [&](float px, float py) {
        const TRectF b = doc.Network.CrackRegions[std::size_t(k)].bound;
        filler.AddTile((px - b.Left) * 0.005f, (py - b.Top) * 0.005f, 20, 14, 1, true);
    };
    auto save = [&] { doc.Record(kStepSaveTiles, kPartPlan, [&] { filler.SaveFillerChanges(doc.Plan); }); };
    TCell outside = EmptyCell();
    outside.Region = -1; // a cell of no region, which every save keeps
    AppendCell(doc.Plan, outside);
    addTile(300, 200);
    addTile(600, 250);
    ExpectRoundTrip(kStepSaveTiles, save);
    addTile(700, 120);
    ExpectRoundTrip(kStepSaveTiles, save); // the region's cells replaced by three
    EXPECT_EQ(doc.Plan.CellCount(), 4);

    // "Use Crop": the ready picture and its flag come back; the original stays as loaded.
    QImage picture(400, 300, QImage::Format_ARGB32);
    picture.fill(0xFF208040u);
    doc.SrcOrgBitmap = picture;
    CropEditor crop;
    crop.FitPicture(picture, 370, 431);
    crop.ResetCropRect(1.0f, 1.0f, 1000, 1000);
    ExpectRoundTrip(kStepUseCrop, [&] { EXPECT_TRUE(UseCropCommand(doc, crop, 1.0f)); });
    EXPECT_EQ(doc.SrcReadyBitmap.pixel(500, 500), 0xFF208040u);
    doc.History.Undo();
    EXPECT_FALSE(doc.ReadyHasPicture);
    EXPECT_EQ(doc.SrcReadyBitmap.pixel(500, 500), 0xFFFFFFFFu);
}

TEST_F(UndoTest, WorkingLineEditsRoundTripOneGestureAtATime)
{
    ExpectRoundTrip("Add Point", [&] { Click({200, 200}); });
    ExpectRoundTrip("Add Point", [&] { Click({400, 300}); });
    ExpectRoundTrip("Move Point", [&] { Drag({402, 301}, {450, 350}); });
    EXPECT_EQ(ed.WorkLine().data.CP[1].P, (TPointF{450, 350}));
    ExpectRoundTrip("Move Line", [&] { Drag({700, 700}, {720, 690}, kCtrl); });
    EXPECT_EQ(ed.WorkLine().data.CP[0].P, (TPointF{220, 190}));
    ExpectRoundTrip("Delete Point", [&] { ed.KeyDown(EditorKey::Delete); });
    ExpectRoundTrip("Clear Working Line", [&] { ed.KeyDown(EditorKey::Escape); });

    // Choosing another tool drops the line; undoing brings back both the line and its tool.
    Click({100, 100});
    Click({300, 100});
    ExpectRoundTrip("Clear Working Line", [&] { ed.SetToolMode(Tool::Polyline); });
    doc.History.Undo();
    EXPECT_EQ(ed.ToolMode(), Tool::Spline);
    EXPECT_EQ(ed.WorkLine().data.cpcount, 2);

    // What does not change the line is not recorded: a press on a point without moving it, a
    // tool chosen with no line, the magnifier's marker.
    const int steps = doc.History.Index();
    Drag({300, 100}, {300, 100});
    ed.KeyDown(EditorKey::Escape);
    const int afterEscape = doc.History.Index();
    EXPECT_EQ(afterEscape, steps + 1);
    ed.SetToolMode(Tool::Polygon);
    ed.SetToolMode(Tool::Magnifier);
    ed.PointerMove({500, 500}, kNone, {});
    ed.KeyDown(EditorKey::Escape);
    ed.SetToolMode(Tool::Spline);
    EXPECT_EQ(doc.History.Index(), afterEscape);
}

TEST_F(UndoTest, HandOverUndoGivesTheLineBackForMoreEditing)
{
    ed.SetToolMode(Tool::Spline);
    Click({100, 500});
    Click({500, 450});
    Click({900, 500});
    const WorkingLines drawn = ed.CaptureLines();
    RightClick();
    EXPECT_EQ(doc.History.UndoText(), "Add Spline");
    doc.History.Undo();
    EXPECT_TRUE(SameLine(ed.WorkLine(), drawn.Work));
    EXPECT_EQ(doc.Network.CrackCount(), 4);
    // The points come off one by one, then nothing is left to undo.
    for (int n = 2; n >= 0; --n) {
        doc.History.Undo();
        EXPECT_EQ(ed.WorkLine().data.cpcount, n);
    }
    EXPECT_FALSE(doc.History.CanUndo());
    // A new edit drops the steps that were undone.
    Click({300, 300});
    EXPECT_FALSE(doc.History.CanRedo());
}

TEST_F(UndoTest, RefusedHandOverRecordsNothing)
{
    Draw(Tool::Polyline, {{100, 500}, {900, 500}});
    TcrackPathA filler;
    filler.ct = 2;
    filler.pn[0].P = {10, 10};
    filler.pn[1].P = {12, 10};
    while (doc.Network.CrackCount() < kMaxCrackPaths)
        AddCrackPath(doc.Network, filler);
    ed.SetToolMode(Tool::Spline);
    Click({500, 100});
    Click({500, 900});
    const int steps = doc.History.Index();
    EXPECT_THROW(ed.PointerDown({500, 900}, kRight, {}), Error);
    EXPECT_EQ(doc.History.Index(), steps);
    EXPECT_EQ(ed.WorkLine().data.cpcount, 2);
}

// --- long runs -----------------------------------------------------------------------------------

TEST_F(UndoTest, RandomEditsUndoneToTheStartGiveTheFreshProject)
{
    const DesignState fresh = Take(doc, ed);
    Random rng(20240611);
    auto point = [&] { return TPointF{float(rng.Uniform(20, 980)), float(rng.Uniform(20, 980))}; };
    const Tool tools[] = {Tool::Spline, Tool::Polyline, Tool::Tearer, Tool::Ellipse, Tool::ClosedSP, Tool::Polygon};
    for (int i = 0; i < 120; ++i) {
        switch (rng.Below(10)) {
        case 0:
        case 1:
        case 2: { // a whole line
            ed.SetToolMode(tools[rng.Below(6)]);
            const int n = 2 + int(rng.Below(4));
            TPointF p{};
            for (int k = 0; k < n; ++k)
                Click(p = point());
            ed.PointerMove(point(), kNone, {});
            RightClick(p);
            break;
        }
        case 3: Click(point()); break;
        case 4:
            if (ed.WorkLine().data.cpcount > 0) {
                const TPointF q = ed.WorkLine().data.CP[rng.Below(std::uint64_t(ed.WorkLine().data.cpcount))].P;
                Drag(q, point());
            }
            break;
        case 5: Drag(point(), point(), kCtrl); break;
        case 6: ed.KeyDown(rng.Below(2) ? EditorKey::Delete : EditorKey::Escape); break;
        case 7: TrimAllCommand(doc); break;
        case 8: {
            ed.SetToolMode(Tool::LinePicker);
            for (int k = 0; k < 3; ++k)
                Click(point());
            DeleteSelectedLinesCommand(doc);
            // Picked border pieces stay selected; the selection is not part of the history.
            ed.SetToolMode(Tool::RegionPicker);
            ed.SetToolMode(Tool::Spline);
            break;
        }
        case 9:
            if (rng.Below(4) == 0)
                ed.ClearDrawing();
            break;
        }
    }
    ASSERT_GT(doc.Network.CrackCount(), 4);
    ASSERT_LT(doc.History.Count(), kMaxUndoSteps); // every step kept, so the start is reachable
    const DesignState end = Take(doc, ed);
    const int steps = doc.History.Index();
    while (doc.History.CanUndo())
        doc.History.Undo();
    EXPECT_EQ(VectorFileBytes(doc.Network), fresh.Vector);
    EXPECT_TRUE(Same(Take(doc, ed), fresh));
    for (int k = 0; k < steps; ++k)
        doc.History.Redo();
    EXPECT_TRUE(Same(Take(doc, ed), end));
}

TEST_F(UndoTest, ALineCuttingFewPathsOfALargeNetworkStoresOnlyThose)
{
    // 400 short parallel paths; a line across 3 of them.
    for (int i = 0; i < 400; ++i) {
        TcrackPathA p;
        p.ct = 2;
        p.pn[0].P = {100.0f + 2.0f * float(i), 100};
        p.pn[1].P = {100.0f + 2.0f * float(i), 140};
        AddCrackPath(doc.Network, p);
    }
    DesignChange change(doc, kPartNetwork);
    ed.SetToolMode(Tool::Polyline);
    Click({103, 500});
    Click({103, 120});
    Click({106.5f, 120});
    RightClick({106.5f, 120});
    ASSERT_TRUE(change.Finish());
    // Two paths cut (each stored before and after), their tails and the new pieces added.
    EXPECT_LT(change.Paths().RecordsHeld(), 16u);
}

// --- saved state ---------------------------------------------------------------------------------

TEST_F(UndoTest, SavedStateIsCleanWhateverTheRouteBackToIt)
{
    Draw(Tool::Polyline, {{100, 500}, {900, 500}});
    QTemporaryDir dir;
    SaveProject(doc, dir.path());
    EXPECT_TRUE(doc.History.IsClean());
    EXPECT_FALSE(doc.HasUnsavedChanges());

    Draw(Tool::Polyline, {{500, 100}, {500, 900}});
    EXPECT_FALSE(doc.History.IsClean());
    EXPECT_TRUE(doc.HasUnsavedChanges());
    doc.History.Undo(); // the hand-over
    EXPECT_FALSE(doc.History.IsClean()); // the two points are still on the line
    EXPECT_FALSE(doc.HasUnsavedChanges()); // but the design is the one on disk
    doc.History.Undo();
    doc.History.Undo();
    EXPECT_TRUE(doc.History.IsClean());
    doc.History.Undo(); // back before the save
    EXPECT_TRUE(doc.HasUnsavedChanges());
    doc.History.Redo();
    EXPECT_FALSE(doc.HasUnsavedChanges());

    // A different change after undoing leaves the saved step unreachable for the stack, but the
    // design decides: undone again, it is the saved one.
    TrimAllCommand(doc);
    EXPECT_TRUE(doc.HasUnsavedChanges());
    doc.History.Undo();
    EXPECT_FALSE(doc.HasUnsavedChanges());
}

TEST_F(UndoTest, NewProjectAndCopiesStartWithoutHistory)
{
    Draw(Tool::Polyline, {{100, 500}, {900, 500}});
    ASSERT_TRUE(doc.History.CanUndo());
    const Document copy = doc;
    EXPECT_EQ(copy.History.Count(), 0);
    EXPECT_TRUE(doc.History.CanUndo()); // the original keeps its own
    doc.NewProject("next", 800, 600, 50.8f);
    EXPECT_EQ(doc.History.Count(), 0);
    EXPECT_TRUE(doc.History.IsClean());
}

} // namespace
} // namespace tess
