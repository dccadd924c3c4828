#pragma once
// The bill of materials of a rendered tile mosaic: every library tile the cell plan uses, with its
// name, colour and count, and what the whole order comes to from the library's figures per 1000
// tiles (raw and finished cost, weight).

#include "imaging/color.h"
#include "tiles/cell_plan.h"
#include "tiles/tilelib_format.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

namespace tess {

struct BomLine {
    int Tile = 0;  // index in the library
    QString Name;  // the tile's TileName
    TColor5 Color; // the tile's colour
    int Count = 0; // cells that use it
};

struct BillOfMaterials {
    QString LibraryName;
    QString TileSize;           // "20.00 x 20.00 mm": the library's nominal size in its own unit
    std::vector<BomLine> Lines; // tiles in use, by library index
    int TotalTiles = 0;         // sum of the counts
    int CellsWithoutTile = 0;   // cells whose Tile is -1 or not a tile of the library
    float CostRawPer1000 = 0.0f;  // the library's figures
    float CostDonePer1000 = 0.0f;
    float WeightPer1000 = 0.0f;   // kg
    double CostRaw = 0.0;       // TotalTiles x CostRaw / 1000, in the library's currency ("$")
    double CostDone = 0.0;      // TotalTiles x CostDone / 1000
    double Weight = 0.0;        // TotalTiles x Weight / 1000, kg
};

// Counts the tiles of `plan` against `lib` (the library the plan was rendered with).
BillOfMaterials MakeBillOfMaterials(const CellPlan& plan, const TTileLib& lib);

// "#RRGGBB".
QString ColorHex(TColor5 c);

// The totals as lines for a window or a terminal:
// "Tiles: N", "Cost (Raw): X $", "Cost (Done): X $", "Weight: X Kg", and, when some cells have no
// tile, "Cells without a tile: N".
QStringList BomTotalsText(const BillOfMaterials& bom, const QLocale& locale = QLocale());

// The CSV file (comma-separated, RFC 4180 quoting, '.' as decimal point, CRLF line ends):
//   Tile,Name,Color,Count,Cost raw ($),Cost done ($),Weight (kg)
//   one row per tile in use with its count's costs and weight,
//   Total,<library name>,,<tiles>,<cost raw>,<cost done>,<weight>
// Money and weight with two decimals.
QByteArray BomCsv(const BillOfMaterials& bom);

// Writes BomCsv atomically to `path`.
void SaveBomCsv(const BillOfMaterials& bom, const QString& path);

} // namespace tess
