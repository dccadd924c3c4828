#pragma once
// The fixed file names of a project folder and the parts of a folder load and save that work on the
// configuration record and the crack network.

#include <QString>

namespace tess {

class Document;

inline const QString kPrjcfgFileName = QStringLiteral("Prjcfg.dat");
inline const QString kSourceOrgFileName = QStringLiteral("mainsource_org.png");
inline const QString kSourceReadyFileName = QStringLiteral("mainsource_Ready.png");
inline const QString kVectorFileName = QStringLiteral("vector.VLdata");
inline const QString kCellPlanFileName = QStringLiteral("cellplan.Celldata");

// Loads "Prjcfg.dat" (which must exist) and "vector.VLdata" (when present) of `folder` into `doc`:
// the record is read and checked first, the network is reset to the project's border paths and
// then replaced by the stored one. Regions are not rebuilt. Throws Error naming the file; `doc`
// is unchanged on error.
void LoadProjectRecordAndNetwork(Document& doc, const QString& folder);

// Writes "vector.VLdata" of `folder` atomically.
void SaveProjectNetwork(const Document& doc, const QString& folder);

} // namespace tess
