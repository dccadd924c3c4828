#pragma once
// Lines of an SVG drawing (Inkscape and other drawing programs): Qt SVG renders the file into a
// paint device that records every shape it is asked to draw (paths with every command, arcs
// included, lines, polylines, polygons, rectangles, circles, ellipses) with the transform in force
// (nested groups, the viewBox). Each subpath becomes one polyline in picture pixels, its curves
// flattened within a tolerance. Text and pictures are left out.

#include "base/geometry.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace tess {

enum class SvgPlacement {
    Fit,        // scaled uniformly into the frame and centred, as plotter files are
    ActualSize, // at the drawing's own size in millimetres, from its top-left corner
};

// Where the lines go: the project's size and drawing resolution, and the frame the fit fills.
struct SvgTarget {
    int WidthPx = 0;
    int HeightPx = 0;
    float PPI = 50.8f;
    double FrameInset = 50.0;  // the fit fills the picture less this on every side
    double Tolerance = 0.25;   // curve flattening, picture pixels
};

inline constexpr qint64 kMaxSvgFileBytes = qint64(64) * 1024 * 1024;
inline constexpr qint64 kMaxSvgPoints = 2000000; // points of all polylines together

struct SvgLines {
    std::vector<std::vector<TPointF>> Polylines; // one per subpath; closed ones end on their start
    QSizeF SizeMm;    // the drawing's page in millimetres
    QRectF ViewBox;   // its user coordinates
    int Shapes = 0;   // shapes drawn by the file
};

// Reads an SVG file. A missing, unreadable, oversized or invalid file, a file with no drawable
// shape, or more than kMaxSvgPoints points throw tess::Error naming the file.
SvgLines ImportSvgFile(const QString& file, SvgPlacement placement, const SvgTarget& target);
// The same from the file's bytes; `source` names it in errors.
SvgLines ImportSvgBytes(const QByteArray& bytes, const QString& source, SvgPlacement placement,
                        const SvgTarget& target);

// The page size in millimetres and user-unit box of an SVG document, from the width, height and
// viewBox of its root element (CSS units: 96 px to the inch; a missing size is the viewBox in px;
// a missing viewBox is the size in px). Throws tess::Error naming `source` when there is no root
// svg element.
void SvgPage(const QByteArray& bytes, const QString& source, QSizeF& sizeMm, QRectF& viewBox);

} // namespace tess
