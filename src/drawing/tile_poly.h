#pragma once
// One tile outline laid along a line: a small polygon in picture pixels.

#include "base/geometry.h"

#include <cstddef>
#include <cstdint>

class QPainter;

namespace tess {

inline constexpr int kTilePolyPoints = 100; // outline point slots of one tile

struct TtilePoly {
    TPointF Center;                 // centre of the tile, picture pixels
    std::uint8_t Reserved[8] = {};  // zero, kept for the record's layout
    std::int32_t Count = 0;         // outline points in use, Pts[0..Count-1]
    TPointF Pts[kTilePolyPoints];   // outline points, in order
};
static_assert(sizeof(TtilePoly) == 820);
static_assert(offsetof(TtilePoly, Count) == 16 && offsetof(TtilePoly, Pts) == 20);

// Strokes the closed polygon through Pts[0..3] with the painter's current pen at opacity 1.
// Tiles along lines are rectangles, so only the first four points are drawn.
void DrawTile(const TtilePoly& tile, QPainter& canvas);

} // namespace tess
