#pragma once
// Lines for tessarine-cli draw: one line given as arguments (TYPE "x,y x,y ..." [--sharp I,J,...]
// [--seed N] [--no-snap]), or a text file with one such line per text line, and handing a line
// over to the crack network as the editor's right click does.

#include "base/geometry.h"
#include "drawing/line.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tess {
class Document;
}

namespace tess::cli {

struct DrawLine {
    QString typeName;
    TLineType type = TLineType::LTbSPLine;
    bool polyline = false; // converted one path per segment
    QList<TPointF> points;
    QList<int> sharp;
    std::optional<quint64> seed;
    bool snap = true;
    int row = 0; // line number in a drawing file (1 for the first), 0 for arguments
};

// TYPE, the points and the options of one line (the arguments after DIR). Throws Error on any
// fault: unknown type or option, bad numbers, a point count the type does not take.
DrawLine ParseDrawLine(const QStringList& args, const QString& usage);

// The same from a parsed command line whose positional arguments first and first + 1 are TYPE and
// the points (options sharp, seed, no-snap).
struct CommandLine;
DrawLine DrawLineFrom(const CommandLine& cl, int first);

// Splits one text line into arguments: whitespace separates, double quotes group ("" inside
// quotes gives no character), and an unquoted # ends the line. Throws Error for an unterminated
// quote.
QStringList SplitDrawLineText(const QString& text);

// Every line of a drawing file, blank and comment lines skipped. Throws Error naming the file and
// the line number on the first fault.
QList<DrawLine> ReadDrawFile(const QString& fileName);

// Adds the line to the document's crack network (snapping, tearer walk, crossings). A tearer
// without a seed draws a new walk from the global random source.
void AddDrawLine(Document& doc, const DrawLine& line);

} // namespace tess::cli
