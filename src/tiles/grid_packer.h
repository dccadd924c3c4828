#pragma once
// The lattice flow of automatic filling ("grid"): the tile's densest lattice turned to the region's
// main edge directions (and a few seeded random ones) and shifted row by row, keeping the placement
// with the most whole tiles; then tiles laid against the outline where the lattice left room, and
// tiles in the gaps inside, each one kept only when it fits.

#include "tiles/fill_indexes.h"
#include "geometry/polygon_clip.h"
#include "tiles/fill_lattice.h"

#include <optional>
#include <vector>

namespace tess::fill {

// Packs one region (cell-plan units relative to FillerOrigin, holes likewise) with whole tiles.
// Nothing when the progress callback stopped it. With `frames`, the frames of the chosen lattice
// (TileFrame) come back too, and every row keeps to them; with `room` (FillRoom of the region) as
// well and a grid of rectangles, the grid is the one whose slots cut to the room cover most of it.
std::optional<std::vector<PlacedTile>> PackGrid(const AutoFiller::Lattice& lat, const AutoFillParams& params,
                                                const TcrackRegion& shape, const std::vector<TcrackRegion>& holes, int k,
                                                const AutoFillProgress& progress, std::vector<TileFrame>* frames,
                                                const Polygons* room = nullptr);

} // namespace tess::fill
