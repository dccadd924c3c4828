#pragma once
// Vector files into and out of a project's design: an SVG drawing handed over to the crack network
// as one undoable step, and the design exported at its true size.

#include "drawing/svg_import.h"
#include "output/design_export.h"

#include <QString>

namespace tess {

class Document;

inline const QString kStepImportSvg = QStringLiteral("Import SVG");

struct SvgImportSummary {
    int Subpaths = 0;    // polylines handed over
    int PathsBefore = 0; // crack paths before and after the import
    int PathsAfter = 0;
    QSizeF SizeMm;       // the drawing's page
};

// Reads the SVG file and hands every subpath over to the document's crack network (crossings
// cut), fitted into the frame or at its actual size; recorded as one undo step "Import SVG". A file
// that cannot be read, has nothing to draw or would overfill the path table changes nothing and
// throws tess::Error naming the file.
SvgImportSummary ImportSvgCommand(Document& doc, const QString& file, SvgPlacement placement);

// What an export of the document shows: its picture size and drawing resolution, its crack network
// with the regions of the last rebuild, and its cell plan.
DesignExport DesignOf(const Document& doc);

} // namespace tess
