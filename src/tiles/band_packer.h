#pragma once
// Rows of cut tiles along the outline (the outline flow with cut pieces, for rectangular tiles):
// the first row runs along the room's outline, each next one along the edge the previous row left
// (the room less every laid piece grown by the spacing), inward until nothing is left.
//
// A row walks each loop of what is left. Convex corners sharper than a few tens of degrees end a
// run: the pieces on either side of a corner meet at its bisector, a spacing apart. Along a run the
// tiles are laid end to end, each with its outer edge on the chord of the loop it spans (so tiles
// turn with the row), a spacing of arc between them. Neighbours are parted by one cut line through
// the middle of the gap, across the loop: on a bend the tiles become keystones a spacing apart all
// along, as a mosaicist cuts them for a curve. A tile the cuts and the room leave whole is laid
// whole (nudged inward by up to a spacing when only the room's edge shaves it); what is left of
// any other becomes cut pieces (tiles/cut_pieces.h SplitCut).
//
// Every piece is clipped to the room less every piece laid before grown by the spacing (mitred,
// so it holds every point within the spacing): pieces keep the spacing from each other and half of
// it from the outline by construction.

#include "geometry/polygon_clip.h"
#include "tiles/cut_pieces.h"
#include "tiles/fill_indexes.h"
#include "tiles/fill_lattice.h"

#include <vector>

namespace tess::fill {

struct BandPacking {
    std::vector<PlacedTile> Whole;
    std::vector<CutPiece> Pieces;
    std::vector<TileFrame> Stations; // every tile laid, whole or cut: where the gap pass looks for angles
    bool Stopped = false;            // the progress callback asked to stop
};

// True when the lattice's motif is one rectangle: the rows of cut tiles need one.
bool BandsFit(const AutoFiller::Lattice& lat);

// Lays the rows in `room` (FillRoom of the region). Pieces below `minArea` are left out.
BandPacking PackBands(const AutoFiller::Lattice& lat, double spacing, const Polygons& room, double minArea,
                      FillPoll* poll = nullptr);

} // namespace tess::fill
