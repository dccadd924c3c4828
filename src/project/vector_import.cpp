/*
 * Turns an SVG file into crack paths of the document as one recorded step, and collects what an
 * export of the document needs. The file is read against the project's pixel frame and drawing
 * resolution before anything is recorded, so a file that cannot be read throws without touching
 * the network.
 */
#include "project/vector_import.h"

#include "crack/point_runs.h"
#include "project/document.h"

namespace tess {

SvgImportSummary ImportSvgCommand(Document& doc, const QString& file, SvgPlacement placement)
{
    SvgTarget target;
    target.WidthPx = doc.Prjcfg.WidthPx;
    target.HeightPx = doc.Prjcfg.HeightPx;
    target.PPI = doc.DrawingPPI();
    const SvgLines lines = ImportSvgFile(file, placement, target); // changes nothing

    SvgImportSummary summary;
    summary.Subpaths = int(lines.Polylines.size());
    summary.SizeMm = lines.SizeMm;
    summary.PathsBefore = doc.Network.CrackCount();
    // PathsBefore is taken before the step runs. An Error from adding the runs comes back with the
    // file name put in front of its message.
    doc.Record(kStepImportSvg, kPartNetwork, [&] {
        try {
            AddPointRunsAsPaths(doc.Network, lines.Polylines); // all or nothing
        } catch (const Error& e) {
            throw Error(QStringLiteral("%1: %2").arg(file, e.message()));
        }
    });
    summary.PathsAfter = doc.Network.CrackCount();
    return summary;
}

DesignExport DesignOf(const Document& doc)
{
    DesignExport d;
    d.WidthPx = doc.Prjcfg.WidthPx;
    d.HeightPx = doc.Prjcfg.HeightPx;
    d.PPI = doc.DrawingPPI();
    d.Network = &doc.Network;
    d.Plan = &doc.Plan;
    return d;
}

} // namespace tess
