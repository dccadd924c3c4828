/*
 * Implements import-svg and export. import-svg locks the folder, loads the record and network,
 * sets the drawing ppi from the record, imports the SVG with ImportSvgCommand and saves the
 * network. export loads the design without pictures and rebuilds the regions for their numbers. It
 * then writes one SVG or PDF file, takes no lock and changes no project file.
 */
#include "cli/vector_commands.h"

#include "base/error.h"
#include "cli/args.h"
#include "cli/project_commands.h"
#include "crack/regions.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "project/project_guard.h"
#include "project/vector_import.h"

namespace tess::cli {

int RunImportSvg(const QStringList& args, std::FILE* out)
{
    const QString usage = QStringLiteral("tessarine-cli import-svg DIR FILE.svg [--fit|--actual-size]");
    const CommandLine cl = ParseCommandLine(args, {}, {QStringLiteral("fit"), QStringLiteral("actual-size")}, 2, 2, usage);
    // Giving both flags is an error; giving neither means --fit.
    if (cl.flags.contains(QStringLiteral("fit")) && cl.flags.contains(QStringLiteral("actual-size")))
        throw Error(QStringLiteral("--fit and --actual-size exclude each other (usage: %1)").arg(usage));
    const SvgPlacement placement =
        cl.flags.contains(QStringLiteral("actual-size")) ? SvgPlacement::ActualSize : SvgPlacement::Fit;
    const QString folder = cl.positional[0];

    const auto lock = LockProjectFolder(folder);
    Document doc;
    LoadProjectRecordAndNetwork(doc, folder);
    // The import runs at the project's ppi, so the document's drawing ppi is set from the record
    // before ImportSvgCommand.
    doc.SetDrawingPPI(doc.Prjcfg.ppi);
    const SvgImportSummary s = ImportSvgCommand(doc, cl.positional[1], placement);
    SaveProjectNetwork(doc, folder);
    Print(out, QStringLiteral("subpaths: %1\nsize: %2 x %3 mm\npaths: %4 (was %5)\n")
                   .arg(s.Subpaths)
                   .arg(s.SizeMm.width(), 0, 'f', 2)
                   .arg(s.SizeMm.height(), 0, 'f', 2)
                   .arg(s.PathsAfter)
                   .arg(s.PathsBefore));
    return 0;
}

int RunExport(const QStringList& args, std::FILE* out)
{
    const QString usage = QStringLiteral("tessarine-cli export DIR --svg OUT.svg | --pdf OUT.pdf");
    const CommandLine cl = ParseCommandLine(args, {QStringLiteral("svg"), QStringLiteral("pdf")}, {}, 1, 1, usage);
    const bool svg = cl.values.contains(QStringLiteral("svg")), pdf = cl.values.contains(QStringLiteral("pdf"));
    // svg == pdf catches both cases at once: neither option given, or both given.
    if (svg == pdf)
        throw Error(QStringLiteral("export needs one of --svg OUT.svg or --pdf OUT.pdf (usage: %1)").arg(usage));

    Document doc;
    LoadProject(doc, cl.positional[0], kLoadNoPictures); // the design alone
    QStringList listing;
    RebuildRegions(doc.Network, listing); // the region numbers
    const DesignExport design = DesignOf(doc);
    const QString file = cl.value(svg ? QStringLiteral("svg") : QStringLiteral("pdf"));
    if (svg)
        WriteDesignSvg(design, file);
    else
        WriteDesignPdf(design, file);
    // The printed size is the design's pixel width and height multiplied by ExportScale of its
    // ppi, shown with two decimals in millimetres.
    const double k = ExportScale(design.PPI);
    Print(out, QStringLiteral("size: %1 x %2 mm\npaths: %3\nregions: %4\ncells: %5\n")
                   .arg(design.WidthPx * k, 0, 'f', 2)
                   .arg(design.HeightPx * k, 0, 'f', 2)
                   .arg(doc.Network.CrackCount())
                   .arg(doc.Network.RegionCount())
                   .arg(doc.Plan.CellCount()));
    return 0;
}

} // namespace tess::cli
