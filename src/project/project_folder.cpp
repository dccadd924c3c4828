/*
 * Saves and loads a project folder's five fixed files to and from a Document. SaveProject encodes
 * every file into one FileGroupCommit while holding the folder's lock, so the set is replaced
 * together. LoadProject settles the folder, reads each present file into locals, and assigns them
 * to the document only after every read succeeded, so a thrown Error leaves it untouched. The
 * record's pixel size, loaded or current, sizes the white or rescaled ready picture, the reset
 * network and the mosaic. LoadProjectRecordAndNetwork and SaveProjectNetwork do the same for the
 * record and the network alone.
 */
#include "project/project_folder.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "base/file_group.h"
#include "crack/regions.h"
#include "crack/vector_file.h"
#include "project/document.h"
#include "project/project_guard.h"
#include "project/source_picture.h"
#include "tiles/cell_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace tess {

void SaveProject(Document& doc, const QString& folder)
{
    // A folder removed since it was chosen is an error the user must see, not a silent no-op.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw Error(QStringLiteral("%1: the project folder does not exist; nothing was saved").arg(folder));
    const QDir dir(folder);
    // The lock lives until the function returns, so it covers the whole commit; taking it also
    // finishes or undoes a commit a crash interrupted.
    const auto lock = LockProjectFolder(folder);

    // Every file is encoded first, then all of them replace the old ones as one group.
    FileGroupCommit group(dir.filePath(kProjectJournalFileName));
    group.Write(dir.filePath(kPrjcfgFileName), PrjcfgToBytes(doc.Prjcfg));

    const QString orgPath = dir.filePath(kSourceOrgFileName);
    const QString readyPath = dir.filePath(kSourceReadyFileName);
    const bool writeOrg = !doc.SrcOrgBitmap.isNull();
    // A ready picture is written only alongside an original or a crop, so a project whose ready
    // picture is the white placeholder (no original, ReadyHasPicture false) writes neither
    // picture.
    const bool writeReady = (writeOrg || doc.ReadyHasPicture) && !doc.SrcReadyBitmap.isNull();
    // A null image tells AddSourcePictures to skip that file; the removals below then drop any
    // copy left by an earlier save.
    AddSourcePictures(group, writeOrg ? doc.SrcOrgBitmap : QImage(), doc.SrcOrgOrigin, orgPath,
                      writeReady ? doc.SrcReadyBitmap : QImage(), readyPath);
    if (!writeOrg)
        group.Remove(orgPath); // an earlier save's picture must not be taken for this project's
    if (!writeReady)
        group.Remove(readyPath);

    group.Write(dir.filePath(kVectorFileName), VectorFileBytes(doc.Network));
    group.Write(dir.filePath(kCellPlanFileName), CellPlanToBytes(doc.Plan));
    // The folder path and saved state are set only after Commit returns, so a throw from any
    // encoding or write leaves them as they were.
    group.Commit();

    doc.ProjectFolder = folder;
    doc.MarkSaved();
}

