#pragma once
// The densest lattice of a tile shape: the motif (the tile alone, or paired with a half-turned
// twin as triangles pair into parallelograms), its step along a row, the pitch and shift of the
// rows, worked out once per shape and size with the spacing as the gap between neighbours.

#include "tiles/auto_fill.h"
#include "tiles/fill_geometry.h"

#include <vector>

namespace tess {

namespace fill {

// A tile of the repeating motif: offset and angle in the lattice frame (rows run along x).
struct MotifTile {
    Vec offset;
    double angle = 0.0;
};

} // namespace fill

// The densest lattice found for the tile: the motif's tiles repeat at RowStep along x; row r lies
// at y = r RowPitch, shifted along x by r RowShift (any shift when RowsFree).
struct AutoFiller::Lattice {
    fill::Poly Base;                    // the tile at angle 0, cell-plan units
    double TileArea = 0.0;
    std::vector<fill::MotifTile> Motif; // lattice frame
    double RowStep = 0.0;
    double RowPitch = 0.0;
    double RowShift = 0.0;
    bool RowsFree = false;        // rows are apart by their bands: each may shift on its own
    double Density = 0.0;
    std::vector<double> EdgeDirs; // edge directions of the motif's tiles, lattice frame, mod pi
    double Radius = 0.0;          // largest distance of a vertex from the tile origin
    double MinSide = 0.0;         // smallest extent of the tile across an edge normal
};

namespace fill {

// Works out the densest lattice for the parameters' shape, size and spacing; throws Error when
// there is none.
AutoFiller::Lattice FindLattice(const AutoFillParams& params);

// Distinct edge directions of a polygon, modulo pi.
std::vector<double> EdgeDirections(const Poly& base);

} // namespace fill

} // namespace tess
