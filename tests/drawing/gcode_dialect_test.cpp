/*
 * Checks the two G-code dialects against each other. The default described form must come out the
 * same from GcodeText with or without GcodeOptions, and from WriteGcodeFile. The standard dialect
 * is run through RunGcode, a small interpreter that records faults and the strokes drawn at the
 * drawing height. DescribedPoints pulls the drawn points out of the described form so that each
 * can be measured against those strokes. Bad settings must throw, and SimplifyPolyline is checked
 * on small cases.
 */
#include "drawing/gcode.h"

#include "base/error.h"
#include "drawing/painting.h"
#include "drawing/plotter_import.h"
#include "drawing/polyline_simplify.h"
#include "drawing/stroke.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tess {
namespace {

// A small reader of the G-code a controller runs: words of a letter and a number, modal motion,
// units, distance mode, feed and Z. It checks what a controller would trip over and collects the
// drawn polylines (G1 moves at the drawing height).
struct GcodeRun {
    // Set only by a G21 line with no other word; motion before both this and Absolute (set the
    // same way by G90) is a fault.
    bool Millimetres = false;
    bool Absolute = false;
    bool Ended = false;
    // NaN until the first Z move, so every comparison with SafeZ or DrawZ fails and any XY move
    // before a Z move is reported.
    double Z = std::nan("");
    // Modal: the last F word stays in force for later lines.
    double FeedRate = 0.0;
    // A G1 Z move opens a new polyline at the current position; each G1 XY move at DrawZ appends
    // to the last one.
    std::vector<std::vector<QPointF>> Drawn;
    // The feed in force at each G1 Z move, one entry per opened stroke.
    std::vector<double> PlungeFeeds;
    QStringList Faults;
};

// Keeps the modal state in `run` and checks lines in order: units and distance mode before motion,
// a Z move on its own, rapids at SafeZ, cuts at DrawZ with Feed, and M2 last. Comparisons are
// exact, so each written number must parse back to the option's value. Faults are collected rather
// than thrown, so one run lists them all.
GcodeRun RunGcode(const QByteArray& text, const GcodeOptions& o)
{
    GcodeRun run;
    QPointF at(std::nan(""), std::nan(""));
    // Counts every line, blank and comment-only ones too, so fault numbers match lines of the
    // text.
    int n = 0;
    for (const QByteArray& raw : text.split('\n')) {
        ++n;
        QByteArray line = raw.trimmed();
        // A comment runs from the first '(' to the end of the line.
        const qsizetype comment = line.indexOf('(');
        if (comment >= 0)
            line = line.left(comment).trimmed();
        if (line.isEmpty())
            continue;
        // Any line with words after M2 is a fault.
        if (run.Ended) {
            run.Faults << QStringLiteral("line %1 after M2").arg(n);
            continue;
        }
        QHash<char, double> words;
        // Words are split on single spaces into a letter and a number. A repeated letter, a word
        // shorter than two characters or an unparsable number is a fault, and the later value
        // still overwrites the earlier one.
        for (const QByteArray& w : line.split(' ')) {
            bool ok = false;
            const double v = w.mid(1).toDouble(&ok);
            if (w.size() < 2 || !ok || words.contains(w[0]))
                run.Faults << QStringLiteral("line %1: bad word %2").arg(n).arg(QString::fromLatin1(w));
            words[w[0]] = v;
        }
        // G21 and G90 count only when alone on their line; with any other word the line falls
        // through to the motion checks.
        if (words.contains('G') && (words['G'] == 21 || words['G'] == 90) && words.size() == 1) {
            (words['G'] == 21 ? run.Millimetres : run.Absolute) = true;
            continue;
        }
        // An M line sets Ended from whether it is M2, so any other M code leaves the program
        // unfinished.
        if (words.contains('M')) {
            run.Ended = words['M'] == 2;
            continue;
        }
        if (!run.Millimetres || !run.Absolute)
            run.Faults << QStringLiteral("line %1: motion before G21 and G90").arg(n);
        // G is not modal here: a motion line without G0 or G1 reads as -1 and is reported.
        const int g = int(words.value('G', -1));
        if (g != 0 && g != 1)
            run.Faults << QStringLiteral("line %1: motion without G0 or G1").arg(n);
        if (words.contains('F'))
            run.FeedRate = words['F'];
        // The Z branch ends the line, so X and Y given with Z are reported but not moved to.
        if (words.contains('Z')) {
            if (words.contains('X') || words.contains('Y'))
                run.Faults << QStringLiteral("line %1: Z moves with X or Y").arg(n);
            run.Z = words['Z'];
            // Each plunge starts a new stroke at the current XY whatever its Z; the drawing-height
            // check comes with the next cut.
            if (g == 1) {
                run.PlungeFeeds.push_back(run.FeedRate);
                run.Drawn.push_back({at});
            }
            if (g == 0 && run.Z != o.SafeZ)
                run.Faults << QStringLiteral("line %1: rapid to a Z other than the safe one").arg(n);
            continue;
        }
        // A missing X or Y keeps the previous coordinate.
        at = QPointF(words.value('X', at.x()), words.value('Y', at.y()));
        if (g == 0 && run.Z != o.SafeZ)
            run.Faults << QStringLiteral("line %1: travel below the safe Z").arg(n);
        if (g == 1) {
            // A cut needs both the drawing height and an opened stroke; otherwise it is reported
            // and not recorded.
            if (run.Z != o.DrawZ || run.Drawn.empty())
                run.Faults << QStringLiteral("line %1: drawing away from the drawing Z").arg(n);
            else
                run.Drawn.back().push_back(at);
            // Checked against Feed, while plunges are checked against PlungeFeed, so unless the
            // two are equal an F word must come between a plunge and its first cut.
            if (run.FeedRate != o.Feed)
                run.Faults << QStringLiteral("line %1: drawing at feed %2").arg(n).arg(run.FeedRate);
        }
    }
    // A program that runs off the end without M2 is a fault.
    if (!run.Ended)
        run.Faults << QStringLiteral("no M2 at the end");
    return run;
}

// The drawn points of the described dialect: every move not at the travel height.
std::vector<QPointF> DescribedPoints(const QByteArray& text)
{
    // Keeps lines of exactly four words that start with G00 and whose Z is not -3.0000. The
    // two-word lift "G00 z-3" drops out, and X and Y are read without their letters.
    std::vector<QPointF> points;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() == 4 && w[0] == "G00" && w[3] != "Z-3.0000")
            points.push_back(QPointF(w[1].mid(1).toDouble(), w[2].mid(1).toDouble()));
    }
    return points;
}