ProjectLoadReport LoadProject(Document& doc, const QString& folder, const ProjectLoadParts& parts)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw Error(QStringLiteral("%1: no such project folder").arg(folder));
    // Settling comes before any file is looked at, so the files read are not those of a
    // half-finished commit when no other process holds the lock.
    SettleProjectFolder(folder);
    const QDir dir(folder);
    const auto present = [&](const QString& name) { return QFileInfo::exists(dir.filePath(name)); };
    const QString names[] = {kPrjcfgFileName, kSourceOrgFileName, kSourceReadyFileName, kVectorFileName,
                             kCellPlanFileName};
    // Only a folder with none of the five names is refused; one holding any of them loads, and the
    // parts it lacks keep their current state.
    if (!std::any_of(std::begin(names), std::end(names), present))
        throw Error(QStringLiteral("%1: not a project folder (it holds none of %2)")
                        .arg(folder, QStringList(std::begin(names), std::end(names)).join(QStringLiteral(", "))));

    // Everything is read into these first; the document changes only once all of it was accepted.
    ProjectLoadReport report;
    // Starting from the current record means a folder without Prjcfg.dat sizes everything below by
    // the open project's W and H.
    Tprjcfg cfg = doc.Prjcfg;
    if (present(kPrjcfgFileName)) {
        LoadPrjcfg(cfg, dir.filePath(kPrjcfgFileName)); // checked before it replaces anything
        report.ConfigLoaded = true;
    }
    const int W = cfg.WidthPx;
    const int H = cfg.HeightPx;

    QImage org;
    PictureOrigin orgOrigin;
    if (parts.Original && present(kSourceOrgFileName)) {
        org = ReadSourcePicture(dir.filePath(kSourceOrgFileName), orgOrigin);
        report.OriginalLoaded = true;
    }

    QImage ready;
    if (parts.Ready && present(kSourceReadyFileName)) {
        ready = LoadPictureFile(dir.filePath(kSourceReadyFileName));
        report.ReadyLoaded = true;
        // Example: a 1000×800 file in a 2000×1600 project is stretched to 2000×1600, ignoring its
        // aspect ratio, and ReadyRescaled is set.
        if (ready.size() != QSize(W, H)) {
            // The mosaics read the ready picture at project coordinates.
            ready = ready.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
            report.ReadyRescaled = true;
        }
    } else if (parts.Ready) {
        // A project saved before any picture was loaded: the reference stays white.
        ready = QImage(W, H, QImage::Format_ARGB32);
        ready.fill(0xFFFFFFFFu);
    }

    std::optional<CrackNetwork> net;
    // A loaded record may change the size, so the network restarts from the border paths of the
    // new W×H; without a record, a vector file is read over a copy of the open network.
    if (report.ConfigLoaded) {
        net.emplace();
        ResetCrackNetwork(*net, W, H);
    }
    if (present(kVectorFileName)) {
        if (!net)
            net = doc.Network;
        LoadVectorFile(*net, dir.filePath(kVectorFileName));
        // Regions are rebuilt only after a vector file; a network that was only reset gets no
        // rebuild and RegionListing stays empty.
        RebuildRegions(*net, report.RegionListing);
        report.VectorLoaded = true;
    }

    std::optional<std::vector<TCell>> cells;
    if (present(kCellPlanFileName)) {
        cells = ReadCellPlanFile(dir.filePath(kCellPlanFileName));
        report.CellPlanLoaded = true;
    }

    QImage mosaic;
    if (parts.Mosaic)
        mosaic = NewMosaicPicture(W, H);

    // Commit.
    doc.Prjcfg = cfg;
    // Only a loaded record changes the drawing resolution; otherwise the record assigned above is
    // the document's own unchanged copy.
    if (report.ConfigLoaded)
        doc.SetDrawingPPI(cfg.ppi); // lines and G-code follow the loaded project's resolution
    if (report.OriginalLoaded) {
        doc.SrcOrgBitmap = std::move(org);
        doc.SrcOrgOrigin = orgOrigin;
    }
    // ReadyHasPicture follows whether a file was read, so a white placeholder is not written by
    // the next SaveProject unless an original exists.
    if (parts.Ready) {
        doc.SrcReadyBitmap = std::move(ready);
        doc.ReadyHasPicture = report.ReadyLoaded;
    }
    if (net)
        doc.Network = std::move(*net);
    if (cells)
        doc.Plan.Cells = std::move(*cells);
    if (parts.Mosaic)
        doc.MosaicBitmap = std::move(mosaic);
    doc.ProjectFolder = folder;
    doc.ProjectReady = true;
    doc.MarkSaved();
    return report;
}

QImage NewMosaicPicture(int width, int height)
{
    QImage mosaic(width, height, QImage::Format_ARGB32);
    mosaic.fill(Qt::transparent);
    return mosaic;
}

// Unlike LoadProject, the record file is required, the network is always reset to its size before
// the optional vector file, regions are not rebuilt and the document is not marked saved.
void LoadProjectRecordAndNetwork(Document& doc, const QString& folder)
{
    const QDir dir(folder);
    const QString cfgPath = dir.filePath(kPrjcfgFileName);
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("%1: no such project folder").arg(folder));
    SettleProjectFolder(folder);
    if (!QFileInfo::exists(cfgPath))
        throw Error(QStringLiteral("%1: not a project folder (%2 is missing)").arg(folder, kPrjcfgFileName));

    Tprjcfg cfg = doc.Prjcfg;
    LoadPrjcfg(cfg, cfgPath);
    CrackNetwork net;
    ResetCrackNetwork(net, cfg.WidthPx, cfg.HeightPx);
    const QString vectorPath = dir.filePath(kVectorFileName);
    if (QFileInfo::exists(vectorPath))
        LoadVectorFile(net, vectorPath);

    doc.Prjcfg = cfg;
    doc.Network = std::move(net);
    doc.ProjectFolder = folder;
    doc.ProjectReady = true;
}

void SaveProjectNetwork(const Document& doc, const QString& folder)
{
    SaveVectorFile(doc.Network, QDir(folder).filePath(kVectorFileName));
}

} // namespace tess
