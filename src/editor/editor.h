#pragma once
// The drawing tools of the editor canvas as a state machine without widgets.
//
// The canvas widget forwards its pointer, wheel and key events here as plain values (position in
// picture pixels, which buttons are down, whether Ctrl is held) and then does what the returned
// EditorUpdate asks: redraw the vector layer, repaint the paint surface, set the status texts,
// append lines to the message box, show or refresh the magnifier. The editor owns the working
// lines (WorkLine being built, PreviewLine the rubber band) and the drag state; the crack network,
// the painting's stored lines and the random source belong to the Document, the tool mode, the
// new-point type and the array switch to the Settings.
//
// Errors of the crack network (a full path table when a line is handed over) propagate as
// tess::Error; the editor's own state is then exactly as it was before the event.
//
// Undo: every change of the design the editor makes is recorded in the document's history: a line
// handed over ("Add Spline": the network's change together with the working lines before and
// after), "Clear", and the point-by-point edits of the working line while it is drawn. A pointer
// gesture (press to release) is one step: "Add Point", "Move Point" (a control point dragged),
// "Move Line" (Ctrl+drag), "Edit Line" (a stored line taken up); so are "Delete Point" (Delete),
// "Clear Working Line" (Escape, a one-point line handed over, or a tool chosen while a line was
// being drawn; its undo brings that tool back too). Steps restore the working lines whole;
// the wheel width, the array switch and tiles along the line are not recorded.

#include "base/geometry.h"
#include "base/tool_mode.h"
#include "drawing/line.h"

#include <QChar>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace tess {

class DesignChange;
class Document;
struct Settings;

// What the history keeps of the editor: both working lines and the tool they belong to.
struct WorkingLines {
    Tooline Work;
    Tooline Preview;
    Tool ToolMode = Tool::Spline;
};

// Hit-test distances, picture pixels; every test is strict (a distance below the value).
inline constexpr float kCtrlPointHitDistance = 20.0f; // control points of WorkLine and stored lines
inline constexpr double kPathPickTolerance = 10.0;    // line picker
inline constexpr double kMagnifierListRadius = 40.0;  // path ends listed by a magnifier click

// Working-line width limits of the wheel, and the wheel delta that adds one to the width: 20 per
// unit, so one notch (120, as both Qt and the platform report it) adds 6.
inline constexpr float kMinWorkLineWidth = 0.5f;
inline constexpr float kMaxWorkLineWidth = 50.0f;
inline constexpr float kWheelDeltaPerWidth = 20.0f;

// Head and tail taper fractions the working line gets at every pointer release.
inline constexpr float kWorkLineTaperPct = 0.1f;

// An ellipse with a half-axis below this many pixels has no inside: it is neither drawn nor turned
// into a crack path.
inline constexpr float kMinEllipseHalfAxis = 1.0f;

// Buttons held during a pointer event; only left and right are consulted.
struct PointerButtons {
    bool Left = false;
    bool Right = false;
};

// Modifier keys held during a pointer event; only Ctrl is consulted.
struct KeyModifiers {
    bool Ctrl = false;
};

// A key press of the main window: Escape, Delete, or a typed character (Character with the
// character in KeyDown's second argument). Other keys are None and do nothing but repaint.
enum class EditorKey { None, Escape, Delete, Character };

// What the caller has to refresh after an event. Unset optionals leave their label as it is.
struct EditorUpdate {
    // Redraw the crack network into the vector layer: after presses and tool commands, never on
    // moves, so pointer moves stay cheap with thousands of paths.
    bool RedrawVectorLayer = false;
    // Repaint the paint surface (the working lines, the guide, the selected regions).
    bool Repaint = false;
    std::optional<QString> CursorLabel; // "Cursor Pos: X%D Y%D"
    std::optional<QString> CountLabel;  // "Line Count:%d, Region Count:%D, Cell Count:%D"
    std::optional<QString> RegionLabel; // "Region:" followed by the picked index (-1: none)
    QStringList Messages;               // lines to append to the main window's text box
    bool ShowMagnifier = false;         // the magnifier tool was chosen: show its window
    // A magnifier click: redraw the magnifier's view so that this picture point lies in its middle
    // (the caller reads the magnifier's zoom).
    std::optional<TPointF> MagnifyAt;
};

// Status texts of the canvas.
QString CursorLabelText(TPointF pos); // coordinates truncated toward zero
QString CountLabelText(int pathCount, int regionCount, int cellCount);
QString RegionLabelText(int regionIndex);

// True when `line` is an ellipse with at least two control points and a half-axis below
// kMinEllipseHalfAxis (for example the pointer still on the first point).
bool IsDegenerateEllipse(const Tooline& line);

