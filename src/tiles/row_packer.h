#pragma once
// The outline flow of automatic filling ("outline", opus vermiculatum): the first row of tiles runs
// along the region's outline half a spacing inside it, each next row along the previous one, the
// tiles turned with the row, inward until the middle is reached. Row k is the outline moved inward
// by k row pitches (a round-joined offset of the room left inside the outline, so it follows every
// bend); along it whole tiles are laid end to end wherever one fits, each kept only when it keeps
// the spacing from the outline and from every tile already laid.

#include "geometry/polygon_clip.h"
#include "tiles/fill_indexes.h"
#include "tiles/fill_lattice.h"

#include <optional>
#include <vector>

namespace tess::fill {

// The room tiles may take: the region (cell-plan units relative to FillerOrigin) without its holes,
// shrunk by half the spacing.
Polygons FillRoom(const TcrackRegion& shape, const std::vector<TcrackRegion>& holes, double spacing);

// Packs one region in rows along its outline. `room` is FillRoom of the same region. With
// `stations`, the places along every row where a tile goes or would go come back (where cut pieces
// continue the rows). Nothing when the progress callback stopped it.
std::optional<std::vector<PlacedTile>> PackRows(const AutoFiller::Lattice& lat, const AutoFillParams& params,
                                                const TcrackRegion& shape, const std::vector<TcrackRegion>& holes,
                                                const Polygons& room, const AutoFillProgress& progress,
                                                std::vector<TileFrame>* stations);

} // namespace tess::fill
