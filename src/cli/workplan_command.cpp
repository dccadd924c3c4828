/*
 * Implements workplan. It parses the paper, orientation, tint, scale and order options, then loads
 * the project. A tile library is loaded only when the plan has cells or --tilelib is given. The
 * command fills a WorkPlanDesign that points into the Document and saves the plan with
 * SaveWorkPlan. It takes no project lock. Without --out the file goes into the work folders'
 * work-plan folder, under a path from DefaultWorkPlanPath built from the project name.
 */
#include "cli/workplan_command.h"

#include "base/error.h"
#include "base/settings.h"
#include "cli/args.h"
#include "cli/order_options_args.h"
#include "cli/tile_library_choice.h"
#include "cli/project_commands.h"
#include "output/work_plan.h"
#include "project/builtin_data.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "project/work_folders.h"
#include "tiles/tilelib.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace tess::cli {

namespace {

const QString kUsage = QStringLiteral("tessarine-cli workplan DIR [--out PLAN.pdf] [--paper A4|Letter|A3] [--landscape] "
                                      "[--tilelib NAME] [--scale S] [--tint] [--pieces-per-tile N] [--waste PCT]");

} // namespace

int RunWorkplan(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(
        args,
        QSet<QString>{QStringLiteral("out"), QStringLiteral("paper"), QStringLiteral("tilelib"), QStringLiteral("scale")} +
            OrderOptionNames(),
        {QStringLiteral("landscape"), QStringLiteral("tint")}, 1, 1, kUsage);
    const QString folder = cl.positional[0];

    WorkPlanOptions options;
    if (cl.has(QStringLiteral("paper")))
        options.Paper = ParseWorkPlanPaper(cl.value(QStringLiteral("paper")));
    options.Landscape = cl.has(QStringLiteral("landscape"));
    options.TintCells = cl.has(QStringLiteral("tint"));
    if (cl.has(QStringLiteral("scale"))) {
        const QString text = cl.value(QStringLiteral("scale"));
        options.Scale = ParseFloat(text, QStringLiteral("--scale"));
        // Written as a negated range test, so a NaN scale, which fails both comparisons, is also
        // rejected.
        if (!(options.Scale >= kMinWorkPlanScale && options.Scale <= kMaxWorkPlanScale))
            throw Error(QStringLiteral("--scale: expected a number from %1 to %2, got \"%3\"")
                            .arg(kMinWorkPlanScale)
                            .arg(kMaxWorkPlanScale)
                            .arg(text));
    }
    const OrderOptions order = ParseOrderOptions(cl);
    // An empty --out must be rejected here, because an empty path below means "use the default
    // file".
    if (cl.has(QStringLiteral("out")) && cl.value(QStringLiteral("out")).isEmpty())
        throw Error(QStringLiteral("--out: a file name is needed"));

    Document doc;
    LoadProject(doc, folder, ProjectLoadParts{false, true, false}); // rebuilds the regions of a loaded network

    const WorkFolders folders =
        CreateWorkFolders(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    const Settings settings;
    TileLibrary library;
    QStringList messages;
    // The cells' tile indices refer to the library the mosaic was rendered with: the one named,
    // or the Tile Mosaic Maker's default as tessarine-cli tile-mosaic takes it.
    if (doc.Plan.CellCount() > 0 || cl.has(QStringLiteral("tilelib"))) {
        const std::optional<QString> name =
            cl.has(QStringLiteral("tilelib")) ? std::optional(cl.value(QStringLiteral("tilelib"))) : std::nullopt;
        LoadChosenTileLibrary(library, folders, name, settings.SceneScale, messages);
    }

    WorkPlanDesign design;
    design.Name = doc.Prjcfg.Name();
    design.WidthPx = doc.Prjcfg.WidthPx;
    design.HeightPx = doc.Prjcfg.HeightPx;
    design.Ppi = double(doc.Prjcfg.ppi);
    // design holds pointers into doc, so doc must outlive SaveWorkPlan; both are locals of this
    // function.
    design.Network = &doc.Network;
    design.Plan = &doc.Plan;
    // A library is left unloaded only when the plan has no cells and no --tilelib was given; the
    // design then gets no library.
    design.Library = library.IsLoaded() ? &library : nullptr;
    design.Source = doc.SrcReadyBitmap;
    design.CellPlanScale = settings.CellPlanScale;
    design.Order = order;

    QString path = cl.value(QStringLiteral("out"));
    if (path.isEmpty()) {
        // The default path is used only when the work-plan folder exists as a directory.
        if (!QFileInfo(folders.WorkplanFolder).isDir())
            throw Error(QStringLiteral("%1: the work plan folder does not exist and cannot be created")
                            .arg(folders.WorkplanFolder));
        path = DefaultWorkPlanPath(folders.WorkplanFolder, design.Name);
    }
    const WorkPlanSummary summary = SaveWorkPlan(design, options, path);

    // The warning joins the list and load messages, and all of them go to stderr before the report
    // is printed.
    if (summary.CellsWithoutTile > 0)
        messages << QStringLiteral("%1 of %2 cells have no tile of library \"%3\"; they are marked \"?\" (run "
                                   "tessarine-cli tile-mosaic with this library first)")
                        .arg(summary.CellsWithoutTile)
                        .arg(summary.Cells)
                        .arg(ShortText(library.CurrentLib().Head.Name));
    for (const QString& m : messages)
        Print(stderr, m + QLatin1Char('\n'));
    QStringList lines;
    lines << QStringLiteral("workplan: %1").arg(QDir::toNativeSeparators(path))
          << QStringLiteral("pages: %1 (%2 design pages, %3 columns x %4 rows)")
                 .arg(summary.Pages)
                 .arg(summary.DesignPages)
                 .arg(summary.Columns)
                 .arg(summary.Rows)
          << QStringLiteral("scale: %1").arg(WorkPlanScaleText(options.Scale))
          << QStringLiteral("regions: %1").arg(summary.Regions) << QStringLiteral("cells: %1").arg(summary.Cells)
          << (summary.Cells > 0 ? QStringLiteral("colours: %1").arg(summary.Colours)
                                : QStringLiteral("templates: %1").arg(summary.Regions));
    Print(out, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return 0;
}

} // namespace tess::cli
