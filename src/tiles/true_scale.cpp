/*
 * Converts lengths in a library's size unit into pixels at the project resolution, then into cell
 * sizes scaled by fillerScale, grout spacing, and areas in square metres. Most functions report
 * unusable input as nullopt or 0.0; GroutSpacing throws an Error instead.
 */
#include "tiles/true_scale.h"

#include "base/error.h"
#include "tiles/auto_fill.h"

#include <algorithm>
#include <cmath>

namespace tess {

std::optional<double> LengthInPixels(double length, int unit, double ppi)
{
    if (!(std::isfinite(length) && length > 0.0))
        return std::nullopt;
    // ppi matters only for mm and inch; pixel lengths pass through even at ppi 0.
    const bool physical = unit == 0 || unit == 1;
    if (physical && !(std::isfinite(ppi) && ppi > 0.0))
        return std::nullopt;
    switch (unit) {
    case 0:
        // 20 mm at 254 ppi: 20 / 25.4 * 254 = 200 pixels.
        return length / kMillimetresPerInch * ppi;
    case 1:
        return length * ppi;
    case 2:
        return length;
    default:
        return std::nullopt;
    }
}

std::optional<TileSizeCells> LibraryTileSize(const TTileLibHead& head, double ppi, float fillerScale)
{
    const auto w = LengthInPixels(double(head.TileWidth), head.SizeUnit, ppi);
    const auto h = LengthInPixels(double(head.TileHeight), head.SizeUnit, ppi);
    if (!w || !h)
        return std::nullopt;
    // Both sides must convert, or no size is returned.
    return TileSizeCells{float(*w * double(fillerScale)), float(*h * double(fillerScale))};
}

float GroutSpacing(double groutMm, double ppi, float fillerScale)
{
    // The negated range test also rejects NaN.
    if (!(groutMm >= 0.0 && groutMm <= kMaxGroutMm))
        throw Error(QStringLiteral("grout %1 mm is outside 0..%2 mm").arg(groutMm).arg(double(kMaxGroutMm)));
    if (!(std::isfinite(ppi) && ppi > 0.0))
        throw Error(QStringLiteral("the project's resolution %1 ppi gives no physical size").arg(ppi));
    const double cells = groutMm / kMillimetresPerInch * ppi * double(fillerScale);
    // Clamped up to kMinAutoFillSpacing, so zero grout still leaves the minimum spacing.
    return float(std::max(cells, double(kMinAutoFillSpacing)));
}

double ProjectAreaM2(int widthPx, int heightPx, double ppi)
{
    if (!(ppi > 0.0))
        return 0.0;
    // At 254 ppi a pixel is 0.0001 m, so 1000 x 1000 pixels cover 0.01 m².
    const double metresPerPixel = kMillimetresPerInch / ppi / 1000.0;
    return double(widthPx) * metresPerPixel * double(heightPx) * metresPerPixel;
}

double CellAreaM2(double cellArea, double ppi, float fillerScale)
{
    if (!(ppi > 0.0) || !(fillerScale > 0.0f))
        return 0.0;
    // Divided by fillerScale because each pixel spans fillerScale cells.
    const double metresPerCell = kMillimetresPerInch / ppi / 1000.0 / double(fillerScale);
    return cellArea * metresPerCell * metresPerCell;
}

} // namespace tess
