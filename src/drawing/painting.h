#pragma once
// A painting is an owned list of lines (the lines of an imported plotter file) with the defaults
// used by plotter import; an element is a reusable group of lines that is written to and read from
// an element file.
//
// Element file (little-endian): N as a signed 64-bit integer, then N ToolineData records of 2444
// bytes each, byte for byte as the record is laid out. The file length is 8 + 2444 * N.

#include "base/geometry.h"
#include "drawing/line.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

class QImage;
class QPainter;

namespace tess {

// The frame a painting is drawn in: the project's size in pixels. Zero until a caller sets it.
struct PaintingFrame {
    std::int32_t WidthPx = 0;
    std::int32_t HeightPx = 0;
};

struct LineDrawContext;

inline constexpr int kElementRecordSize = int(sizeof(ToolineData));
inline constexpr int kElementHeaderSize = 8;
// Element files larger than this are refused before they are read.
inline constexpr qint64 kMaxElementFileBytes = qint64(256) * 1024 * 1024;

class TooElement {
public:
    // Reads an element file and appends its lines (type LTbSPLine, not arrayed, no tiles, IDs
    // continuing the list); the lines already held stay. The whole file is checked first: a
    // negative line count, a file too short for its count or a control-point count outside
    // 0..kMaxCtrlPoints throws tess::Error naming the file and nothing is appended.
    void LoadFromFile(const QString& f);
    void Clear() { Lines.clear(); }
    // Clear, then a copy (assign) of every line of src, IDs as they are.
    void Assign(const TooElement& src);
    // Appends a copy of L with ID = its index, not arrayed.
    void AddLine(const Tooline& L);

    std::vector<Tooline> Lines;
    TPointF Center;
    float Direction = 0.0f;
};

class TooPainting {
public:
    // Removes every line.
    void clear() { lines.clear(); }
    void clearSelection();
    // Appends a copy (assign) of L whose ID becomes its index.
    void AddLine(const Tooline& L);
    // Stores L: a new line is appended and L learns its index; a stored one overwrites lines[L.ID]
    // (an ID outside the list is ignored).
    void SaveLine(Tooline& L);
    // Lowest index of an unselected line with a control point closer than distance to p1, or -1.
    int FindLine(TPointF p1, float distance) const;
    // (line, control point) of FindLine and that line's findCtrlPoint; (-1,-1) when none.
    QPoint FindCtrlPoint(TPointF p1, float distance) const;

    // Clears the canvas with BgColor, draws every line without markers, widths or ticks, then
    // frames (0,0)-(Prj.WidthPx - 1, Prj.HeightPx - 1) in opaque red, thickness 3.
    void Draw(QPainter& CVS, const LineDrawContext& context) const;
    // Draw onto a bitmap (after a plotter import).
    void PaintToBitmap(QImage& bitmap, const LineDrawContext& context) const;

    // Clears the element, then adds every line, each circular-array line followed by its rotated
    // copies about the centre of Prj.
    void ConvertToElement(TooElement& Element) const;
    // Writes the element file of the lines (atomically, replacing any file); with no lines nothing
    // is written.
    void SaveAsElement(const QString& f) const;

    PaintingFrame Prj;        // the drawing's own frame (Draw's red rectangle, the centre of arrays)
    AlphaColor BgColor = 0;  // background of Draw
    float dftspeed = 0.0f;
    float dftWD = 0.0f;       // default base width (mm) of imported plotter lines
    float dftheadpct = 0.0f;  // default head fraction of imported plotter lines
    float dftTailPct = 0.0f;  // default tail fraction of imported plotter lines
    std::vector<Tooline> lines; // line i has ID i
    float PaintedLength = 0.0f; // millimetres drawn, reset by G-code output
};

// The element-file image of a list of lines (only their ToolineData).
QByteArray ElementFileBytes(const std::vector<Tooline>& lines);

} // namespace tess
