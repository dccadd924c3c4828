#pragma once
// Painting a project-size layer onto the canvas: only the part a paint event exposes, straight from
// the layer's own pixels, at the canvas zoom. PaintLayerReference is the straightforward way it is
// checked against: the whole picture drawn under a clip to the exposed part.

#include <QImage>
#include <QRegion>

class QPainter;

namespace tess {

// Draws `picture` (any format; picture pixel (x, y) lands at logical (x, y) x scale) into the
// painter's device within `exposed` (logical units of the painter's current coordinate system).
// `smooth` resamples bilinearly (for a zoom other than one device pixel per picture pixel). Only
// the picture pixels under the exposed rectangles are read, with a margin for the resampling, so
// the result equals drawing the whole picture clipped to `exposed`. The painter's opacity applies.
void PaintLayerPart(QPainter& painter, const QImage& picture, const QRegion& exposed, double scale, bool smooth);

// A layer of one colour over `size` picture pixels, painted within `exposed` as PaintLayerPart
// paints a picture of that colour; nothing is drawn for a fully transparent colour.
void PaintClearLayerPart(QPainter& painter, QRgb colour, QSize size, const QRegion& exposed, double scale, bool smooth);

// The reference: the whole picture drawn under a clip to `exposed`.
void PaintLayerReference(QPainter& painter, const QImage& picture, const QRegion& exposed, double scale, bool smooth);

// A Format_ARGB32 picture of at most 256 distinct colours (the edge layer has three) as
// Format_Indexed8 with exactly those colours in its table: a quarter of the memory, and the same
// pixels when read or painted. Any other picture is returned as it is.
QImage IndexedIfFewColours(const QImage& picture);

} // namespace tess
