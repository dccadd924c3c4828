/*
 * Entry point of tessarine-cli. It prints the usage or the version, or finds the command named by
 * the first argument in a fixed table and runs it with the remaining arguments. Every command has
 * the signature int(args, out): it writes its report to out and signals failure by throwing. Run
 * catches any std::exception, turns it into a single line on err and returns exit status 1. Adding
 * a command takes its Run function, a row in kCommands and, separately, a description in kUsage,
 * because neither reads the other.
 */
#include "cli/commands.h"

#include "base/error.h"
#include "cli/autocrack_command.h"
#include "cli/demo_command.h"
#include "cli/fill_command.h"
#include "cli/gcode_command.h"
#include "cli/photo_commands.h"
#include "cli/project_commands.h"
#include "cli/source_command.h"
#include "cli/tile_mosaic_command.h"
#include "cli/tilelib_commands.h"
#include "cli/vector_commands.h"
#include "cli/workplan_command.h"

#include <QString>

namespace tess::cli {
namespace {

// Printed as it stands for --help, -h, help or no arguments. The dispatch below never reads this
// text, so the options listed here must be kept in line with what each command's own parser
// accepts.
const char* const kUsage =
    "Usage: tessarine-cli COMMAND [ARGS...]\n"
    "\n"
    "Scripted, headless access to Tessarine's mosaic design operations.\n"
    "\n"
    "Options:\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Commands:\n"
    "  new DIR [--name TEXT] [--size WxH] [--ppi R]\n"
    "      create a project folder (defaults \"untitled\", 2000x2000, 50.8 ppi)\n"
    "  source DIR PICTURE [--crop L,T,R,B]\n"
    "      load a source picture, crop it (picture pixels; default: the largest\n"
    "      centred rectangle of the project's shape) and write both source pictures\n"
    "  info DIR\n"
    "      name, size, resolution and the counts of paths, regions and cells\n"
    "  draw DIR TYPE \"x,y x,y ...\" [--sharp I,J,...] [--seed N] [--no-snap]\n"
    "      add a line to the crack network as the editor's right click does;\n"
    "      TYPE: spline | polyline | tearer | ellipse | closed-spline | polygon\n"
    "  draw DIR --file LINES.txt\n"
    "      one line per text line, written as the arguments above (# starts a comment);\n"
    "      loaded and saved once, all or nothing\n"
    "  trim DIR\n"
    "      delete every path with a free end, and what then has one, until none is left\n"
    "      (\"Trim All\")\n"
    "  regions DIR [--preview PNG]\n"
    "      rebuild the regions and print the listing, ending with the share of the framed\n"
    "      area in no region; --preview writes the region preview (that area shaded, the\n"
    "      paths that block faces in red)\n"
    "  gcode FILE.plt --out FILE.nc [--size WxH] [--ppi R] [--width W] [--head H] [--tail T] [--spline]\n"
    "        [--dialect described|standard] [--safe-z MM] [--draw-z MM] [--feed MM/MIN]\n"
    "        [--plunge-feed MM/MIN] [--tolerance MM]\n"
    "      import a plotter file (simple form or HP-GL) fitted to the size and write its G-code;\n"
    "      standard: G21 G90, G0 travel at safe Z (5), G1 at draw Z (0) and feed (1000),\n"
    "      plunge feed (300), M2; points simplified within the tolerance (0.05 mm)\n"
    "  import-svg DIR FILE.svg [--fit|--actual-size]\n"
    "      hand the lines of an SVG drawing over to the crack network, fitted into the frame\n"
    "      (default) or at the drawing's size in millimetres\n"
    "  export DIR --svg OUT.svg | --pdf OUT.pdf\n"
    "      the design at its true size: frame, crack paths, region numbers, cells with tile codes\n"
    "  photolib LIB PHOTO...\n"
    "      build a photo library from the pictures and save it as LIB and LIB.list\n"
    "  photo-mosaic DIR --lib LIB [--range A:B] [--adjust X] [--max-uses N] [--min-distance PX]\n"
    "               [--colour-space rgb|lab] [--out PNG]\n"
    "      render regions A..B (default all) as a photo mosaic; one line per region, then the\n"
    "      photos used, the largest repeat and the mean colour error\n"
    "  tile-mosaic DIR [--tilelib NAME] [--dither D] [--out PNG] [--bom CSV]\n"
    "              [--pieces-per-tile N] [--waste PCT] [--match rgb|perceptual]\n"
    "      read the cell colours from the source picture, choose the tiles (dithering when D\n"
    "      is given) and save the plan; --out the mosaic picture, --bom the bill to order from\n"
    "  tilelibs [--info NAME]\n"
    "      list the tile libraries; --info: that library's information text\n"
    "  fill DIR [--region K|all] [--shape N] [--size W,H] [--spacing S] [--seed N]\n"
    "       [--tilelib NAME] [--grout MM] [--flow grid|outline] [--no-cut]\n"
    "      pack tiles into a region (or all) automatically; one line per region. --tilelib,\n"
    "      --grout, --flow or --no-cut fill at true scale: the library's tile size at the\n"
    "      project's ppi, 2 mm grout, rows along the outline and cut pieces unless changed\n"
    "  workplan DIR [--out PLAN.pdf] [--paper A4|Letter|A3] [--landscape] [--tilelib NAME] [--scale S] [--tint]\n"
    "              [--pieces-per-tile N] [--waste PCT]\n"
    "      the printable work plan (PDF): cover, assembly map, the design over pages at\n"
    "      scale S (1 = full size), colour key and bill of materials; --tint prints the\n"
    "      colours lightly under the codes. Default file: Workplans/<project name>.pdf\n"
    "  autocrack DIR --regions N [--compactness C] [--smooth S] [--seed K] [--keep-lines]\n"
    "      cut the source picture into about N pieces that follow its shapes and make\n"
    "      their borders the crack network (--keep-lines: drawn lines stay as borders)\n"
    "  demo OUTDIR\n"
    "      build a complete design from built-in data only and print where the pictures are\n";

// One row of the dispatch table: the word typed after the program name, and the function that runs
// that command.
struct Command {
    const char* name;
    // Receives the arguments after the command word and the stream for the command's report. It
    // returns the exit status and throws Error on failure.
    int (*run)(const QStringList& args, std::FILE* out);
};

// Searched front to back with exact, case-sensitive comparison, and the first match wins, so each
// name must appear only once.
const Command kCommands[] = {
    {"new", RunNew}, {"source", RunSource}, {"info", RunInfo}, {"draw", RunDraw}, {"trim", RunTrim}, {"regions", RunRegions}, {"gcode", RunGcode}, {"tile-mosaic", RunTileMosaic}, {"tilelibs", RunTilelibs}, {"photolib", RunPhotolib}, {"photo-mosaic", RunPhotoMosaic}, {"fill", RunFill}, {"demo", RunDemo}, {"workplan", RunWorkplan},
    {"import-svg", RunImportSvg}, {"export", RunExport}, {"autocrack", RunAutocrack},
};

} // namespace

int Run(const QStringList& args, std::FILE* out, std::FILE* err)
{
    try {
        // With no arguments the usage is printed but status 1 is returned, so a bare invocation
        // counts as a failure in scripts. An explicit --help, -h or help returns 0.
        if (args.isEmpty() || args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h") ||
            args.front() == QLatin1String("help")) {
            Print(out, QString::fromLatin1(kUsage));
            return args.isEmpty() ? 1 : 0;
        }
        // --version is recognised only as the first argument. After a command word it is passed on
        // to that command with its other arguments.
        if (args.front() == QLatin1String("--version")) {
            // TESSARINE_VERSION must expand to a string literal for QStringLiteral to accept it.
            Print(out, QStringLiteral("tessarine-cli %1\n").arg(QStringLiteral(TESSARINE_VERSION)));
            return 0;
        }
        // args.mid(1) drops the command word, so "info DIR" calls RunInfo with ["DIR"].
        for (const Command& c : kCommands)
            if (args.front() == QLatin1String(c.name))
                return c.run(args.mid(1), out);
        // Thrown inside the try block, so an unknown command is reported on err with status 1,
        // like any failing command.
        throw Error(QStringLiteral("unknown command \"%1\" (see --help)").arg(args.front()));
    } catch (const std::exception& e) {
        // The message is decoded from UTF-8 and prefixed with the program name. Exceptions not
        // derived from std::exception are not caught here.
        Print(err, QStringLiteral("tessarine-cli: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}

} // namespace tess::cli