// Loads an HP-GL test file into a 2000 x 2000 project; `spline` sets the loader's SplineMode.
TooPainting Imported(const char* file, bool spline)
{
    PlotterFileLoader loader;
    loader.SplineMode = spline;
    TooPainting painting;
    loader.Import(QDir(QStringLiteral(TESS_TEST_DATA "/hpgl")).filePath(QLatin1String(file)), painting, 2000, 2000);
    return painting;
}

// Passing default options or writing to a file must not change the described form; the stats count
// one newline per line and every byte.
TEST(GcodeDialect, TheDescribedFormStaysTheDefault)
{
    TooPainting painting = Imported("house_plot.plt", true);
    const LineDrawContext context{2000, 2000, 50.8f};
    const QByteArray described = GcodeText(painting, context);
    EXPECT_EQ(GcodeText(painting, context, GcodeOptions{}), described);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.nc"));
    const GcodeFileStats stats = WriteGcodeFile(painting, context, GcodeOptions{}, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), described);
    EXPECT_EQ(stats.Lines, described.count('\n'));
    EXPECT_EQ(stats.Bytes, described.size());
}

// A controller runs the standard dialect: header, units, feeds and Z as set; the same drawing
// within the tolerance, in a tenth of the text or less.
TEST(GcodeDialect, StandardGcodeRunsAndFollowsTheDrawingWithinTheTolerance)
{
    const LineDrawContext context{2000, 2000, 50.8f};
    GcodeOptions custom;
    custom.Dialect = GcodeDialect::Standard;
    custom.SafeZ = 12.5;
    custom.DrawZ = -0.75;
    custom.Feed = 2400;
    custom.PlungeFeed = 150;
    custom.Tolerance = 0.2;
    GcodeOptions standard;
    standard.Dialect = GcodeDialect::Standard;
    // Two files, sharp and spline import, default and custom settings: eight runs, each named by
    // SCOPED_TRACE.
    for (const char* file : {"house_plot.plt", "shapes_pstoedit.plt"}) {
        for (bool spline : {false, true}) {
            for (const GcodeOptions& o : {standard, custom}) {
                TooPainting painting = Imported(file, spline);
                const QByteArray described = GcodeText(painting, context);
                const QByteArray text = GcodeText(painting, context, o);
                SCOPED_TRACE(std::string(file) + (spline ? " spline " : " sharp ") + std::to_string(o.Tolerance));
                // Straight pieces are 200 described moves each; a spline piece's 200 moves follow a
                // curve and many stay.
                if (spline)
                    EXPECT_LE(text.size() * 2, described.size());
                else
                    EXPECT_LE(text.size() * 10, described.size());
                EXPECT_TRUE(text.startsWith("(")) << "a comment first";

                const GcodeRun run = RunGcode(text, o);
                EXPECT_TRUE(run.Faults.isEmpty()) << run.Faults.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(run.Ended);
                ASSERT_FALSE(run.Drawn.empty());
                // Every plunge must use PlungeFeed, whether the default or 150.
                for (double f : run.PlungeFeeds)
                    EXPECT_EQ(f, o.PlungeFeed);

                // Every point the described form draws lies within the tolerance of the
                // standard form's strokes (and their vertices are points of the described form).
                const std::vector<QPointF> points = DescribedPoints(described);
                // Enough drawn points that the comparison covers the whole drawing.
                ASSERT_GE(points.size(), 600u);
                double worst = 0.0;
                // For each described point this finds the distance to the nearest segment of any
                // standard stroke, stopping early once the point lies exactly on one; worst is the
                // largest of these.
                for (const QPointF& q : points) {
                    double best = 1e300;
                    for (const auto& stroke : run.Drawn)
                        for (size_t i = 0; i + 1 < stroke.size() && best > 0.0; ++i)
                            best = std::min(best, DistanceToSegment(q, stroke[i], stroke[i + 1]));
                    worst = std::max(worst, best);
                }
                // Rounding each axis to three decimals moves a point by at most about 0.0007,
                // within the extra 0.001.
                EXPECT_LE(worst, o.Tolerance + 0.001); // three decimals in the text
            }
        }
    }
}

