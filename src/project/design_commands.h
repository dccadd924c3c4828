#pragma once
// The main window's commands on the design, each recorded in the document's history as one
// undoable step under the name the Undo entry shows ("Undo Trim All").

#include <QString>
#include <QStringList>

namespace tess {

class CropEditor;
class Document;

// Names of the recorded steps.
inline const QString kStepDelLine = QStringLiteral("Del Line");
inline const QString kStepTrimAll = QStringLiteral("Trim All");
inline const QString kStepClear = QStringLiteral("Clear");
inline const QString kStepLoadVector = QStringLiteral("Load Vector Drawing");
inline const QString kStepUseCrop = QStringLiteral("Use Crop");
inline const QString kStepSaveTiles = QStringLiteral("Save Changes");
inline const QString kStepLoadCellPlan = QStringLiteral("Load Cellplan");
inline const QString kStepTagCells = QStringLiteral("Tag Cells");

// "Del Line": deletes every selected path that is not a border path.
void DeleteSelectedLinesCommand(Document& doc);

// "Trim All": deletes every path with a free end and rebuilds the end table.
void TrimAllCommand(Document& doc);

// The vector "Load": the paths of the file replace the network's, then the regions are rebuilt
// (their listing lines appended to `listing`). A file that cannot be read changes nothing; an
// Error of the rebuild leaves the loaded paths (recorded, so an undo brings the old ones back).
void LoadVectorCommand(Document& doc, const QString& fileName, QStringList& listing);

// "Use Crop": the crop cut into the ready picture (ApplyCrop); false, with nothing recorded, when
// there was nothing to cut.
bool UseCropCommand(Document& doc, const CropEditor& crop, float sceneScale);

} // namespace tess
