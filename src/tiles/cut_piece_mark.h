#pragma once
// Cut pieces in the cell plan. A cut piece is a cell like any other (convex, at most 8 corners,
// Pos inside it) whose record says, in bytes the cell format leaves unused, that it was cut from a
// whole tile and where that tile lay, so its tile picture can be drawn at the tile's own size and
// cut to the piece, and a bill of materials can count it apart from whole tiles:
//
//   offset 384  int32   1 for a cut piece (0 in every whole tile, as the format has it)
//   offset 388  float32 x of the whole tile's box centre minus Pos, in the tile's own frame
//   offset 392  float32 y of the same, cell-plan units (the frame turned by CellAngle)
//   offset 396  float32 width of the whole tile's box, cell-plan units
//   offset 380  float32 height of the whole tile's box, cell-plan units
//
// Every other field has its usual meaning; HalfSize is the half side of the colour sample square,
// no larger than the tile's and small enough to stay near a sliver.

#include "base/geometry.h"
#include "tiles/cell_plan.h"

#include <optional>

namespace tess {

inline constexpr std::int32_t kCellCutPiece = 1;

// Where a cut piece's whole tile lay, relative to the piece.
struct CutTileBox {
    TPointF Centre; // the tile box's centre minus Pos, tile frame, cell-plan units
    float Width = 0.0f;
    float Height = 0.0f;
};

// True when the cell is marked as a cut piece.
bool IsCutPiece(const TCell& cell);

// Marks the cell as a cut piece of a tile with the box `box`.
void MarkCutPiece(TCell& cell, const CutTileBox& box);

// The whole tile's box of a cut piece; nothing for a whole tile or when the stored box is not a
// usable one (a number that is not finite, a side not above 0 or above kMaxCutTileSide).
std::optional<CutTileBox> CutPieceBox(const TCell& cell);

inline constexpr float kMaxCutTileSide = 10000.0f;

} // namespace tess
