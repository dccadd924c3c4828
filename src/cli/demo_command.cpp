/*
 * Builds a complete sample design in an empty folder by running the program's own commands in
 * sequence, with the arguments a user would type. It creates the project and adds a drawn source
 * picture. It then draws, trims and regions the crack pattern, fills the regions with tiles and
 * matches them to a tile library. Last, it builds a photo library from variations of the picture
 * and renders a photo mosaic. Each step's report goes to a temporary file, so only the closing
 * list of output paths reaches out. A command that throws stops the demo, and the files written so
 * far stay.
 */
#include "cli/demo_command.h"

#include "base/error.h"
#include "cli/args.h"
#include "cli/fill_command.h"
#include "cli/photo_commands.h"
#include "cli/project_commands.h"
#include "cli/source_command.h"
#include "cli/tile_mosaic_command.h"
#include "project/demo_picture.h"
#include "project/source_picture.h"
#include "base/binary_io.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace tess::cli {
namespace {

// The demo's crack pattern, handed over line by line as the editor's right click does.
struct DemoLine {
    // The TYPE argument of the draw command, such as "spline" or "tearer".
    const char* type;
    // Points in the draw command's "x,y x,y" form, lying inside the 1600 by 1200 demo canvas.
    const char* points;
    // When set, it is passed as --seed, which makes that tearer's random walk come out the same on
    // every run.
    const char* seed; // tearers only
};

// Drawn in table order. The ellipse row gives three points, matching the Ellipse tool's first
// click, latest click and pointer.
const DemoLine kDemoLines[] = {
    {"spline", "20,420 500,330 1000,480 1580,380", nullptr},
    {"spline", "20,820 600,920 1100,760 1580,860", nullptr},
    {"spline", "520,20 430,500 570,900 470,1180", nullptr},
    {"spline", "1170,20 1080,600 1210,1180", nullptr},
    {"tearer", "50,620 1550,640", "11"},
    {"tearer", "1550,230 50,180", "5"},
    {"tearer", "820,50 760,1150", "23"},
    {"polyline", "1550,1000 1330,1060 1210,1150", nullptr},
    {"closed-spline", "700,560 800,500 900,570 800,660", nullptr},
    {"polygon", "220,950 360,900 400,1060 260,1100", nullptr},
    {"ellipse", "1350,980 1420,980 1350,1040", nullptr},
};

// Used both as the project's --size and as the size of the drawn picture, so the picture has the
// project's shape for the source step's default crop.
constexpr int kDemoWidth = 1600;
constexpr int kDemoHeight = 1200;
// The photo library gets 40 generated photos, each kDemoPhotoSide pixels on a side.
constexpr int kDemoPhotos = 40;
constexpr int kDemoPhotoSide = 400;

// Runs one command of this program, keeping its report out of the demo's own lines.
void Step(int (*command)(const QStringList&, std::FILE*), const QStringList& args)
{
    // The temporary file is removed when closed. The unique_ptr closes it even when the command
    // throws.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(std::tmpfile(), std::fclose);
    // std::tmpfile returns null when no temporary file can be made.
    if (!sink)
        throw Error(QStringLiteral("cannot open a temporary file for the demo's command output"));
    // The return value is ignored: a failing command reports itself by throwing, and the exception
    // passes through to RunDemo's caller.
    command(args, sink.get());
}

// Encodes the picture as PNG bytes, then writes them to the path through WriteFileAtomic.
void SavePicture(const QImage& image, const QString& path) { WriteFileAtomic(path, PngBytes(image, path)); }

} // namespace

