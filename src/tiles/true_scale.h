#pragma once
// True scale: a project's physical size follows from its pixel size and its ppi, so a library's
// nominal tile size (TileWidth x TileHeight in its SizeUnit) and a grout width in millimetres become
// sizes in the tile filler's units (cell-plan units = picture pixels x FillerScale).

#include "tiles/tilelib_format.h"

#include <optional>

namespace tess {

inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr float kDefaultGroutMm = 2.0f;
inline constexpr float kMaxGroutMm = 100.0f;

// A length in a library's unit (0 mm, 1 inch, 2 pixel) as picture pixels at `ppi`; nothing for an
// unknown unit, a ppi that is not positive (for mm and inch) or a length that is not a positive
// finite number.
std::optional<double> LengthInPixels(double length, int unit, double ppi);

// The library's tile size in cell-plan units: each side as LengthInPixels x fillerScale. Nothing
// when the header does not give a usable size.
struct TileSizeCells {
    float Width = 0.0f;
    float Height = 0.0f;
};
std::optional<TileSizeCells> LibraryTileSize(const TTileLibHead& head, double ppi, float fillerScale);

// The gap between tiles for a grout width in millimetres, in cell-plan units: never below
// kMinAutoFillSpacing (the closest gap the filler's overlap rule lets tiles keep), so a grout of 0
// gives the tightest gap there is. Throws Error for a width below 0 or above kMaxGroutMm, or a ppi
// that is not positive.
float GroutSpacing(double groutMm, double ppi, float fillerScale);

// The project's area in square metres at its ppi (0 for a ppi that is not positive).
double ProjectAreaM2(int widthPx, int heightPx, double ppi);

// An area in cell-plan units squared as square metres.
double CellAreaM2(double cellArea, double ppi, float fillerScale);

} // namespace tess
