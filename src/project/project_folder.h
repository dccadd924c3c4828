#pragma once
// The project folder: its fixed file names, the whole-project save and load, and the parts of a
// load and save that the command line uses on the configuration record and the crack network.

#include <QImage>
#include <QString>
#include <QStringList>

namespace tess {

class Document;

inline const QString kPrjcfgFileName = QStringLiteral("Prjcfg.dat");
inline const QString kSourceOrgFileName = QStringLiteral("mainsource_org.png");
inline const QString kSourceReadyFileName = QStringLiteral("mainsource_Ready.png");
inline const QString kVectorFileName = QStringLiteral("vector.VLdata");
inline const QString kCellPlanFileName = QStringLiteral("cellplan.Celldata");

// Writes the project into `folder`, replacing files of the same names: "Prjcfg.dat";
// "mainsource_org.png" (SrcOrgBitmap) and "mainsource_Ready.png" (SrcReadyBitmap) as PNG;
// "vector.VLdata"; "cellplan.Celldata". A project without a source picture (nothing loaded,
// nothing cropped) writes no pictures, and pictures left in the folder by an earlier save are
// removed so that a later load does not take them for this project's. The files are one group
// (project_guard.h): after a failure or a crash the folder holds all the old files or all the new
// ones, and the folder's lock is held for the save. On success doc.ProjectFolder := folder and the
// document counts as saved.
// Throws Error when the folder does not exist, another Tessarine holds it, or a file cannot be
// written; nothing changed then.
void SaveProject(Document& doc, const QString& folder);

// What a load found, for the caller to show: which files were read, and the region listing of the
// rebuild that follows a loaded network.
struct ProjectLoadReport {
    bool ConfigLoaded = false;   // "Prjcfg.dat" replaced the record
    bool OriginalLoaded = false; // "mainsource_org.png" replaced SrcOrgBitmap (show it in the loader)
    bool ReadyLoaded = false;    // "mainsource_Ready.png" was read; otherwise the ready picture is white
    bool ReadyRescaled = false;  // ...and had to be scaled to the project size
    bool VectorLoaded = false;   // "vector.VLdata" replaced the network; regions rebuilt
    bool CellPlanLoaded = false; // "cellplan.Celldata" replaced the cell plan
    QStringList RegionListing;   // the rebuild's lines ("id ... Region ...", "Total...")
};

// Reads the project files of `folder` into `doc`. Every file present is read and checked before
// anything of the open project changes, so a load that fails leaves the document exactly as it
// was. A missing file leaves its part as it is (a folder without a cell plan keeps the open one),
// except that a loaded record resets the network to
// the new size's border paths when there is no vector file, a missing ready picture gives a white
// one of project size, a ready picture of another size is scaled to the project size, and the
// mosaic picture becomes transparent at project size. DrawingPPI := the loaded resolution. The
// stored lines of the painting are kept. On success doc.ProjectFolder := folder, the project is
// ready and counts as saved.
// Throws Error naming the file: a folder that does not exist or holds none of the five files, a
// record refused by its checks (sizes 1..8000, positive resolution), an undecodable or oversized
// picture ("Loading bitmap failed (...)."), a refused vector or cell-plan file.
// Which pictures a load reads and makes. A caller that uses none of them (a command on the network
// or the cell plan) leaves them out: a part left out is neither read nor checked, and the
// document's picture stays as it was.
struct ProjectLoadParts {
    bool Original = true; // "mainsource_org.png" into SrcOrgBitmap
    bool Ready = true;    // "mainsource_Ready.png" (or the white picture) into SrcReadyBitmap
    bool Mosaic = true;   // the transparent mosaic picture at project size
};
inline constexpr ProjectLoadParts kLoadNoPictures{false, false, false};
inline constexpr ProjectLoadParts kLoadReadyAndMosaic{false, true, true};

ProjectLoadReport LoadProject(Document& doc, const QString& folder, const ProjectLoadParts& parts = {});

// The mosaic picture a load makes (ProjectLoadParts::Mosaic): transparent, width x height.
QImage NewMosaicPicture(int width, int height);

// Loads "Prjcfg.dat" (which must exist) and "vector.VLdata" (when present) of `folder` into `doc`:
// the record is read and checked first, the network is reset to the project's border paths and
// then replaced by the stored one. Regions are not rebuilt. Throws Error naming the file; `doc`
// is unchanged on error.
void LoadProjectRecordAndNetwork(Document& doc, const QString& folder);

// Writes "vector.VLdata" of `folder` atomically.
void SaveProjectNetwork(const Document& doc, const QString& folder);

} // namespace tess
