/*
 * Runs the gcode command: reads a plotter file into a painting fitted to a project size, writes
 * that painting as G-code and prints the line counts and painted length. RunGcode parses the
 * options, builds a project that is never saved, 2000 x 2000 at 50.8 ppi unless --size or --ppi
 * say otherwise, whose NewProject call checks the resolution; it then sets the loader's width,
 * head and tail from the loader's own number boxes, imports, and passes the painting and the
 * project's geometry to WriteGcodeFile. The described dialect is the default and refuses every
 * machine setting, which only --dialect standard accepts.
 */
#include "cli/gcode_command.h"

#include "base/error.h"
#include "cli/args.h"
#include "drawing/gcode.h"
#include "drawing/painting.h"
#include "drawing/plotter_import.h"
#include "drawing/stroke.h"
#include "project/prjcfg.h"

#include <QString>

namespace tess::cli {

namespace {

const QString kUsage = QStringLiteral(
    "tessarine-cli gcode FILE.plt --out FILE.nc [--size WxH] [--ppi R] [--width W] [--head H] "
    "[--tail T] [--spline] [--dialect described|standard] [--safe-z MM] [--draw-z MM] [--feed MM/MIN] "
    "[--plunge-feed MM/MIN] [--tolerance MM]");

// The standard dialect's settings from the command line; each needs --dialect standard.
GcodeOptions DialectOptions(const CommandLine& line)
{
    GcodeOptions o;
    // Without --dialect the described dialect is used; any word other than described or standard
    // is refused.
    const QString dialect = line.value(QStringLiteral("dialect"), QStringLiteral("described"));
    if (dialect == QLatin1String("standard"))
        o.Dialect = GcodeDialect::Standard;
    else if (dialect != QLatin1String("described"))
        throw Error(QStringLiteral("--dialect: expected described or standard, got \"%1\"").arg(dialect));
    // Each option name is paired with the GcodeOptions field it overwrites; options not given
    // leave their field at its default.
    const struct {
        const char* name;
        double* value;
    } numbers[] = {{"safe-z", &o.SafeZ}, {"draw-z", &o.DrawZ}, {"feed", &o.Feed},
                   {"plunge-feed", &o.PlungeFeed}, {"tolerance", &o.Tolerance}};
    for (const auto& n : numbers) {
        const QString name = QLatin1String(n.name);
        if (!line.values.contains(name))
            continue;
        // Any of these options under the described dialect is refused, even when its value would
        // be valid.
        if (o.Dialect != GcodeDialect::Standard)
            throw Error(QStringLiteral("--%1 applies to --dialect standard only").arg(name));
        *n.value = double(ParseFloat(line.value(name), QStringLiteral("--") + name));
    }
    // The options are checked once, after every given value has been applied.
    CheckGcodeOptions(o);
    return o;
}

// The project the drawing is fitted to when no size or resolution is given: a new project's.
constexpr int kDefaultSide = 2000;
constexpr float kDefaultPPI = 50.8f;

// A value of one of the loader's number boxes: the box's default, or a number within its range.
float BoxValue(const CommandLine& line, const QString& name, const PltNumberSetting& box)
{
    // An absent option takes the box's default; a given one must lie within Min..Max inclusive, so
    // with a range of 1..5 the value 5 passes and 5.5 is refused.
    if (!line.values.contains(name))
        return float(box.Default);
    const QString what = QStringLiteral("--") + name;
    const float v = ParseFloat(line.value(name), what);
    if (v < float(box.Min) || v > float(box.Max))
        throw Error(QStringLiteral("%1: expected a value from %2 to %3, got %4")
                        .arg(what, QString::number(box.Min), QString::number(box.Max), line.value(name)));
    return v;
}

} // namespace

int RunGcode(const QStringList& args, std::FILE* out)
{
    const CommandLine line =
        ParseCommandLine(args, {QStringLiteral("out"), QStringLiteral("size"), QStringLiteral("ppi"),
                                QStringLiteral("width"), QStringLiteral("head"), QStringLiteral("tail"),
                                QStringLiteral("dialect"), QStringLiteral("safe-z"), QStringLiteral("draw-z"),
                                QStringLiteral("feed"), QStringLiteral("plunge-feed"), QStringLiteral("tolerance")},
                         {QStringLiteral("spline")}, 1, 1, kUsage);
    const QString input = line.positional.front();
    const QString output = line.value(QStringLiteral("out"));
    // ParseCommandLine does not require --out, so a missing or empty value is caught here.
    if (output.isEmpty())
        throw Error(QStringLiteral("gcode needs --out FILE.nc (usage: %1)").arg(kUsage));

    int width = kDefaultSide, height = kDefaultSide;
    if (line.values.contains(QStringLiteral("size"))) {
        const auto size = ParseSize(line.value(QStringLiteral("size")), QStringLiteral("--size"));
        width = size.first;
        height = size.second;
        // Only the upper bound is checked here; ParseSize handles the WxH form itself.
        if (width > kMaxProjectSide || height > kMaxProjectSide)
            throw Error(QStringLiteral("--size: each side may be at most %1 pixels, got \"%2\"")
                            .arg(QString::number(kMaxProjectSide), line.value(QStringLiteral("size"))));
    }
    const float ppi = line.values.contains(QStringLiteral("ppi"))
                          ? ParseFloat(line.value(QStringLiteral("ppi")), QStringLiteral("--ppi"))
                          : kDefaultPPI;
    const GcodeOptions options = DialectOptions(line);
    Tprjcfg project;
    // The project exists only to carry the size and ppi; it is never saved.
    NewProject(project, QStringLiteral("untitled"), width, height, ppi); // checks the resolution

    PlotterFileLoader loader;
    loader.DefaultWidth = BoxValue(line, QStringLiteral("width"), kPltWidthSetting);
    loader.DefaultHead = BoxValue(line, QStringLiteral("head"), kPltHeadSetting);
    loader.DefaultTail = BoxValue(line, QStringLiteral("tail"), kPltTailSetting);
    loader.SplineMode = line.flags.contains(QStringLiteral("spline"));

    TooPainting painting;
    // The painting is given the project size before the import fits the drawing to it.
    painting.Prj = {project.WidthPx, project.HeightPx};
    loader.Import(input, painting, project.WidthPx, project.HeightPx);

    const LineDrawContext context{project.WidthPx, project.HeightPx, project.ppi};
    const GcodeFileStats written = WriteGcodeFile(painting, context, options, output);

    QString summary = QStringLiteral("lines: %1\ngcode lines: %2\npainted length: %3 mm\n")
                          .arg(QString::number(painting.lines.size()), QString::number(written.Lines),
                               QString::number(double(painting.PaintedLength), 'f', 4));
    const QString skipped = PltSkippedSummary(loader.LastImport);
    // The skipped-items line is added only when the loader reports something skipped in its last
    // import.
    if (!skipped.isEmpty())
        summary += skipped + QLatin1Char('\n');
    std::fputs(summary.toUtf8().constData(), out);
    return 0;
}

} // namespace tess::cli