class Editor {
public:
    // The editor keeps references to both; they must outlive it. The working lines start empty
    // with the line type of the current tool mode.
    Editor(Document& document, Settings& settings);
    // Empties the document's history: its steps may act on this editor.
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Chooses a tool (the tool buttons). Gives WorkLine and PreviewLine the tool's line type and
    // does the tool's side action: the line picker clears the region selection and both working
    // lines; the region picker clears the path selection and keeps the lines; the drawing tools
    // clear both lines; the magnifier asks for its window and clears both lines. Throws Error for
    // a value that is no tool (nothing changes).
    EditorUpdate SetToolMode(Tool mode);
    Tool ToolMode() const;

    // Pointer events of the paint surface; pos in picture pixels. All three are ignored (an empty
    // update) while the document's project is not ready.
    EditorUpdate PointerDown(TPointF pos, PointerButtons buttons, KeyModifiers modifiers);
    EditorUpdate PointerMove(TPointF pos, PointerButtons buttons, KeyModifiers modifiers);
    EditorUpdate PointerUp(TPointF pos, PointerButtons buttons, KeyModifiers modifiers);
    // Wheel over the canvas: the working line's drawn width grows by delta / 20, kept within
    // 0.5..50 (delta in eighths of a degree, 120 per notch). Ignored while no project is ready.
    EditorUpdate Wheel(float delta);
    // Escape clears both working lines; Delete removes WorkLine's selected control point (the
    // first); "A" toggles the array switch and WorkLine's IsArrayed; "S" toggles the type of new
    // points between smooth (0) and sharp (10). Characters are compared in upper case. Keys act in
    // every tool mode and also before a project exists.
    EditorUpdate KeyDown(EditorKey key, QChar character = QChar());

    // Empties both working lines (keeping their line type), as replacing the project requires
    // (not recorded).
    void ClearWorkingLines();
    // "Clear": the crack network becomes the four border paths, both working lines are emptied and
    // the mosaic picture is cleared to transparent, recorded as one step.
    EditorUpdate ClearDrawing();
    // Records a pointer gesture still open (its release not yet seen) as it stands. Called before
    // anything else is recorded or undone, so that the steps stay in the order they happened.
    void FinishGesture();

    // The working lines and tool as the history keeps them, and their restoration (by the
    // history's steps): drags and moves under way end.
    WorkingLines CaptureLines() const;
    void RestoreLines(const WorkingLines& lines);
    // "Lay Tiles Along Line": fills the working line's tiles (drawn with the line); returns the
    // number of tiles.
    int LayTilesAlongWorkLine();

    // Draws the working lines as the paint surface shows them: WorkLine shifted by PixelOffset with
    // its control points, then PreviewLine the same way once the pointer has moved over the
    // canvas. No tapered widths, no heading ticks; an ellipse without an inside draws nothing.
    void DrawWorkingLines(QPainter& canvas) const;

    // The status count text for the current network (paths, regions, cells).
    QString CountLabel() const;
    // Where the cell count of the count label comes from (the cell plan); 0 until set.
    void SetCellCountSource(std::function<int()> source);

    const Tooline& WorkLine() const { return workLine_; }
    const Tooline& PreviewLine() const { return previewLine_; }
    bool PreviewVisible() const { return previewVisible_; }
    bool MovingLine() const { return movingLine_; }
    bool DraggingPoint() const { return draggingPoint_; }
    TPointF DragStart() const { return dragStart_; }
    // Offset at which both working lines are drawn while a Ctrl+drag is under way.
    TPointF PixelOffset() const { return pixelOffset_; }
    int NewPointType() const;
    bool ArraySwitch() const;
    // Line picker hover: (stored line, its control point) of the painting near the pointer, line
    // -1 when there is none.
    QPoint HighlightLP() const { return highlightLP_; }

private:
    bool IsDrawingMode() const;
    TPointF Snapped(TPointF pos) const;
    void HandOver(EditorUpdate& update);
    void HandOverRecorded(EditorUpdate& update);
    // Records the change of the working lines since `before` (with the design change, if any) as
    // one step; nothing when neither changed.
    void RecordLines(const QString& text, WorkingLines before, std::unique_ptr<DesignChange> design = {});
    bool StartDragOrPick(TPointF pos, KeyModifiers modifiers);
    void LeftDown(TPointF pos, KeyModifiers modifiers, EditorUpdate& update);
    void UpdatePreview(TPointF pos, PointerButtons buttons);

    Document& doc_;
    Settings& settings_;
    Tooline workLine_;
    Tooline previewLine_;
    bool previewVisible_ = false;
    bool movingLine_ = false;
    bool draggingPoint_ = false;
    TPointF dragStart_;
    TPointF pixelOffset_;
    QPoint highlightLP_{-1, -1};
    std::function<int()> cellCount_;
    // The pointer gesture under way (press to release): the lines at the press, the change of the
    // design a right click made, and the step's name.
    struct Gesture {
        WorkingLines Before;
        std::unique_ptr<DesignChange> Design;
        QString Text;
    };
    std::optional<Gesture> gesture_;
};

} // namespace tess
