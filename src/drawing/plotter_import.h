#pragma once
// Plotter (HPGL) import: the pen-up / pen-down runs of a plotter file become the lines of a
// painting, scaled uniformly to fit the project and centred in it.
//
// Two forms are read. The simple form has one command per text line:
//   "PU" x " " y ";"   pen up and move to (x, y): starts a new line there
//   "PD" x " " y ";"   pen down and draw to (x, y): appends the point to the current line
// The command is the first two characters, in any case; x runs from the third character up to the
// first space, y from after that space up to the last character of the text line (the terminator).
// Both are decimal integers in plotter units. Every other text line is ignored, and the y axis
// points down, as in the picture.
//
// A file with any text line outside that form (commas, several commands on a line, PA and PR
// moves, a pen command without coordinates, ...) is read as HP-GL as plotting programs write it
// (hpgl_reader.h): the y axis points up, as on the plotter's paper, only pen-down runs become
// lines, and non-drawing commands are skipped and counted.

#include <QMap>
#include <QString>
#include <QStringList>

namespace tess {

class TooPainting;

// Limits on a plotter file, so that an absurd file is refused before it fills memory: its size,
// its text lines (kept only for a file in the simple form), its pen moves and the lines they make.
// A file is read as a stream; memory grows with the drawing, not with the file.
inline constexpr qint64 kMaxPltFileBytes = qint64(64) * 1024 * 1024;
inline constexpr int kMaxPltTextLines = 1000000;
inline constexpr int kMaxPltPoints = 1000000;
inline constexpr int kMaxPltLines = 100000;

// What an import read besides the drawing.
struct PltImportResult {
    bool Hpgl = false;               // read as HP-GL (y up) rather than the simple form
    qint64 PenMoves = 0;             // pen moves taken
    QMap<QString, qint64> Skipped;   // non-drawing commands skipped, by mnemonic
};

// "3 other commands skipped (IN 1, SP 2)"; empty when none was skipped.
QString PltSkippedSummary(const PltImportResult& result);

// True when every text line is in the simple form: a pen command "PUx y;" or "PDx y;" as above,
// or a line (of any other text) that holds no drawing or moving command at all.
bool IsSimplePltText(const QStringList& lines);

// A number box of the "PLT Loader" dialog.
struct PltNumberSetting {
    double Min;
    double Max;
    double Default;
    double Step;
};
inline constexpr PltNumberSetting kPltWidthSetting{0.1, 5.0, 1.5, 0.5};  // "Line Size (mm)"
inline constexpr PltNumberSetting kPltHeadSetting{0.01, 0.5, 0.1, 0.1};  // "Head (Percent)"
inline constexpr PltNumberSetting kPltTailSetting{0.01, 0.5, 0.15, 0.1}; // "Tail "

// The text lines of a file's bytes, split at CR LF, LF or CR, read as Latin-1 after an optional
// UTF-8 byte-order mark. More than kMaxPltTextLines lines: tess::Error naming `source`.
QStringList PltTextLines(const QByteArray& bytes, const QString& source);

// Rebuilds the painting from plotter text lines. The painting is cleared, its dftWD, dftheadpct
// and dftTailPct become width, head and tail, and each pen-up starts a new line (runs longer than
// 100 control points continue in a new line from the last point). Without `spline` the lines are
// polylines (LTpolyline) of sharp control points, straight between the plotter's points; with it
// spline lines (LTbSPLine) of smooth points. Every line gets BaseWidth width, HeadPct head,
// TailPct tail. Text outside the simple
// form is read as HP-GL (the lines joined by newlines).
//
// Fit: the points are scaled uniformly so that their bounding box fits WidthPx x HeightPx, and
// centred. A box without width (or height) is fitted by its other side alone, and a single point
// is placed unscaled in the middle.
//
// Text without any pen command leaves the painting with one empty line. A malformed pen command
// (in the simple form: coordinates that are not whole 32-bit numbers), more than kMaxPltPoints pen
// moves or kMaxPltLines lines, or a project size that is not positive throws tess::Error naming
// `source` (and the text line, counted from 1); the painting is then left exactly as it was.
PltImportResult ImportPlt(TooPainting& Painting, const QStringList& list, float width, float head,
                          float tail, bool spline, int WidthPx, int HeightPx,
                          const QString& source = QStringLiteral("plotter text"));

// The logic of the "PLT Loader" dialog without its window: the values of its number boxes and
// check box, and the import of a chosen file.
class PlotterFileLoader {
public:
    float DefaultWidth = float(kPltWidthSetting.Default); // millimetres
    float DefaultHead = float(kPltHeadSetting.Default);   // fraction of the line length
    float DefaultTail = float(kPltTailSetting.Default);   // fraction of the line length
    bool SplineMode = false;
    QStringList PltLines; // the text lines of the last file read, when it was in the simple form
    PltImportResult LastImport; // what the last successful import read

    // Empties PltLines, reads the file (streamed) and imports it into Painting, fitted to
    // WidthPx x HeightPx. A missing, unreadable or oversized file, a file without any pen command
    // (an empty file, say) or, in HP-GL, without any stroke, and every failure of ImportPlt throw
    // tess::Error naming the file; the painting is then left exactly as it was.
    void Import(const QString& file, TooPainting& Painting, int WidthPx, int HeightPx);
};

} // namespace tess
