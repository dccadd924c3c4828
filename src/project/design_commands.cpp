/*
 * Wraps each design command in Document::Record, so its effect on the crack network or the ready
 * picture becomes one named undo step, and a command that leaves the design unchanged records
 * nothing.
 */
#include "project/design_commands.h"

#include "crack/path_ends.h"
#include "crack/regions.h"
#include "crack/vector_file.h"
#include "project/document.h"
#include "project/source_picture.h"

namespace tess {

void DeleteSelectedLinesCommand(Document& doc)
{
    doc.Record(kStepDelLine, kPartNetwork, [&] { DeleteSelectedPaths(doc.Network); });
}

void TrimAllCommand(Document& doc)
{
    doc.Record(kStepTrimAll, kPartNetwork, [&] { TrimAll(doc.Network); });
}

void LoadVectorCommand(Document& doc, const QString& fileName, QStringList& listing)
{
    doc.Record(kStepLoadVector, kPartNetwork, [&] {
        LoadVectorFile(doc.Network, fileName); // all or nothing
        // Runs inside the same recorded step as the load, so one undo restores both the paths and
        // the regions that kPartNetwork covers.
        RebuildRegions(doc.Network, listing);
    });
}

bool UseCropCommand(Document& doc, const CropEditor& crop, float sceneScale)
{
    bool applied = false;
    // Record returns nothing, so the lambda sets `applied` itself.
    doc.Record(kStepUseCrop, kPartReadyPicture, [&] { applied = ApplyCrop(doc, crop, sceneScale); });
    return applied;
}

} // namespace tess