int RunDemo(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(args, {}, {}, 1, 1, QStringLiteral("tessarine-cli demo OUTDIR"));
    const QDir dir(cl.positional[0]);
    // An existing folder that is not empty is refused, so the demo never mixes its files with
    // others. mkpath also creates any missing parent folders.
    if (dir.exists() && !dir.isEmpty())
        throw Error(QStringLiteral("%1: the demo needs an empty or new folder").arg(dir.path()));
    if (!QDir().mkpath(dir.path()))
        throw Error(QStringLiteral("%1: cannot create the folder").arg(dir.path()));
    // The clock covers every step, and the total is printed at the end.
    QElapsedTimer clock;
    clock.start();

    const QString project = dir.filePath(QStringLiteral("project"));
    const QString source = dir.filePath(QStringLiteral("demo_source.png"));
    const QString regions = dir.filePath(QStringLiteral("regions.png"));
    const QString tileMosaic = dir.filePath(QStringLiteral("tile_mosaic.png"));
    const QString bom = dir.filePath(QStringLiteral("bill_of_materials.csv"));
    const QString photoMosaic = dir.filePath(QStringLiteral("photo_mosaic.png"));
    const QString photos = dir.filePath(QStringLiteral("photos"));
    const QString photoLib = dir.filePath(QStringLiteral("demo.photolib"));

    // The project and its source picture, cropped to the project's shape.
    Step(RunNew, {project, QStringLiteral("--name"), QStringLiteral("Sunset demo"), QStringLiteral("--size"),
                  QStringLiteral("%1x%2").arg(kDemoWidth).arg(kDemoHeight)});
    // Drawn once and reused, both as the saved source file and as the base of every library photo.
    const QImage picture = DrawDemoPicture(kDemoWidth, kDemoHeight);
    SavePicture(picture, source);
    // No --crop is passed, so the source command applies its default crop.
    Step(RunSource, {project, source});

    // The crack pattern, trimmed, and its regions.
    for (const DemoLine& line : kDemoLines) {
        // For the tearer rows this becomes, for example, {project, "tearer", "50,620 1550,640",
        // "--seed", "11"}.
        QStringList drawArgs{project, QString::fromLatin1(line.type), QString::fromLatin1(line.points)};
        if (line.seed)
            drawArgs << QStringLiteral("--seed") << QString::fromLatin1(line.seed);
        Step(RunDraw, drawArgs);
    }
    // Trimming deletes paths with a free end, and repeats until none is left, before the regions
    // are built.
    Step(RunTrim, {project});
    Step(RunRegions, {project, QStringLiteral("--preview"), regions});

    // Tiles packed into every region, matched to "demo10" with dithering.
    Step(RunFill, {project, QStringLiteral("--region"), QStringLiteral("all"), QStringLiteral("--size"),
                   QStringLiteral("10,10"), QStringLiteral("--seed"), QStringLiteral("1")});
    // Matches the cell colours to the "demo10" tile library with dithering. It writes the mosaic
    // picture and the bill of materials.
    Step(RunTileMosaic, {project, QStringLiteral("--tilelib"), QStringLiteral("demo10"), QStringLiteral("--dither"),
                         QStringLiteral("30"), QStringLiteral("--out"), tileMosaic, QStringLiteral("--bom"), bom});

    // A small photo library of turned, zoomed and tinted views of the picture, and the photo mosaic.
    if (!QDir().mkpath(photos))
        throw Error(QStringLiteral("%1: cannot create the folder").arg(photos));
    // photolib takes the library path first, then every photo file, so the photo paths are
    // appended after it.
    QStringList libArgs{photoLib};
    for (int i = 0; i < kDemoPhotos; ++i) {
        // Zero-padded names (photo_00 to photo_39) keep the files in numeric order when listed by
        // name.
        const QString file = QDir(photos).filePath(QStringLiteral("photo_%1.png").arg(i, 2, 10, QLatin1Char('0')));
        SavePicture(DemoPhotoVariation(picture, i, kDemoPhotoSide), file);
        libArgs << file;
    }
    Step(RunPhotolib, libArgs);
    Step(RunPhotoMosaic, {project, QStringLiteral("--lib"), photoLib, QStringLiteral("--out"), photoMosaic});

    // Elapsed milliseconds are shown as seconds with one decimal: 12345 is shown as "12.3".
    Print(out, QStringLiteral("Demo design written in %1 s:\n").arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    const QStringList results{
        QStringLiteral("project folder:      %1").arg(project),
        QStringLiteral("source picture:      %1").arg(source),
        QStringLiteral("region preview:      %1").arg(regions),
        QStringLiteral("tile mosaic:         %1").arg(tileMosaic),
        QStringLiteral("bill of materials:   %1").arg(bom),
        QStringLiteral("photo mosaic:        %1").arg(photoMosaic),
    };
    for (const QString& line : results)
        Print(out, QStringLiteral("  ") + line + QLatin1Char('\n'));
    return 0;
}

} // namespace tess::cli
