#include "cli/fill_command.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "base/settings.h"
#include "cli/args.h"
#include "cli/project_commands.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "tiles/auto_fill.h"

#include <QDir>

#include <vector>

namespace tess::cli {

namespace {

const QString kUsage = QStringLiteral(
    "tessarine-cli fill DIR [--region K|all] [--shape N] [--size W,H] [--spacing S] [--seed N]");

QString Coverage(double c) { return QString::number(c, 'f', 3); }

} // namespace

int RunFill(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(args,
                                            {QStringLiteral("region"), QStringLiteral("shape"), QStringLiteral("size"),
                                             QStringLiteral("spacing"), QStringLiteral("seed")},
                                            {}, 1, 1, kUsage);
    const QString folder = cl.positional[0];

    // The Tile Filler's defaults: the first shape, 15 x 15, the closest spacing the filler allows.
    const Settings settings;
    AutoFillParams params;
    params.FillerScale = settings.FillerScale;
    params.CellPlanScale = settings.CellPlanScale;
    if (cl.has(QStringLiteral("shape")))
        params.Shape = ParseInt(cl.value(QStringLiteral("shape")), QStringLiteral("--shape"));
    if (cl.has(QStringLiteral("size"))) {
        const QString text = cl.value(QStringLiteral("size"));
        const QStringList parts = text.split(QLatin1Char(','));
        if (parts.size() > 2)
            throw Error(QStringLiteral("--size: expected W,H or W, got \"%1\"").arg(text));
        params.Width = ParseFloat(parts[0], QStringLiteral("--size"));
        params.Height = parts.size() == 2 ? ParseFloat(parts[1], QStringLiteral("--size")) : params.Width;
    }
    if (cl.has(QStringLiteral("spacing")))
        params.Spacing = ParseFloat(cl.value(QStringLiteral("spacing")), QStringLiteral("--spacing"));
    if (cl.has(QStringLiteral("seed"))) {
        bool ok = false;
        const QString text = cl.value(QStringLiteral("seed"));
        params.Seed = text.trimmed().toULongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("--seed: expected a whole number from 0 up, got \"%1\"").arg(text));
    }
    CheckAutoFillParams(params);

    Document doc;
    LoadProject(doc, folder, kLoadNoPictures); // rebuilds the regions of a loaded network
    if (doc.Network.RegionCount() == 0)
        throw Error(QStringLiteral("%1: the project has no regions to fill (draw lines across it, then trim)").arg(folder));
    std::vector<int> regions; // empty: all
    const QString which = cl.value(QStringLiteral("region"), QStringLiteral("all"));
    if (which != QLatin1String("all")) {
        const int k = ParseInt(which, QStringLiteral("--region"));
        if (k < 0 || k >= doc.Network.RegionCount())
            throw Error(QStringLiteral("--region: region %1 does not exist; the project has regions 0..%2")
                            .arg(k)
                            .arg(doc.Network.RegionCount() - 1));
        regions.push_back(k);
    }

    const AutoFillSummary summary = AutoFillRegions(doc.Network, regions, doc.Plan, params);
    WriteFileAtomic(QDir(folder).filePath(kCellPlanFileName), CellPlanToBytes(doc.Plan));

    QString text;
    for (const RegionFillResult& r : summary.Regions)
        text += QStringLiteral("region %1 tiles %2 coverage %3\n").arg(r.Region).arg(r.Tiles).arg(Coverage(r.Coverage));
    text += QStringLiteral("total regions %1 tiles %2 coverage %3\n")
                .arg(summary.Regions.size())
                .arg(summary.TilesPlaced)
                .arg(Coverage(summary.Coverage));
    Print(out, text);
    return 0;
}

} // namespace tess::cli