TEST(GcodeDialect, SettingsAreChecked)
{
    // Builds standard-dialect options with one setting changed by `change`, so each bad entry
    // differs from the defaults in one value.
    const auto with = [](auto change) {
        GcodeOptions o;
        o.Dialect = GcodeDialect::Standard;
        change(o);
        return o;
    };
    // Zero feed, negative plunge feed, negative tolerance, a drawing height of 5 (the safe height
    // the default header lifts to), NaN and infinity must each be refused with Error.
    const GcodeOptions bad[] = {
        with([](GcodeOptions& o) { o.Feed = 0; }),
        with([](GcodeOptions& o) { o.PlungeFeed = -5; }),
        with([](GcodeOptions& o) { o.Tolerance = -0.01; }),
        with([](GcodeOptions& o) { o.DrawZ = 5; }),
        with([](GcodeOptions& o) { o.SafeZ = std::nan(""); }),
        with([](GcodeOptions& o) { o.Feed = INFINITY; }),
    };
    TooPainting painting;
    for (const GcodeOptions& o : bad)
        EXPECT_THROW(GcodeText(painting, LineDrawContext{}, o), Error);
    // An empty drawing is a header and an end.
    GcodeOptions o;
    o.Dialect = GcodeDialect::Standard;
    // A header comment, millimetres, absolute, a lift to the safe height 5, then M2, with no
    // motion between.
    EXPECT_EQ(GcodeText(painting, LineDrawContext{}, o),
              QByteArray("(Tessarine drawing: millimetres, absolute, Z up)\nG21\nG90\nG0 Z5.000\nM2\n"));
}

TEST(SimplifyPolyline, KeepsWhatTheToleranceNeeds)
{
    // Collinear points go, leaving the ends.
    EXPECT_EQ(SimplifyPolyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.01), (std::vector<QPointF>{{0, 0}, {3, 0}}));
    // The middle point lies 0.5 off the chord. It is kept at tolerance 0.4 and dropped at 0.5, so
    // a deviation equal to the tolerance is dropped.
    EXPECT_EQ(SimplifyPolyline({{0, 0}, {1, 0.5}, {2, 0}}, 0.4), (std::vector<QPointF>{{0, 0}, {1, 0.5}, {2, 0}}));
    EXPECT_EQ(SimplifyPolyline({{0, 0}, {1, 0.5}, {2, 0}}, 0.5), (std::vector<QPointF>{{0, 0}, {2, 0}}));
    // Repeated points collapse to one.
    EXPECT_EQ(SimplifyPolyline({{1, 1}, {1, 1}, {1, 1}}, 0.1), (std::vector<QPointF>{{1, 1}}));
    // A closed square keeps its corners.
    const std::vector<QPointF> square{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // The edge midpoint (5,0) goes and the corners stay, even though the first and last points
    // coincide.
    EXPECT_EQ(SimplifyPolyline(square, 0.1), (std::vector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

} // namespace
} // namespace tess
