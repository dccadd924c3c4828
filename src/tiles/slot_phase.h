#pragma once
// Where a grid of rectangular tile slots lies over a region's room: the shift of the grid (within
// one step along the rows and one pitch across them) that covers most of the room once each slot
// is cut to it. A slot counts the area of its tile cut to the room, the whole tile when that is
// all of it, nothing when the cut is below the smallest piece kept.
//
// All in the lattice frame (rows along x), cell-plan units. The room's loops are clipped to each
// slot's box by half-planes (x >= left, x <= right, y >= bottom, y <= top, in that order); the
// fast form clips a column once and then each of its slots, the reference clips every slot from
// the whole room; both do the same arithmetic and agree exactly.

#include "geometry/polygon_clip.h"
#include "tiles/fill_geometry.h"

#include <vector>

namespace tess::fill {

struct SlotGrid {
    double Step = 0.0;  // slot centres repeat at this along x...
    double Pitch = 0.0; // ...and at this along y
    Vec TileLo, TileHi; // the tile's box around its slot centre
    double MinArea = 0.0; // smallest cut that counts
};

// What the slots centred at phase + (i Step, j Pitch) cover of `room` (lattice frame).
double SlotCover(const Polygons& room, const SlotGrid& grid, Vec phase);
double SlotCoverReference(const Polygons& room, const SlotGrid& grid, Vec phase);

struct SlotPhase {
    Vec Phase;            // in [0, Step) x [0, Pitch)
    double Covered = 0.0; // SlotCover at Phase
    int Room = 0;         // which of the rooms
};

// The phase covering most: a coarse search over the cell of phases of every room (the same room
// turned to each angle tried), then the best few refined. Ties go to the earlier room.
SlotPhase BestSlotPhase(const std::vector<Polygons>& rooms, const SlotGrid& grid);
SlotPhase BestSlotPhase(const Polygons& room, const SlotGrid& grid);

} // namespace tess::fill
