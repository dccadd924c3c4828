#pragma once
// The design at its true size, for drawing programs, laser cutters and waterjets: the frame of the
// picture, the crack paths, the region numbers and the tile cells with their tile codes, each in a
// layer of its own, measured in millimetres at the project's drawing resolution.
//
// SVG: width and height in "mm" with a viewBox of the same millimetres, so one user unit is one
// millimetre; every layer is a group Inkscape shows as a layer ("Frame", "Crack paths",
// "Region numbers", "Cells"). PDF: one page of the picture's size in millimetres, the layers drawn
// in the same order.

#include "crack/crack_network.h"
#include "tiles/cell_plan.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tess {

struct DesignExport {
    int WidthPx = 0;     // the picture, pixels
    int HeightPx = 0;
    float PPI = 50.8f;   // drawing resolution: millimetres = pixels x 25.4 / PPI
    const CrackNetwork* Network = nullptr;
    const CellPlan* Plan = nullptr; // may be null: no cells
    float CellPlanScale = kDefaultCellPlanScale; // picture pixels per cell-plan unit
    // The code written on a cell for a library tile index (>= 0); empty: "T" and the index.
    std::function<QString(int tile)> TileCode;
};

// Millimetres per picture pixel. Throws tess::Error for a resolution that is not positive.
double ExportScale(float ppi);

// Throws tess::Error (naming what is wrong) for a size or resolution that is not positive or a
// missing network.
void CheckDesignExport(const DesignExport& design);

// The SVG text of the design.
QByteArray DesignSvg(const DesignExport& design);

// Writes the SVG, or a one-page PDF, atomically. Throws tess::Error naming the file.
void WriteDesignSvg(const DesignExport& design, const QString& file);
void WriteDesignPdf(const DesignExport& design, const QString& file);

// Where a region's number is written: the centroid of its outline (the middle of its box when the
// outline has no area).
TPointF RegionLabelPoint(const TcrackRegion& region);

} // namespace tess
