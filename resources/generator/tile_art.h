#pragma once
// Pictures of single tiles that look like their material, and the swatch sheets of a range.

#include "ranges.h"

#include <QImage>

#include <vector>

namespace tess::builtin {

inline constexpr int kTilePixels = 100; // tile pictures are 100 x 100, at 100 * i on the tile sheet
inline constexpr int kSwatchesPerRow = 5;

// One tile picture, opaque, Format_ARGB32. Deterministic: the same range and index give the same
// pixels on every run.
QImage PaintTile(const TileRange& range, int index);

// The swatch sheet: 5 swatches a row, each w x h: the tile picture in a w x w square over a strip
// with the tile's catalogue code.
QImage PaintSwatchSheet(const TileRange& range, const std::vector<QImage>& tiles, int w, int h);

} // namespace tess::builtin
