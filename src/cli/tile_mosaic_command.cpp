/*
 * Implements tile-mosaic. Every option is checked before the project folder is locked. Under the
 * lock the command loads the ready source picture and the cell plan, loads the chosen tile
 * library, reads the cells' colours, renders the mosaic and builds both the bill of materials and
 * the order bill. The cell plan, the optional mosaic picture and the optional CSV bill are written
 * through one FileGroupCommit, and messages and the report are printed only after that commit.
 */
#include "cli/tile_mosaic_command.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "base/file_group.h"
#include "base/picture_file.h"
#include "base/settings.h"
#include "cli/args.h"
#include "cli/order_options_args.h"
#include "cli/tile_library_choice.h"
#include "cli/project_commands.h"
#include "imaging/color.h"
#include "project/builtin_data.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "project/project_guard.h"
#include "project/work_folders.h"
#include "tiles/bill_of_materials.h"
#include "tiles/order_bill.h"
#include "tiles/tile_render.h"
#include "tiles/tilelib.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <optional>
#include <utility>
#include <vector>

namespace tess::cli {

namespace {

const QString kUsage = QStringLiteral("tessarine-cli tile-mosaic DIR [--tilelib NAME] [--dither D] [--out PNG] [--bom CSV] "
                                      "[--pieces-per-tile N] [--waste PCT] [--match rgb|perceptual]");

} // namespace

int RunTileMosaic(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(
        args,
        QSet<QString>{QStringLiteral("tilelib"), QStringLiteral("dither"), QStringLiteral("out"), QStringLiteral("bom"),
                      QStringLiteral("match")} +
            OrderOptionNames(),
        {}, 1, 1, kUsage);
    const QString folder = cl.positional[0];

    DitherSettings dither; // the window's defaults: dithering off, distance 30
    if (cl.has(QStringLiteral("dither"))) {
        dither.DitherOn = true;
        // Giving --dither turns dithering on at that distance: --dither 12.5 means on at 12.5, and
        // --dither 0 means on at distance 0.
        dither.DitherDistance = ParseFloat(cl.value(QStringLiteral("dither")), QStringLiteral("--dither"));
        if (dither.DitherDistance < 0.0f)
            throw Error(QStringLiteral("--dither: the distance must not be negative, got \"%1\"")
                            .arg(cl.value(QStringLiteral("dither"))));
    }
    OrderOptions order = ParseOrderOptions(cl);
    const TileMatch match = ParseTileMatch(cl.value(QStringLiteral("match"), QStringLiteral("rgb")));
    // An empty --out or --bom names no file, so it is rejected here, before the lock is taken.
    for (const char* option : {"out", "bom"})
        if (cl.has(QLatin1String(option)) && cl.value(QLatin1String(option)).isEmpty())
            throw Error(QStringLiteral("--%1: a file name is needed").arg(QLatin1String(option)));

    const auto lock = LockProjectFolder(folder);
    Document doc;
    const ProjectLoadReport loaded = LoadProject(doc, folder, ProjectLoadParts{false, true, false});
    // The colours are read from the ready picture, so the command stops when it was not loaded.
    if (!loaded.ReadyLoaded)
        throw Error(QStringLiteral("%1: the project has no source picture (%2); load one with tessarine-cli source")
                        .arg(folder, kSourceReadyFileName));
    // An empty plan would give nothing to read or render, so it is an error rather than an empty
    // report.
    if (doc.Plan.CellCount() == 0)
        throw Error(QStringLiteral("%1: the cell plan holds no cells (%2 is missing or empty)")
                        .arg(folder, kCellPlanFileName));

    // The library list of the Tile Mosaic Maker: the working folder, then the work folders' libraries.
    const WorkFolders folders =
        CreateWorkFolders(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QStringList messages;
    const Settings settings;
    TileLibrary library;
    const std::optional<QString> name =
        cl.has(QStringLiteral("tilelib")) ? std::optional(cl.value(QStringLiteral("tilelib"))) : std::nullopt;
    // Nothing has been written yet, so an error thrown while loading the library leaves every
    // project file as it was.
    LoadChosenTileLibrary(library, folders, name, settings.SceneScale, messages);

    // "ReadColor", then "Render Mosaic >>".
    const ReadColorsReport read = ReadCellColors(doc.Plan, doc.SrcReadyBitmap, settings.CellPlanScale);
    messages << ReadColorsMessages(read);
    // The colours are read: the ready picture goes before the mosaic picture is made.
    doc.SrcReadyBitmap = QImage();
    // Made at the project's pixel size; RenderTileMosaic draws into this picture and --out saves
    // it.
    doc.MosaicBitmap = NewMosaicPicture(doc.Prjcfg.WidthPx, doc.Prjcfg.HeightPx);
    const ColorTables tables;
    // The renderer gives each cell its tile in doc.Plan, and the plan written below carries those
    // tiles.
    RenderTileMosaic(tables, doc.Plan, library, dither, doc.MosaicBitmap, settings.CellPlanScale, NeighbourSearch::Grid,
                     match);
    // Both bills are built from the rendered plan, so they must come after RenderTileMosaic.
    const BillOfMaterials bom = MakeBillOfMaterials(doc.Plan, library.CurrentLib());
    // The parsed order options get the project's ppi, size and cell-plan scale, which the command
    // line does not give.
    order.Ppi = double(doc.Prjcfg.ppi);
    order.ProjectWidthPx = doc.Prjcfg.WidthPx;
    order.ProjectHeightPx = doc.Prjcfg.HeightPx;
    order.CellPlanScale = settings.CellPlanScale;
    const OrderBill bill = MakeOrderBill(doc.Plan, library.CurrentLib(), order);

    // The files are one group; the mosaic picture is encoded straight into its file.
    FileGroupCommit group(QDir(folder).filePath(kProjectJournalFileName));
    // The plan is always written, even without --out or --bom, because rendering changed its
    // colours and tiles.
    group.Write(QDir(folder).filePath(kCellPlanFileName), CellPlanToBytes(doc.Plan));
    if (cl.has(QStringLiteral("out"))) {
        const QString outName = cl.value(QStringLiteral("out"));
        // The format is taken from the file name once, outside the lambda, which then uses the
        // copy it captured.
        const QByteArray format = PictureFormatOf(outName);
        group.WriteWith(outName, [&doc, format, outName](StagedFile& file) {
            WritePictureTo(file, doc.MosaicBitmap, format, outName);
        });
    }
    if (cl.has(QStringLiteral("bom")))
        group.Write(cl.value(QStringLiteral("bom")), OrderBillCsv(bill));
    group.Commit();

    // Messages wait until after the commit, so a run that throws prints none of them.
    for (const QString& m : messages)
        Print(stderr, m + QLatin1Char('\n'));
    QStringList lines;
    lines << QStringLiteral("library: %1").arg(bom.LibraryName)
          << QStringLiteral("cells: %1").arg(doc.Plan.CellCount())
          << QStringLiteral("read: %1").arg(read.Read)
          << (dither.DitherOn ? QStringLiteral("dither: %1").arg(double(dither.DitherDistance)) : QStringLiteral("dither: off"))
          << QStringLiteral("match: %1").arg(TileMatchName(match));
    for (const BomLine& l : bom.Lines)
        lines << QStringLiteral("tile %1 %2 %3 ").arg(l.Tile).arg(ColorHex(l.Color)).arg(l.Count) + l.Name;
    // QLocale::c() gives the totals the same number format on every system.
    lines << BomTotalsText(bom, QLocale::c());
    lines << OrderBillTotalsText(bill, QLocale::c());
    Print(out, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return 0;
}

} // namespace tess::cli
