#include "editor/editor.h"

#include "base/error.h"
#include "base/settings.h"
#include "crack/crack_network.h"
#include "crack/line_paths.h"
#include "crack/regions.h"
#include "drawing/line_tiles.h"
#include "drawing/stroke.h"
#include "project/design_change.h"
#include "project/design_commands.h"
#include "project/document.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace tess {

namespace {

// Truncation toward zero that stays defined for any float the pointer could report.
long long TruncatedCoordinate(float v)
{
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(double(v));
    return (long long)std::clamp(t, double(INT_MIN), double(INT_MAX));
}

// The line type a tool gives to the working lines; the two pickers keep the type they find.
std::optional<TLineType> LineTypeOfTool(Tool mode)
{
    switch (mode) {
    case Tool::Spline: return TLineType::LTbSPLine;
    case Tool::Polyline: return TLineType::LTpolyline;
    case Tool::Tearer: return TLineType::LTtearer;
    case Tool::Ellipse: return TLineType::LTEllipse;
    case Tool::ClosedSP: return TLineType::LTSpRegion;
    case Tool::Polygon: return TLineType::LTPolygon;
    case Tool::Magnifier: return TLineType::LTpoint;
    default: return std::nullopt;
    }
}

TPointF Minus(TPointF a, TPointF b) { return {a.x - b.x, a.y - b.y}; }

const QString kStepAddPoint = QStringLiteral("Add Point");
const QString kStepMovePoint = QStringLiteral("Move Point");
const QString kStepMoveLine = QStringLiteral("Move Line");
const QString kStepEditLine = QStringLiteral("Edit Line");
const QString kStepDeletePoint = QStringLiteral("Delete Point");
const QString kStepClearWorkLine = QStringLiteral("Clear Working Line");

// The step name of a line handed over by a tool.
QString HandOverText(Tool mode)
{
    switch (mode) {
    case Tool::Spline: return QStringLiteral("Add Spline");
    case Tool::Polyline: return QStringLiteral("Add Polyline");
    case Tool::Tearer: return QStringLiteral("Add Tearer");
    case Tool::Ellipse: return QStringLiteral("Add Ellipse");
    case Tool::ClosedSP: return QStringLiteral("Add Closed Spline");
    case Tool::Polygon: return QStringLiteral("Add Polygon");
    default: return QStringLiteral("Add Line");
    }
}

// Same type and control points; widths, taper and the editor's highlight slots are not looked at
// (a release resets the widths without the user changing anything).
bool SameShape(const Tooline& a, const Tooline& b)
{
    if (a.LineType != b.LineType || a.data.cpcount != b.data.cpcount)
        return false;
    const int n = std::clamp(a.data.cpcount, 0, kCtrlPointSlots);
    return std::memcmp(a.data.CP, b.data.CP, std::size_t(n) * sizeof(Tcpoint)) == 0;
}

std::size_t LineBytes(const Tooline& line) { return sizeof(Tooline) + line.Tiles.capacity() * sizeof(TtilePoly); }

// A change of the working lines, with the change of the design that came with it (a line handed
// over, "Clear").
class LinesStep final : public UndoStep {
public:
    LinesStep(Editor& editor, WorkingLines before, WorkingLines after, std::unique_ptr<DesignChange> design)
        : editor_(editor), before_(std::move(before)), after_(std::move(after)), design_(std::move(design))
    {
    }
    void Undo() override
    {
        if (design_)
            design_->Undo();
        editor_.RestoreLines(before_);
    }
    void Redo() override
    {
        if (design_)
            design_->Redo();
        editor_.RestoreLines(after_);
    }
    std::size_t Bytes() const override
    {
        return sizeof(*this) + LineBytes(before_.Work) + LineBytes(before_.Preview) + LineBytes(after_.Work) +
               LineBytes(after_.Preview) + (design_ ? design_->Bytes() : 0);
    }
    unsigned Parts() const override { return kPartWorkingLines | (design_ ? design_->Parts() : 0u); }

private:
    Editor& editor_;
    WorkingLines before_;
    WorkingLines after_;
    std::unique_ptr<DesignChange> design_;
};

} // namespace

QString CursorLabelText(TPointF pos)
{
    return QStringLiteral("Cursor Pos: X%1 Y%2").arg(TruncatedCoordinate(pos.x)).arg(TruncatedCoordinate(pos.y));
}

