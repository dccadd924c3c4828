/*
 * Turns command-line arguments or lines of a text file into checked DrawLine records and adds each
 * one to a document's crack network. ParseDrawLine parses one argument list and hands it to
 * DrawLineFrom, which looks the type name up in kLineKinds, reads the points and sharp indices,
 * and checks the point count the type takes. ReadDrawFile splits each row with SplitDrawLineText,
 * runs the same parser on it and prefixes any error with the file name and row. AddDrawLine then
 * checks the points against the project frame, snaps them to path ends unless told not to, and
 * sends the line to the tearer walk, the per-segment polyline conversion or the plain conversion.
 */
#include "cli/draw_lines.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "base/settings.h"
#include "cli/args.h"
#include "crack/crack_network.h"
#include "crack/line_paths.h"
#include "project/document.h"

#include <QRandomGenerator>

namespace tess::cli {

namespace {

// One entry of the kind table: the name accepted as TYPE, the line type it maps to, and whether
// AddDrawLine converts it with AddPolylineAsPaths.
struct LineKind {
    const char* name;
    TLineType type;
    bool polyline; // converted one path per segment
};

// Names are matched exactly, case included; the error text in DrawLineFrom lists these same six
// names, so the two must change together.
const LineKind kLineKinds[] = {
    {"spline", TLineType::LTbSPLine, false},     {"polyline", TLineType::LTpolyline, true},
    {"tearer", TLineType::LTtearer, false},      {"ellipse", TLineType::LTEllipse, false},
    {"closed-spline", TLineType::LTSpRegion, false}, {"polygon", TLineType::LTPolygon, true},
};

} // namespace

DrawLine ParseDrawLine(const QStringList& args, const QString& usage)
{
    // sharp and seed take values and no-snap is a flag; exactly two positional arguments, TYPE and
    // the quoted points, are required.
    const CommandLine cl = ParseCommandLine(args, {QStringLiteral("sharp"), QStringLiteral("seed")},
                                            {QStringLiteral("no-snap")}, 2, 2, usage);
    return DrawLineFrom(cl, 0);
}

DrawLine DrawLineFrom(const CommandLine& cl, int first)
{
    DrawLine line;
    line.typeName = cl.positional[first];
    const LineKind* kind = nullptr;
    for (const LineKind& k : kLineKinds)
        if (line.typeName == QLatin1String(k.name))
            kind = &k;
    if (!kind)
        throw Error(QStringLiteral("unknown line type \"%1\" (spline, polyline, tearer, ellipse, closed-spline, polygon)")
                        .arg(line.typeName));
    line.type = kind->type;
    line.polyline = kind->polyline;
    line.points = ParsePoints(cl.positional[first + 1], QStringLiteral("points"));
    line.sharp = cl.has(QStringLiteral("sharp")) ? ParseIntList(cl.value(QStringLiteral("sharp")), QStringLiteral("--sharp"))
                                                 : QList<int>{};
    for (int i : line.sharp)
        if (i < 0 || i >= line.points.size())
            throw Error(QStringLiteral("--sharp: point %1 does not exist (the line has %2 points)").arg(i).arg(line.points.size()));
    // The overall cap is checked before the per-type range, so an overlong list always gets this
    // message rather than the type's own.
    if (line.points.size() > kMaxCtrlPoints)
        throw Error(QStringLiteral("points: a line holds at most %1 control points, got %2")
                        .arg(kMaxCtrlPoints)
                        .arg(line.points.size()));
    // When lo equals hi the "exactly" wording is used: a tearer with 3 points gives "a tearer
    // takes exactly 2 points, got 3", an ellipse with 4 gives "takes 2 to 3 points".
    const auto need = [&](qsizetype lo, qsizetype hi) {
        if (line.points.size() < lo || line.points.size() > hi)
            throw Error(hi == lo ? QStringLiteral("a %1 takes exactly %2 points, got %3").arg(line.typeName).arg(lo).arg(line.points.size())
                                 : QStringLiteral("a %1 takes %2 to %3 points, got %4").arg(line.typeName).arg(lo).arg(hi).arg(line.points.size()));
    };
    switch (line.type) {
    case TLineType::LTtearer: need(2, 2); break;
    case TLineType::LTEllipse: need(2, 3); break;
    // Spline, polyline, closed-spline and polygon all take from 2 points up to the cap.
    default: need(2, kMaxCtrlPoints); break;
    }
    if (cl.has(QStringLiteral("seed")))
        line.seed = quint64(ParseInt(cl.value(QStringLiteral("seed")), QStringLiteral("--seed")));
    // Snapping is on unless the no-snap flag is present.
    line.snap = !cl.flags.contains(QStringLiteral("no-snap"));
    return line;
}

QStringList SplitDrawLineText(const QString& text)
{
    QStringList out;
    QString current;
    bool inToken = false, quoted = false;
    for (const QChar c : text) {
        // Inside quotes every character, # and whitespace included, is kept; the closing quote
        // only ends quoting, so a"b c"d gives the single argument "ab cd".
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
            continue;
        }
        // An unquoted # drops the rest of the row, so a comment-only row yields no arguments.
        if (c == QLatin1Char('#'))
            break;
        if (c == QLatin1Char('"')) {
            // Marking the token started on the opening quote makes "" alone yield one empty
            // argument rather than nothing.
            quoted = true;
            inToken = true;
        } else if (c.isSpace()) {
            // Whitespace closes a token only if one was started, so runs of spaces produce no
            // empty arguments.
            if (inToken)
                out.append(current);
            current.clear();
            inToken = false;
        } else {
            current += c;
            inToken = true;
        }
    }
    if (quoted)
        throw Error(QStringLiteral("a quote is not closed"));
    // The last token has no whitespace after it and is added here.
    if (inToken)
        out.append(current);
    return out;
}

