#pragma once
// The bill of materials to order from: per colour of the library in use, the whole tiles and the
// cut pieces of the cell plan, the tiles needed (whole tiles + cut pieces / pieces per tile, plus
// a waste allowance, rounded up; a cut piece larger than 1 / pieces of its tile counts as a whole
// tile, as no other piece fits beside it), the order quantity rounded up to the library's pack where its
// minimum-order text states one ("1 sheet (225 tiles)", "1 box (0.5 m2)", "250 g"), and the cost
// and weight of what is ordered; totals, the area the cells cover and the project's area.
// The window and the CSV file show the same columns (OrderBillColumns).
//
// The plain count of tiles in use (tiles/bill_of_materials.h) stays as it is beside this.

#include "imaging/color.h"
#include "tiles/cell_plan.h"
#include "tiles/tilelib_format.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

namespace tess {

inline constexpr int kDefaultPiecesPerTile = 2;
inline constexpr int kMaxPiecesPerTile = 100;
inline constexpr double kDefaultWastePercent = 10.0;
inline constexpr double kMaxWastePercent = 1000.0;

struct OrderOptions {
    int PiecesPerTile = kDefaultPiecesPerTile; // cut pieces one tile yields
    double WastePercent = kDefaultWastePercent;
    double Ppi = 0.0;                          // the project's resolution (0: areas unknown)
    int ProjectWidthPx = 0;
    int ProjectHeightPx = 0;
    float CellPlanScale = kDefaultCellPlanScale;
};

// Throws Error for pieces per tile outside 1..kMaxPiecesPerTile or waste outside 0..kMaxWastePercent.
void CheckOrderOptions(const OrderOptions& options);

struct OrderLine {
    int Tile = 0;
    QString Name;
    TColor5 Color;
    int Whole = 0;   // whole tiles of this colour in the plan
    int Cut = 0;     // cut pieces of this colour
    int Needed = 0;  // tiles needed, waste included
    int Packs = 0;   // packs ordered (0 when the library states no pack)
    int Order = 0;   // tiles ordered
    double CostRaw = 0.0;
    double CostDone = 0.0;
    double Weight = 0.0; // kg
};

struct OrderBill {
    QString LibraryName;
    QString TileSize;          // "20.00 x 20.00 mm"
    QString PackText;          // the minimum-order text as the library states it
    int PackSize = 0;          // tiles in one pack; 0: no pack stated, the order is what is needed
    std::vector<OrderLine> Lines;
    OrderLine Total;           // sums (Tile -1)
    int CellsWithoutTile = 0;
    double CoveredM2 = 0.0;    // area of the cells' outlines
    double ProjectM2 = 0.0;
    OrderOptions Options;
};

// Tiles in one pack from a minimum-order text: "(225 tiles)" or "225 tiles" counts directly; an
// area ("0.5 m2", "0.5 m²") or a weight ("250 g", "5 kg") is turned into tiles with the library's
// nominal tile size (mm or inch) and its weight per 1000 tiles. 0 when the text states none.
int PackSizeFromMoq(const QString& moq, const TTileLibHead& head);

OrderBill MakeOrderBill(const CellPlan& plan, const TTileLib& lib, const OrderOptions& options);

// "Tile", "Name", "Color", "Whole", "Cut", "Tiles needed", "Packs", "Order", "Cost raw ($)",
// "Cost done ($)", "Weight (kg)".
QStringList OrderBillColumns();

// One row of texts under OrderBillColumns ('.' decimal point, two decimals for money and weight).
QStringList OrderLineTexts(const OrderLine& line);

// Lines for the window and the terminal: totals, pieces per tile and waste, pack, areas.
QStringList OrderBillTotalsText(const OrderBill& bill, const QLocale& locale = QLocale());

// The CSV file (RFC 4180 quoting, CRLF): the columns, one row per colour, a "Total" row, then
// "Covered area (m2)" and "Project area (m2)" rows.
QByteArray OrderBillCsv(const OrderBill& bill);

} // namespace tess