QString CountLabelText(int pathCount, int regionCount, int cellCount)
{
    return QStringLiteral("Line Count:%1, Region Count:%2, Cell Count:%3").arg(pathCount).arg(regionCount).arg(cellCount);
}

QString RegionLabelText(int regionIndex) { return QStringLiteral("Region:%1").arg(regionIndex); }

bool IsDegenerateEllipse(const Tooline& line)
{
    const int n = line.data.cpcount;
    if (line.LineType != TLineType::LTEllipse || n < 2 || n > kMaxCtrlPoints)
        return false;
    // The same three points the outline is built from (Tooline::EllipseOutlinePoints).
    const TPointF M = line.data.CP[0].P;
    const TPointF U = line.data.CP[1].P;
    const TPointF V = n == 3 ? line.data.CP[2].P : U;
    const double a = Distance(U, M);
    const double b = Distance(V, M);
    return !(a >= kMinEllipseHalfAxis && b >= kMinEllipseHalfAxis);
}

Editor::Editor(Document& document, Settings& settings) : doc_(document), settings_(settings)
{
    if (const auto type = LineTypeOfTool(settings_.ToolMode)) {
        workLine_.LineType = *type;
        previewLine_.LineType = *type;
    }
}

Editor::~Editor() { doc_.History.Clear(); }

Tool Editor::ToolMode() const { return settings_.ToolMode; }
int Editor::NewPointType() const { return settings_.NewPointType; }
bool Editor::ArraySwitch() const { return settings_.ArraySwitch; }

void Editor::SetCellCountSource(std::function<int()> source) { cellCount_ = std::move(source); }

QString Editor::CountLabel() const
{
    return CountLabelText(doc_.Network.CrackCount(), doc_.Network.RegionCount(), cellCount_ ? cellCount_() : 0);
}

int Editor::LayTilesAlongWorkLine()
{
    LineToTiles(workLine_);
    return workLine_.Tilecount();
}

void Editor::ClearWorkingLines()
{
    workLine_.clear();
    previewLine_.clear();
}

WorkingLines Editor::CaptureLines() const { return WorkingLines{workLine_, previewLine_, settings_.ToolMode}; }

void Editor::RestoreLines(const WorkingLines& lines)
{
    workLine_ = lines.Work;
    previewLine_ = lines.Preview;
    settings_.ToolMode = lines.ToolMode;
    movingLine_ = false;
    draggingPoint_ = false;
    pixelOffset_ = {};
    gesture_.reset();
}

void Editor::RecordLines(const QString& text, WorkingLines before, std::unique_ptr<DesignChange> design)
{
    WorkingLines after = CaptureLines();
    if (!design && before.ToolMode == after.ToolMode && SameShape(before.Work, after.Work))
        return;
    doc_.History.Push(text, std::make_unique<LinesStep>(*this, std::move(before), std::move(after), std::move(design)));
}

void Editor::FinishGesture()
{
    if (!gesture_)
        return;
    Gesture g = std::move(*gesture_);
    gesture_.reset();
    RecordLines(g.Text, std::move(g.Before), std::move(g.Design));
    // A drag still under way goes on as a new step.
    if (movingLine_ || draggingPoint_)
        gesture_ = Gesture{CaptureLines(), nullptr, std::move(g.Text)};
}

EditorUpdate Editor::ClearDrawing()
{
    FinishGesture();
    WorkingLines before = CaptureLines();
    auto design = std::make_unique<DesignChange>(doc_, kPartNetwork | kPartMosaicPicture);
    ResetCrackNetwork(doc_.Network, doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx);
    ClearWorkingLines();
    doc_.MosaicBitmap.fill(Qt::transparent);
    if (!design->Finish())
        design.reset();
    RecordLines(kStepClear, std::move(before), std::move(design));
    EditorUpdate update;
    update.RedrawVectorLayer = true;
    update.Repaint = true;
    update.CountLabel = CountLabel();
    return update;
}

bool Editor::IsDrawingMode() const
{
    switch (settings_.ToolMode) {
    case Tool::Spline:
    case Tool::Polyline:
    case Tool::Tearer:
    case Tool::Ellipse:
    case Tool::ClosedSP:
    case Tool::Polygon:
        return true;
    default:
        return false;
    }
}