QList<DrawLine> ReadDrawFile(const QString& fileName)
{
    const QByteArray bytes = ReadWholeFile(fileName);
    const QString text = QString::fromUtf8(bytes);
    // Rows are split on \n only; the trailing \r of CRLF files is chopped per row below.
    const QStringList rows = text.split(QLatin1Char('\n'));
    const QString usage = QStringLiteral("TYPE \"x,y x,y ...\" [--sharp I,J,...] [--seed N] [--no-snap]");
    QList<DrawLine> lines;
    for (qsizetype n = 0; n < rows.size(); ++n) {
        try {
            QString row = rows[n];
            if (row.endsWith(QLatin1Char('\r')))
                row.chop(1);
            const QStringList args = SplitDrawLineText(row);
            // Blank and comment rows are skipped, but n still counts them, so reported row numbers
            // match the file.
            if (args.isEmpty())
                continue;
            lines.append(ParseDrawLine(args, usage));
            lines.back().row = int(n + 1);
        } catch (const Error& e) {
            throw Error(QStringLiteral("%1:%2: %3").arg(fileName).arg(n + 1).arg(e.message()));
        }
    }
    return lines;
}

void AddDrawLine(Document& doc, const DrawLine& spec)
{
    // A point far outside the frame cuts every path it passes into slivers: one project size of
    // margin on every side is room enough for any line that ends outside the frame.
    const float W = float(doc.Prjcfg.WidthPx), H = float(doc.Prjcfg.HeightPx);
    // The negated test also rejects NaN coordinates, as every comparison with NaN is false.
    // Example: in a 1000 x 800 project x must lie within -1000..2000 and y within -800..1600.
    for (const TPointF& p : spec.points)
        if (!(p.x >= -W && p.x <= 2 * W && p.y >= -H && p.y <= 2 * H))
            throw Error(QStringLiteral("points: %1,%2 lies too far outside the %3 x %4 project (x within %5..%6, y within %7..%8)")
                            .arg(double(p.x))
                            .arg(double(p.y))
                            .arg(W)
                            .arg(H)
                            .arg(-W)
                            .arg(2 * W)
                            .arg(-H)
                            .arg(2 * H));
    // A snapped point takes the position of the path end SnapToPathEnd finds; with no end found,
    // or snapping off, the given point is kept.
    const auto placed = [&](TPointF p) {
        if (spec.snap)
            if (const auto end = SnapToPathEnd(doc.Network, p))
                return *end;
        return p;
    };
    Tooline line;
    line.LineType = spec.type;
    for (qsizetype i = 0; i < spec.points.size(); ++i)
        line.AddCtrlPoint(placed(spec.points[i]), spec.sharp.contains(int(i)) ? kSharpPointType : kSmoothPointType);

    if (spec.type == TLineType::LTtearer) {
        // Without a seed every run draws a new walk, as every pointer move does in the editor.
        doc.Rng.Seed(spec.seed ? *spec.seed : QRandomGenerator::global()->generate64());
        Settings settings;
        Tooline walk;
        walk.assign(line);
        // The walk runs between the first two control points after snapping, and the walk, not the
        // two-point line, is what goes into the network.
        GenerateTearer(walk, line.data.CP[0].P, line.data.CP[1].P, settings.TearerParams, doc.Rng);
        if (walk.data.cpcount < 2)
            throw Error(QStringLiteral("the tearer walk from the start point has fewer than 2 points"));
        AddLineAsPaths(doc.Network, walk);
    } else if (spec.polyline) {
        AddPolylineAsPaths(doc.Network, line);
    } else {
        AddLineAsPaths(doc.Network, line);
    }
}

} // namespace tess::cli
