#pragma once
// Drawing the crack network: every path into a bitmap (the vector layer and the magnifier), the
// outline of the selected regions over the canvas, and the region preview with one random colour
// per region. Every operation maps a picture point p to the target as (p + o) * s.

#include "base/random.h"
#include "base/settings.h"
#include "crack/crack_network.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace tess {

// Clears `bitmap` (Format_ARGB32) to transparent and draws every path in index order.
void DrawCrackPaths(QImage& bitmap, const CrackNetwork& net, float s, TPointF o, const TDisplayOption& option);

// One path onto a bitmap: its segments in the path's colour (selected over border over single
// head over plain), its index in a 40 x 20 label box when ShowLineID is set, and a circle of
// radius 5 at each end.
void DrawCrackPath(QImage& bitmap, const TcrackPathA& path, float s, TPointF o, const TDisplayOption& option);
// The same within a drawing pass that is already open.
void DrawCrackPath(QPainter& painter, const TcrackPathA& path, float s, TPointF o, const TDisplayOption& option);

// The outline of every selected region.
void DrawSelectedRegions(QPainter& painter, const CrackNetwork& net, float s, TPointF o, const TDisplayOption& option);

// A region's closed outline, 5 wide in RegionSelectedColor at opacity 0.75, not filled. The
// painter's pen width, brush and opacity are as before afterwards; its pen colour stays the
// region colour.
void DrawRegionOutline(QPainter& painter, const TcrackRegion& region, float s, TPointF o,
                       const TDisplayOption& option);

// Resizes `bitmap` to width x height, clears it to opaque white and fills every region in index
// order with an opaque colour drawn from `random` (0xFF000000 plus a value in 0..0xFFFFFE), its
// holes left out. With `markUnassigned` the framed area is first shaded (grey with dark hatching),
// so that what no region covers stays shaded, and the paths that block faces (BlockingPaths) are
// drawn over everything in red; the colours drawn from `random` are the same either way.
void DrawRegionPreview(QImage& bitmap, const CrackNetwork& net, int width, int height, Random& random,
                       bool markUnassigned = false);

// The shading of the area in no region and the red of blocking paths in the preview.
inline constexpr AlphaColor kUnassignedShade = 0xFFC8C8C8;
inline constexpr AlphaColor kUnassignedHatch = 0xFF707070;
inline constexpr AlphaColor kBlockingPathColor = 0xFFE00000;

// A region as a painter path (outline and holes, odd-even fill), each point mapped as (p + o) * s:
// fill it, or clip to it, to cover the region and nothing in its holes.
QPainterPath RegionPainterPath(const TcrackRegion& region, float s = 1.0f, TPointF o = {});

} // namespace tess