TPointF Editor::Snapped(TPointF pos) const { return SnapToPathEnd(doc_.Network, pos).value_or(pos); }

EditorUpdate Editor::SetToolMode(Tool mode)
{
    if (!ToolFromId(ToolId(mode)))
        throw Error(QStringLiteral("tool mode %1 does not exist").arg(ToolId(mode)));
    FinishGesture();
    const Tool oldMode = settings_.ToolMode;
    WorkingLines before = CaptureLines();
    EditorUpdate update;
    settings_.ToolMode = mode;
    if (const auto type = LineTypeOfTool(mode)) {
        workLine_.LineType = *type;
        previewLine_.LineType = *type;
    }
    switch (mode) {
    case Tool::LinePicker:
        ClearRegionSelection(doc_.Network);
        ClearWorkingLines();
        break;
    case Tool::RegionPicker:
        ClearPathSelection(doc_.Network);
        break;
    case Tool::Magnifier:
        update.ShowMagnifier = true;
        ClearWorkingLines();
        break;
    default:
        ClearWorkingLines();
        break;
    }
    // A line being drawn that the new tool dropped can be brought back (with its tool); the
    // magnifier's point marker is no line.
    if (oldMode != Tool::Magnifier && before.Work.data.cpcount > 0 && !SameShape(before.Work, workLine_))
        RecordLines(kStepClearWorkLine, std::move(before));
    // Choosing a tool can change the path selection, which the vector layer shows.
    update.RedrawVectorLayer = true;
    update.Repaint = true;
    return update;
}

// Right click: the finished line becomes crack paths. The network is changed first and the lines
// cleared only afterwards, so a refused insertion (an Error) leaves the working lines as they were.
void Editor::HandOver(EditorUpdate& update)
{
    CrackNetwork& net = doc_.Network;
    switch (settings_.ToolMode) {
    case Tool::Spline:
    case Tool::ClosedSP:
    case Tool::Polyline:
    case Tool::Polygon: {
        const int n = workLine_.data.cpcount;
        if (n >= 2) {
            if (settings_.ToolMode == Tool::Polyline || settings_.ToolMode == Tool::Polygon)
                AddPolylineAsPaths(net, workLine_);
            else
                AddLineAsPaths(net, workLine_);
        }
        if (n >= 1)
            workLine_.clear();
        break;
    }
    case Tool::Tearer:
    case Tool::Ellipse: {
        const int n = previewLine_.data.cpcount;
        if (n == 1) {
            workLine_.clear();
        } else if (n >= 2) {
            // An ellipse without an inside (its pointer still on the first point) would become a
            // path running out and back along itself; it is dropped like a one-point line.
            if (!IsDegenerateEllipse(previewLine_))
                AddLineAsPaths(net, previewLine_);
            previewLine_.clear();
            workLine_.clear();
        }
        break;
    }
    default:
        break;
    }
    update.CountLabel = CountLabel();
}

void Editor::HandOverRecorded(EditorUpdate& update)
{
    const Tool mode = settings_.ToolMode;
    WorkingLines before = CaptureLines();
    std::unique_ptr<DesignChange> design;
    if (workLine_.data.cpcount >= 2 || previewLine_.data.cpcount >= 2)
        design = std::make_unique<DesignChange>(doc_, kPartNetwork);
    HandOver(update); // an Error leaves the network and the lines as they were: nothing to record
    if (design && !design->Finish())
        design.reset();
    // Recorded at the release, like every gesture, so that the step holds the lines as the
    // release leaves them.
    QString text = design ? HandOverText(mode) : kStepClearWorkLine;
    gesture_ = Gesture{std::move(before), std::move(design), std::move(text)};
}

