/*
 * Keeps a cut piece's mark and whole-tile box in the cell's unused reserved ints as raw float
 * bits, so the box is saved with the plan; CutPieceBox reads it back and refuses unusable values.
 */
#include "tiles/cut_piece_mark.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace tess {

namespace {

// bit_cast copies the float's exact bits, so values survive the int32 record unchanged.
std::int32_t Bits(float v) { return std::bit_cast<std::int32_t>(v); }
float Float(std::int32_t v) { return std::bit_cast<float>(v); }

} // namespace

bool IsCutPiece(const TCell& cell) { return cell.Reserved384[0] == kCellCutPiece; }

void MarkCutPiece(TCell& cell, const CutTileBox& box)
{
    cell.Reserved384[0] = kCellCutPiece;
    cell.Reserved384[1] = Bits(box.Centre.x);
    cell.Reserved384[2] = Bits(box.Centre.y);
    cell.Reserved384[3] = Bits(box.Width);
    // Height goes to Reserved380 because Reserved384's four slots are full, slot 0 holding the
    // mark.
    cell.Reserved380 = Bits(box.Height);
}

std::optional<CutTileBox> CutPieceBox(const TCell& cell)
{
    if (!IsCutPiece(cell))
        return std::nullopt;
    CutTileBox box;
    box.Centre = {Float(cell.Reserved384[1]), Float(cell.Reserved384[2])};
    box.Width = Float(cell.Reserved384[3]);
    box.Height = Float(cell.Reserved380);
    // Loaded bytes may decode to NaN, infinity or huge sides; such a box gives nothing.
    const auto side = [](float v) { return std::isfinite(v) && v > 0.0f && v <= kMaxCutTileSide; };
    if (!std::isfinite(box.Centre.x) || !std::isfinite(box.Centre.y) || std::fabs(box.Centre.x) > kMaxCutTileSide ||
        std::fabs(box.Centre.y) > kMaxCutTileSide || !side(box.Width) || !side(box.Height))
        return std::nullopt;
    return box;
}

} // namespace tess
