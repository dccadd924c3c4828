#include "editor/editor.h"

#include "base/error.h"
#include "base/settings.h"
#include "crack/crack_network.h"
#include "crack/line_paths.h"
#include "crack/regions.h"
#include "drawing/line_tiles.h"
#include "drawing/stroke.h"
#include "project/document.h"

#include <algorithm>
#include <climits>
#include <cmath>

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

bool IsKnownToolMode(int mode)
{
    switch (mode) {
    case kToolLinePicker:
    case kToolRegionPicker:
    case kToolSpline:
    case kToolPolyline:
    case kToolTearer:
    case kToolEllipse:
    case kToolClosedSP:
    case kToolPolygon:
    case kToolMagnifier:
        return true;
    default:
        return false;
    }
}

// The line type a tool gives to the working lines; the two pickers keep the type they find.
std::optional<TLineType> LineTypeOfTool(int mode)
{
    switch (mode) {
    case kToolSpline: return TLineType::LTbSPLine;
    case kToolPolyline: return TLineType::LTpolyline;
    case kToolTearer: return TLineType::LTtearer;
    case kToolEllipse: return TLineType::LTEllipse;
    case kToolClosedSP: return TLineType::LTSpRegion;
    case kToolPolygon: return TLineType::LTPolygon;
    case kToolMagnifier: return TLineType::LTpoint;
    default: return std::nullopt;
    }
}

TPointF Minus(TPointF a, TPointF b) { return {a.x - b.x, a.y - b.y}; }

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

int Editor::ToolMode() const { return settings_.ToolMode; }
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

bool Editor::IsDrawingMode() const
{
    switch (settings_.ToolMode) {
    case kToolSpline:
    case kToolPolyline:
    case kToolTearer:
    case kToolEllipse:
    case kToolClosedSP:
    case kToolPolygon:
        return true;
    default:
        return false;
    }
}

TPointF Editor::Snapped(TPointF pos) const { return SnapToPathEnd(doc_.Network, pos).value_or(pos); }

EditorUpdate Editor::SetToolMode(int mode)
{
    if (!IsKnownToolMode(mode))
        throw Error(QStringLiteral("tool mode %1 does not exist").arg(mode));
    EditorUpdate update;
    settings_.ToolMode = mode;
    if (const auto type = LineTypeOfTool(mode)) {
        workLine_.LineType = *type;
        previewLine_.LineType = *type;
    }
    switch (mode) {
    case kToolLinePicker:
        ClearRegionSelection(doc_.Network);
        ClearWorkingLines();
        break;
    case kToolRegionPicker:
        ClearPathSelection(doc_.Network);
        break;
    case kToolMagnifier:
        update.ShowMagnifier = true;
        ClearWorkingLines();
        break;
    default:
        ClearWorkingLines();
        break;
    }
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
    case kToolSpline:
    case kToolClosedSP:
    case kToolPolyline:
    case kToolPolygon: {
        const int n = workLine_.data.cpcount;
        if (n >= 2) {
            if (settings_.ToolMode == kToolPolyline || settings_.ToolMode == kToolPolygon)
                AddPolylineAsPaths(net, workLine_);
            else
                AddLineAsPaths(net, workLine_);
        }
        if (n >= 1)
            workLine_.clear();
        break;
    }
    case kToolTearer:
    case kToolEllipse: {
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

// Steps shared by the drawing tools before a click adds a point: Ctrl starts a move of the working
// lines, a stored line of the painting near the pointer is taken up for editing, a control point of
// WorkLine near the pointer starts a drag. True when one of them applied.
bool Editor::StartDragOrPick(TPointF pos, KeyModifiers modifiers)
{
    if (modifiers.Ctrl) {
        movingLine_ = true;
        pixelOffset_ = {};
        dragStart_ = pos;
        return true;
    }
    TooPainting& painting = doc_.Painting;
    const int found = painting.FindLine(pos, kCtrlPointHitDistance);
    if (found >= 0) {
        painting.clearSelection();
        workLine_.assign(painting.lines[std::size_t(found)]);
        painting.lines[std::size_t(found)].Selected = true;
        return true;
    }
    const int cp = workLine_.findCtrlPoint(pos, kCtrlPointHitDistance);
    if (cp >= 0) {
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
    case kToolLinePicker:
        PickPathsAt(doc_.Network, pos, kPathPickTolerance);
        break;
    case kToolRegionPicker: {
        const int i = RegionAt(doc_.Network, pos);
        SelectRegion(doc_.Network, i);
        update.RegionLabel = RegionLabelText(i);
        break;
    }
    case kToolSpline:
    case kToolPolyline:
    case kToolClosedSP:
    case kToolPolygon:
        if (!StartDragOrPick(pos, modifiers))
            workLine_.AddCtrlPoint(Snapped(pos), newType);
        break;
    case kToolTearer:
        if (StartDragOrPick(pos, modifiers))
            break;
        // The start of the walk is the last free click.
        if (workLine_.data.cpcount >= 1)
            workLine_.data.CP[0].P = Snapped(pos);
        else
            workLine_.AddCtrlPoint(Snapped(pos), newType);
        break;
    case kToolEllipse:
        if (StartDragOrPick(pos, modifiers))
            break;
        // WorkLine keeps the first click and the latest one.
        if (workLine_.data.cpcount >= 2)
            workLine_.data.cpcount = 1;
        workLine_.AddCtrlPoint(Snapped(pos), newType);
        previewLine_.assign(workLine_);
        break;
    case kToolMagnifier:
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
    // The hand-over is the only step that can fail; it runs before anything else changes.
    if (buttons.Right)
        HandOver(update);
    movingLine_ = false;
    draggingPoint_ = false;
    if (buttons.Left)
        LeftDown(pos, modifiers, update);
    update.RedrawVectorLayer = true;
    update.Repaint = true;
    return update;
}

void Editor::UpdatePreview(TPointF pos, PointerButtons buttons)
{
    const int mode = settings_.ToolMode;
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
    case kToolLinePicker:
        highlightLP_ = doc_.Painting.FindCtrlPoint(pos, kCtrlPointHitDistance);
        break;
    case kToolSpline:
    case kToolPolyline:
    case kToolClosedSP:
    case kToolPolygon:
        previewLine_.assign(workLine_);
        previewLine_.AddCtrlPoint(Snapped(pos), kSmoothPointType);
        break;
    case kToolTearer:
        previewLine_.assign(workLine_);
        // Every move draws a fresh walk; the one shown is the one a right click hands over.
        if (previewLine_.data.cpcount >= 1)
            GenerateTearer(previewLine_, previewLine_.data.CP[0].P, Snapped(pos), settings_.TearerParams, doc_.Rng);
        break;
    case kToolEllipse:
        previewLine_.assign(workLine_);
        if (previewLine_.data.cpcount >= 2)
            previewLine_.data.cpcount = 2;
        previewLine_.AddCtrlPoint(Snapped(pos), kSmoothPointType);
        break;
    case kToolMagnifier:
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
    switch (key) {
    case EditorKey::Escape:
        ClearWorkingLines();
        break;
    case EditorKey::Delete:
        workLine_.DeleteCtrlPoint(workLine_.SelectedCPID);
        break;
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