// Steps shared by the drawing tools before a click adds a point: Ctrl starts a move of the working
// lines, a stored line of the painting near the pointer is taken up for editing, a control point of
// WorkLine near the pointer starts a drag. True when one of them applied.
bool Editor::StartDragOrPick(TPointF pos, KeyModifiers modifiers)
{
    if (modifiers.Ctrl) {
        if (gesture_)
            gesture_->Text = kStepMoveLine;
        movingLine_ = true;
        pixelOffset_ = {};
        dragStart_ = pos;
        return true;
    }
    TooPainting& painting = doc_.Painting;
    const int found = painting.FindLine(pos, kCtrlPointHitDistance);
    if (found >= 0) {
        if (gesture_)
            gesture_->Text = kStepEditLine;
        painting.clearSelection();
        workLine_.assign(painting.lines[std::size_t(found)]);
        painting.lines[std::size_t(found)].Selected = true;
        return true;
    }
    const int cp = workLine_.findCtrlPoint(pos, kCtrlPointHitDistance);
    if (cp >= 0) {
        if (gesture_)
            gesture_->Text = kStepMovePoint;
        workLine_.DraggingCPID = cp;
        draggingPoint_ = true;
        dragStart_ = pos;
        return true;
    }
    return false;
}

void Editor::LeftDown(TPointF pos, KeyModifiers modifiers, EditorUpdate& update)
{
    const int newType = settings_.NewPointType;
    switch (settings_.ToolMode) {
    case Tool::LinePicker:
        PickPathsAt(doc_.Network, pos, kPathPickTolerance);
        break;
    case Tool::RegionPicker: {
        const int i = RegionAt(doc_.Network, pos);
        SelectRegion(doc_.Network, i);
        update.RegionLabel = RegionLabelText(i);
        break;
    }
    case Tool::Spline:
    case Tool::Polyline:
    case Tool::ClosedSP:
    case Tool::Polygon:
        if (!StartDragOrPick(pos, modifiers))
            workLine_.AddCtrlPoint(Snapped(pos), newType);
        break;
    case Tool::Tearer:
        if (StartDragOrPick(pos, modifiers))
            break;
        // The start of the walk is the last free click.
        if (workLine_.data.cpcount >= 1)
            workLine_.data.CP[0].P = Snapped(pos);
        else
            workLine_.AddCtrlPoint(Snapped(pos), newType);
        break;
    case Tool::Ellipse:
        if (StartDragOrPick(pos, modifiers))
            break;
        // WorkLine keeps the first click and the latest one.
        if (workLine_.data.cpcount >= 2)
            workLine_.data.cpcount = 1;
        workLine_.AddCtrlPoint(Snapped(pos), newType);
        previewLine_.assign(workLine_);
        break;
    case Tool::Magnifier:
        ListPathEndsNear(doc_.Network, pos, kMagnifierListRadius, update.Messages);
        update.MagnifyAt = pos;
        break;
    default:
        break;
    }
}

EditorUpdate Editor::PointerDown(TPointF pos, PointerButtons buttons, KeyModifiers modifiers)
{
    EditorUpdate update;
    if (!doc_.ProjectReady)
        return update;
    FinishGesture();
    // The hand-over is the only step that can fail; it runs before anything else changes.
    if (buttons.Right)
        HandOverRecorded(update);
    movingLine_ = false;
    draggingPoint_ = false;
    if (buttons.Left) {
        FinishGesture(); // a hand-over by the same press is a step of its own
        if (IsDrawingMode())
            gesture_ = Gesture{CaptureLines(), nullptr, kStepAddPoint}; // unless a drag, move or pick starts
        LeftDown(pos, modifiers, update);
    }
    update.RedrawVectorLayer = true;
    update.Repaint = true;
    return update;
}

void Editor::UpdatePreview(TPointF pos, PointerButtons buttons)
{
    const Tool mode = settings_.ToolMode;
    if (IsDrawingMode() && buttons.Left) {
        if (movingLine_)
            pixelOffset_ = Minus(pos, dragStart_);
        if (draggingPoint_) {
            const int id = workLine_.DraggingCPID;
            // Delete may have removed the point being dragged.
            if (id >= 0 && id < workLine_.data.cpcount)
                workLine_.data.CP[id].P = pos; // a dragged point does not snap
            previewLine_.assign(workLine_);
        }
        return;
    }
    switch (mode) {
    case Tool::LinePicker:
        highlightLP_ = doc_.Painting.FindCtrlPoint(pos, kCtrlPointHitDistance);
        break;
    case Tool::Spline:
    case Tool::Polyline:
    case Tool::ClosedSP:
    case Tool::Polygon:
        previewLine_.assign(workLine_);
        previewLine_.AddCtrlPoint(Snapped(pos), kSmoothPointType);
        break;
    case Tool::Tearer:
        previewLine_.assign(workLine_);
        // Every move draws a fresh walk; the one shown is the one a right click hands over.
        if (previewLine_.data.cpcount >= 1)
            GenerateTearer(previewLine_, previewLine_.data.CP[0].P, Snapped(pos), settings_.TearerParams, doc_.Rng);
        break;
    case Tool::Ellipse:
        previewLine_.assign(workLine_);
        if (previewLine_.data.cpcount >= 2)
            previewLine_.data.cpcount = 2;
        previewLine_.AddCtrlPoint(Snapped(pos), kSmoothPointType);
        break;
    case Tool::Magnifier:
        // The point marker follows the pointer.
        workLine_.data.cpcount = 1;
        workLine_.data.CP[0].P = pos;
        workLine_.data.CP[0].PointType = kSmoothPointType;
        break;
    default:
        break;
    }
}

