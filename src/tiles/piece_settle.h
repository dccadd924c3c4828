#pragma once
// Cut pieces settled into the grout left around them: a cut piece is what the room and its
// neighbours (grown by the spacing) leave of its tile, so moving or turning that tile a little can
// make the piece larger where the grout beside it is wider than the spacing (a wedge where a row
// meets the outline at a slant, a triangle where rows meet). Each piece beside such room is cut
// again from the best place of its tile near its own (a pattern search over shifts along the tile's
// axes and turns about the piece's centroid, by the exact area the tile would take), and replaces
// the old piece when it holds more.
//
// All in cell-plan units relative to FillerOrigin, clipping through geometry/polygon_clip.h.

#include "tiles/cut_boxes.h"
#include "tiles/cut_pieces.h"

namespace tess::fill {

// Settles the cut `pieces` into the room left beside them; `whole` tiles stay as they are. Returns
// the number of pieces replaced. Pieces keep the spacing from each other and from the whole tiles,
// stay in the room, keep at least `params.MinArea`, and stay turned within a few degrees of where
// they were.
int SettlePieces(const Polygons& room, const std::vector<PlacedTile>& whole, std::vector<CutPiece>& pieces,
                 const CutParams& params);

// Every hole left (room farther than the spacing from every tile and piece) of a few hundredths
// of a tile or more is filled again with the tiles and pieces around it: those are taken out and
// the room they and the hole leave is filled anew, greedily with the place of the most area near
// each of their tiles, kept when the new cuts hold more.
int RefillHoles(const Polygons& room, std::vector<PlacedTile>& whole, std::vector<CutPiece>& pieces, const CutParams& params);

// The exact area of a set (loops with holes, as the clipping functions give them) inside a convex
// polygon, by clipping each loop to the polygon's half planes.
double AreaInside(const Polygons& set, const Poly& convex);

// A set made ready for many such questions: its loops with their boxes, so loops whose box misses
// the polygon's are passed over (their clipped area is nil). Agrees with AreaInside.
class AreaSet {
public:
    explicit AreaSet(const Polygons& set);
    double Inside(const Poly& convex) const;

private:
    std::vector<std::vector<Vec>> loops_;
    std::vector<CutBox> boxes_;
};

} // namespace tess::fill
