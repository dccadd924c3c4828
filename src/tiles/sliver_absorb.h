#pragma once
// Slivers absorbed by their neighbours: a part of the room left that is too small for a piece of
// its own (under the minimum share of a tile) often lies beside a cut piece whose tile does not
// reach it. That piece is cut again from its tile moved toward the sliver, from what the room and
// every other piece (grown by the spacing) leave, and replaces the old one when it holds more.
//
// All in cell-plan units relative to FillerOrigin, clipping through geometry/polygon_clip.h.

#include "tiles/cut_pieces.h"

namespace tess::fill {

// Grows the cut `pieces` into the slivers beside them; `whole` tiles stay as they are. Returns the
// number of pieces replaced. Pieces keep the spacing from each other and from the whole tiles, stay
// in the room, and keep at least `params.MinArea`.
int AbsorbSlivers(const Polygons& room, const std::vector<PlacedTile>& whole, std::vector<CutPiece>& pieces,
                  const CutParams& params);

} // namespace tess::fill
