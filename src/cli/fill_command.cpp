/*
 * Runs the fill command: parses the options into AutoFillParams, loads the project folder under a
 * lock, packs the chosen regions with tiles, writes the cell plan back and prints per-region and
 * total figures. The options pick one of two modes: the plain lattice fill, or a true-scale fill
 * switched on by any of --tilelib, --grout, --flow or --no-cut, which defaults to outline flow
 * with cut pieces, can take the tile size from a library, and turns a grout width in millimetres
 * into spacing at the project's ppi. Checks that need no project run before the load; the size
 * from a library, the grout spacing and the region index need the loaded project and follow it.
 * The cell plan is written only after filling returns.
 */
#include "cli/fill_command.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "base/settings.h"
#include "cli/args.h"
#include "cli/project_commands.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "project/builtin_data.h"
#include "project/work_folders.h"
#include "project/project_guard.h"
#include "tiles/auto_fill.h"
#include "tiles/tilelib.h"
#include "tiles/true_scale.h"

#include <QDir>
#include <QStandardPaths>

#include <optional>

#include <vector>

namespace tess::cli {

namespace {

const QString kUsage = QStringLiteral(
    "tessarine-cli fill DIR [--region K|all] [--shape N] [--size W,H] [--spacing S] [--seed N] [--tilelib NAME] "
    "[--grout MM] [--flow grid|outline] [--no-cut]");

// The header of the library named `name` as the Tile Mosaic Maker lists them (the working folder,
// then the work folders' libraries).
TTileLibHead FindLibraryHead(const QString& name)
{
    // The work folders under the user's Documents location are made first and the built-in data
    // extracted into them, so that bundled libraries are found as well as the user's own.
    const WorkFolders folders = CreateWorkFolders(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (HasBuiltinData())
        ExtractBuiltinData(folders);
    QStringList messages;
    TileLibList libs;
    libs.ListTileLibs(folders.TilelibFolder, messages);
    const int index = libs.FindLast(name);
    // A negative index means no listed library has that name; the messages ListTileLibs collects
    // are not shown.
    if (index < 0)
        throw Error(QStringLiteral("--tilelib: no tile library named \"%1\" (tessarine-cli tilelibs lists them)").arg(name));
    return libs.Entry(index).Head;
}

// Three decimals: a coverage of 0.8567 prints as "0.857".
QString Coverage(double c) { return QString::number(c, 'f', 3); }

} // namespace

int RunFill(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(args,
                                            {QStringLiteral("region"), QStringLiteral("shape"), QStringLiteral("size"),
                                             QStringLiteral("spacing"), QStringLiteral("seed"), QStringLiteral("tilelib"),
                                             QStringLiteral("grout"), QStringLiteral("flow")},
                                            {QStringLiteral("no-cut")}, 1, 1, kUsage);
    const QString folder = cl.positional[0];

    // The Tile Filler's defaults: the first shape, 15 x 15, the closest spacing the filler allows.
    const Settings settings;
    // Only the two scales come from Settings; shape, size and spacing keep the AutoFillParams
    // defaults unless an option sets them.
    AutoFillParams params;
    params.FillerScale = settings.FillerScale;
    params.CellPlanScale = settings.CellPlanScale;
    if (cl.has(QStringLiteral("shape")))
        params.Shape = ParseInt(cl.value(QStringLiteral("shape")), QStringLiteral("--shape"));
    if (cl.has(QStringLiteral("size"))) {
        const QString text = cl.value(QStringLiteral("size"));
        const QStringList parts = text.split(QLatin1Char(','));
        // "20" gives 20 x 20, "20,30" gives 20 x 30, and "20,30,40" is refused; each part still
        // goes through ParseFloat.
        if (parts.size() > 2)
            throw Error(QStringLiteral("--size: expected W,H or W, got \"%1\"").arg(text));
        params.Width = ParseFloat(parts[0], QStringLiteral("--size"));
        params.Height = parts.size() == 2 ? ParseFloat(parts[1], QStringLiteral("--size")) : params.Width;
    }
    if (cl.has(QStringLiteral("spacing")))
        params.Spacing = ParseFloat(cl.value(QStringLiteral("spacing")), QStringLiteral("--spacing"));
    // The two options are exclusive because the grout is converted into the same Spacing field
    // further down.
    if (cl.has(QStringLiteral("spacing")) && cl.has(QStringLiteral("grout")))
        throw Error(QStringLiteral("--grout and --spacing both set the gap between tiles: give one of them"));
    // A library, a grout, a flow or --no-cut asks for the filling at true scale: rows along the
    // outline and cut pieces unless told otherwise. Without any of them the command fills as it
    // always has (the lattice, whole tiles, sizes in cell-plan units).
    const bool trueScale = cl.has(QStringLiteral("tilelib")) || cl.has(QStringLiteral("grout")) ||
                           cl.has(QStringLiteral("flow")) || cl.has(QStringLiteral("no-cut"));
    if (trueScale) {
        // Outline flow and cut pieces are only the true-scale defaults: an explicit --flow, parsed
        // on the next step, overrides the flow.
        params.Flow = FillFlow::Outline;
        params.Cut = !cl.has(QStringLiteral("no-cut"));
    }
    if (cl.has(QStringLiteral("flow")))
        params.Flow = ParseFillFlow(cl.value(QStringLiteral("flow")));
    std::optional<TTileLibHead> head;
    if (cl.has(QStringLiteral("tilelib")))
        head = FindLibraryHead(cl.value(QStringLiteral("tilelib")));
    std::optional<double> groutMm;
    // Grout comes from --grout, or in true-scale mode from the default grout unless --spacing was
    // given; without true scale and without --grout no grout applies and Spacing stays as set.
    if (cl.has(QStringLiteral("grout")))
        groutMm = ParseFloat(cl.value(QStringLiteral("grout")), QStringLiteral("--grout"));
    else if (trueScale && !cl.has(QStringLiteral("spacing")))
        groutMm = kDefaultGroutMm;
    if (cl.has(QStringLiteral("seed"))) {
        bool ok = false;
        const QString text = cl.value(QStringLiteral("seed"));
        params.Seed = text.trimmed().toULongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("--seed: expected a whole number from 0 up, got \"%1\"").arg(text));
    }

