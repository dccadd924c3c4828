#pragma once
// G-code of a drawing for a pen or engraving machine. Every line becomes a rapid move to its start
// followed by the 200 smoothed points of each of its pieces, in millimetres, with the tool height
// taken from the tapered stroke width:
//
//   "G00 z-3"                      lift: the first line, and the last line of every line's block
//   "G00 X%4.4f Y%4.4f Z%4.4f"     a move (X, Y in millimetres, Z the tool height)
//
// Numbers always carry a decimal point, whatever the regional settings: machines read them so.
//
// The standard dialect is what common controllers (GRBL, LinuxCNC, Marlin) run: "G21" millimetres
// and "G90" absolute coordinates first, travel with "G0" at a safe height, drawing or cutting with
// "G1" at a feed rate, Z up positive, "M2" at the end. The same points are written, simplified
// within a tolerance, each line's drawn points as one plunge-draw-lift block.

#include "base/geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tess {

class Tooline;
class TooPainting;
struct Tcp200;
struct LineDrawContext;

inline constexpr char kGcodeLift[] = "G00 z-3";
// Tool height of the rapid move to the start of a line.
inline constexpr double kGcodeTravelZ = -3.0;
// With heights shown, the tool height of a point is its stroke width plus this (millimetres).
inline constexpr float kGcodeWidthZ = 0.2f;
// Tool height of every point when heights are not shown.
inline constexpr float kGcodeFlatZ = 1.0f;

enum class GcodeDialect { Described, Standard };

// Settings of the standard dialect; the described dialect has none.
struct GcodeOptions {
    GcodeDialect Dialect = GcodeDialect::Described;
    double SafeZ = 5.0;       // travel height, mm
    double DrawZ = 0.0;       // drawing or cutting height, mm (below SafeZ)
    double Feed = 1000.0;     // drawing feed, mm/min
    double PlungeFeed = 300.0; // feed down to DrawZ, mm/min
    double Tolerance = 0.05;  // simplification, mm
};

// Throws tess::Error naming the setting when a value is not finite, a feed is not positive, the
// tolerance is negative or DrawZ is not below SafeZ.
void CheckGcodeOptions(const GcodeOptions& options);

// Millimetres per picture pixel at a drawing resolution in pixels per inch.
double GcodeScale(float drawingPPI);
// "G00 X%4.4f Y%4.4f Z%4.4f" with a decimal point.
QString GcodeMove(double x, double y, double z);

// The 200 smoothed points of control points startid..endid, as Tooline::GetSmoothPoints gives
// them, and also for a line of only two control points: the straight segment sampled as a
// two-point curve, with the same widths and headings. (The smoothing itself leaves the record
// untouched for such a line, which is drawn as a plain segment instead.)
void SmoothPiece(const Tooline& line, int startid, int endid, double CurrentL, double FullHL,
                 double FullTL, Tcp200& result);

// Writes the whole drawing into CodeS: a lift, then for each line a move to its control point 0
// and the line's block. PaintedLength of the painting becomes the length drawn, in millimetres.
// The lines are measured (updatelength) on the way.
void DrawGcode(TooPainting& painting, QStringList& CodeS, const LineDrawContext& context);
// One line's block: a move to control point 0 (not shifted), the 200 moves of every piece between
// sharp points, the blocks of its circular-array copies, and a closing lift. A line without
// control points writes nothing. The length drawn is added to PaintedLength.
void DrawGcode(Tooline& line, QStringList& codes, TPointF PixelOffset, bool ShowZ,
               const LineDrawContext& context, float& PaintedLength);
// 200 moves through the points shifted by PixelOffset; Z is the width plus kGcodeWidthZ when
// ShowZ, else kGcodeFlatZ. The unshifted length in millimetres is added to PaintedLength.
void WriteGcodePath(const Tcp200& points, QStringList& list, TPointF PixelOffset, bool ShowZ,
                    float drawingPPI, float& PaintedLength);

// The drawing's G-code as a text file: the lines of DrawGcode, each ended by "\n". Built without
// the string list, for drawings whose G-code runs to millions of lines.
QByteArray GcodeText(TooPainting& painting, const LineDrawContext& context);
// The same in either dialect.
QByteArray GcodeText(TooPainting& painting, const LineDrawContext& context, const GcodeOptions& options);

struct GcodeFileStats {
    qint64 Lines = 0;
    qint64 Bytes = 0;
};
// Writes the G-code as it is made into `file`, committed atomically: memory stays small however
// long the text. Throws tess::Error naming the file (no file is left behind).
GcodeFileStats WriteGcodeFile(TooPainting& painting, const LineDrawContext& context,
                              const GcodeOptions& options, const QString& file);

} // namespace tess
