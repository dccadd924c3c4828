#pragma once
// Plotter (HPGL) import: the pen-up / pen-down runs of a plotter file become the lines of a
// painting, scaled uniformly to fit the project and centred in it.
//
// The dialect has one command per text line:
//   "PU" x " " y ";"   pen up and move to (x, y): starts a new line there
//   "PD" x " " y ";"   pen down and draw to (x, y): appends the point to the current line
// The command is the first two characters, in any case; x runs from the third character up to the
// first space, y from after that space up to the last character of the text line (the terminator).
// Both are decimal integers in plotter units. Every other text line is ignored.

#include <QString>
#include <QStringList>

namespace tess {

class TooPainting;

// Limits on a plotter file, so that a huge or hostile file is refused before it fills memory: its
// size, its text lines, and its pen commands (each one a control point; with sharp points every
// segment becomes 200 G-code moves).
inline constexpr qint64 kMaxPltFileBytes = 16 * 1024 * 1024;
inline constexpr int kMaxPltTextLines = 1000000;
inline constexpr int kMaxPltPoints = 200000;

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
// 100 control points continue in a new line from the last point). Control points are sharp unless
// `spline`. Every line gets BaseWidth width, HeadPct head, TailPct tail.
//
// Fit: the points are scaled uniformly so that their bounding box fits WidthPx x HeightPx, and
// centred. A box without width (or height) is fitted by its other side alone, and a single point
// is placed unscaled in the middle.
//
// Text without any pen command leaves the painting with one empty line. A pen command whose
// coordinates are not whole 32-bit numbers, more than kMaxPltPoints pen commands or a project size
// that is not positive throws tess::Error naming `source` (and the text line, counted from 1); the
// painting is then left exactly as it was.
void ImportPlt(TooPainting& Painting, const QStringList& list, float width, float head, float tail,
               bool spline, int WidthPx, int HeightPx,
               const QString& source = QStringLiteral("plotter text"));

// The logic of the "PLT Loader" dialog without its window: the values of its number boxes and
// check box, and the import of a chosen file.
class TPltLoader {
public:
    float DefaultWidth = float(kPltWidthSetting.Default); // millimetres
    float DefaultHead = float(kPltHeadSetting.Default);   // fraction of the line length
    float DefaultTail = float(kPltTailSetting.Default);   // fraction of the line length
    bool SplineMode = false;
    QStringList PltLines; // the text lines of the last file read

    // Empties PltLines, loads the file into it and imports it into Painting, fitted to
    // WidthPx x HeightPx. A missing, unreadable or oversized file, a file without any pen command
    // (an empty file, say) and every failure of ImportPlt throw tess::Error naming the file; the
    // painting is then left exactly as it was.
    void Import(const QString& file, TooPainting& Painting, int WidthPx, int HeightPx);
};

} // namespace tess