    // The lock object stays in scope until RunFill returns or throws, so the load, fill and write
    // below all happen while it is held.
    const auto lock = LockProjectFolder(folder);
    Document doc;
    LoadProject(doc, folder, kLoadNoPictures); // rebuilds the regions of a loaded network
    const double ppi = double(doc.Prjcfg.ppi);
    // A library's tile size applies only when --size was not given, so an explicit size wins; it
    // needs the project's ppi and so waits until after the load.
    if (head && !cl.has(QStringLiteral("size"))) {
        const auto size = LibraryTileSize(*head, ppi, params.FillerScale);
        if (!size)
            throw Error(QStringLiteral("--tilelib: library \"%1\" gives no tile size at %2 ppi (%3 x %4 %5)")
                            .arg(ShortText(head->Name))
                            .arg(ppi)
                            .arg(double(head->TileWidth))
                            .arg(double(head->TileHeight))
                            .arg(UnitName(head->SizeUnit)));
        params.Width = size->Width;
        params.Height = size->Height;
    }
    // Converted here because the spacing in pixels depends on the loaded project's ppi.
    if (groutMm)
        params.Spacing = GroutSpacing(*groutMm, ppi, params.FillerScale);
    // Checked only once the library size and grout spacing have been applied, so those values are
    // checked as well.
    CheckAutoFillParams(params);
    if (doc.Network.RegionCount() == 0)
        throw Error(QStringLiteral("%1: the project has no regions to fill (draw lines across it, then trim)").arg(folder));
    std::vector<int> regions; // empty: all
    const QString which = cl.value(QStringLiteral("region"), QStringLiteral("all"));
    if (which != QLatin1String("all")) {
        const int k = ParseInt(which, QStringLiteral("--region"));
        // Valid indices run from 0 to RegionCount - 1: with 5 regions, "--region 5" is refused and
        // the message names 0..4.
        if (k < 0 || k >= doc.Network.RegionCount())
            throw Error(QStringLiteral("--region: region %1 does not exist; the project has regions 0..%2")
                            .arg(k)
                            .arg(doc.Network.RegionCount() - 1));
        regions.push_back(k);
    }

    const AutoFillSummary summary = AutoFillRegions(doc.Network, regions, doc.Plan, params);
    // The plan is written after AutoFillRegions has returned, so a fill that throws leaves the
    // file as it was.
    WriteFileAtomic(QDir(folder).filePath(kCellPlanFileName), CellPlanToBytes(doc.Plan));

    QString text;
    // The true-scale header reports the final tile size and spacing, including values taken from a
    // library or derived from grout.
    if (trueScale)
        text += QStringLiteral("tile %1 x %2 spacing %3 flow %4 cut %5\n")
                    .arg(double(params.Width), 0, 'f', 2)
                    .arg(double(params.Height), 0, 'f', 2)
                    .arg(double(params.Spacing), 0, 'f', 2)
                    .arg(FillFlowName(params.Flow), params.Cut ? QStringLiteral("on") : QStringLiteral("off"));
    for (const RegionFillResult& r : summary.Regions) {
        text += QStringLiteral("region %1 tiles %2 coverage %3").arg(r.Region).arg(r.Tiles).arg(Coverage(r.Coverage));
        // Cut-piece counts are printed only in true-scale mode, where cutting can happen.
        text += trueScale ? QStringLiteral(" cut %1\n").arg(r.CutPieces) : QStringLiteral("\n");
    }
    text += QStringLiteral("total regions %1 tiles %2 coverage %3")
                .arg(summary.Regions.size())
                .arg(summary.TilesPlaced)
                .arg(Coverage(summary.Coverage));
    // The tile area is turned into square metres through the ppi and FillerScale and printed to
    // four decimals.
    text += trueScale ? QStringLiteral(" cut %1 area %2 m2\n")
                            .arg(summary.CutPieces)
                            .arg(CellAreaM2(summary.TileArea, ppi, params.FillerScale), 0, 'f', 4)
                      : QStringLiteral("\n");
    Print(out, text);
    return 0;
}

} // namespace tess::cli