EditorUpdate Editor::PointerMove(TPointF pos, PointerButtons buttons, KeyModifiers)
{
    EditorUpdate update;
    if (!doc_.ProjectReady)
        return update;
    update.CursorLabel = CursorLabelText(pos);
    previewVisible_ = true;
    UpdatePreview(pos, buttons);
    update.Repaint = true;
    update.CountLabel = CountLabel();
    return update;
}

EditorUpdate Editor::PointerUp(TPointF, PointerButtons, KeyModifiers)
{
    EditorUpdate update;
    if (!doc_.ProjectReady)
        return update;
    if (IsDrawingMode()) {
        // A Ctrl+drag moves the control points once, on release.
        if (movingLine_) {
            workLine_.Offset(pixelOffset_);
            previewLine_.Offset(pixelOffset_);
        }
        pixelOffset_ = {};
        movingLine_ = false;
        draggingPoint_ = false;
    }
    workLine_.data.BaseWidth = settings_.DisplayOption.BaseLineWidth;
    workLine_.data.HeadPct = kWorkLineTaperPct;
    workLine_.data.TailPct = kWorkLineTaperPct;
    FinishGesture();
    update.Repaint = true;
    return update;
}

EditorUpdate Editor::Wheel(float delta)
{
    EditorUpdate update;
    if (!doc_.ProjectReady || !std::isfinite(delta))
        return update;
    float width = workLine_.data.BaseWidth + delta / kWheelDeltaPerWidth;
    width = std::max(width, kMinWorkLineWidth);
    width = std::min(width, kMaxWorkLineWidth);
    workLine_.data.BaseWidth = width;
    update.Repaint = true;
    return update;
}

EditorUpdate Editor::KeyDown(EditorKey key, QChar character)
{
    EditorUpdate update;
    FinishGesture();
    // The magnifier's point marker is no line: its changes are not recorded.
    const bool record = settings_.ToolMode != Tool::Magnifier;
    switch (key) {
    case EditorKey::Escape: {
        WorkingLines before = CaptureLines();
        ClearWorkingLines();
        if (record)
            RecordLines(kStepClearWorkLine, std::move(before));
        break;
    }
    case EditorKey::Delete: {
        WorkingLines before = CaptureLines();
        workLine_.DeleteCtrlPoint(workLine_.SelectedCPID);
        if (record)
            RecordLines(kStepDeletePoint, std::move(before));
        break;
    }
    case EditorKey::Character: {
        const QChar upper = character.toUpper();
        if (upper == QLatin1Char('A')) {
            settings_.ArraySwitch = !settings_.ArraySwitch;
            workLine_.IsArrayed = settings_.ArraySwitch;
        } else if (upper == QLatin1Char('S')) {
            settings_.NewPointType = settings_.NewPointType == kSmoothPointType ? kSharpPointType : kSmoothPointType;
        }
        break;
    }
    case EditorKey::None:
        break;
    }
    update.Repaint = true;
    return update;
}

void Editor::DrawWorkingLines(QPainter& canvas) const
{
    const LineDrawContext context{doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx, doc_.DrawingPPI()};
    auto draw = [&](const Tooline& line) {
        if (IsDegenerateEllipse(line))
            return; // nothing to show, and the flattening would have no size to work with
        line.Draw(canvas, pixelOffset_, true, false, false, context);
    };
    draw(workLine_);
    if (previewVisible_)
        draw(previewLine_);
}

} // namespace tess
