#pragma once
// The printable work plan of a design: one vector PDF that a mosaicist builds the mosaic from.
//
//   1. Cover: the finished mosaic picture, the project name, physical size, counts and the date.
//   2. Assembly map: the whole design with the page grid over it, pages labelled A1, A2, ... B1 ...
//      (rows are letters, columns numbers).
//   3. The design at the plan's scale (1:1 by default) over as many pages as it needs. Each page
//      owns a rectangle of the design and repeats the first 10 mm of its right and bottom
//      neighbours (the overlap strip, lightly shaded), so that pages are laid over each other by
//      matching the registration marks in the strips. Crop marks and a dashed line show where a
//      page's own rectangle ends; the page label, its neighbours and the scale are printed around.
//      Regions are outlined and numbered ("R<index>", the program's region index). In a tile
//      mosaic every cell is outlined with the short code of its colour, its number in the colour
//      key, optionally over a light print of the colour; without cells the regions are cutting
//      templates, numbered, with a sample of their colour.
//   4. Colour key and bill of materials: per colour the tile's picture, code, name, colour, count,
//      order quantity, cost and weight, with totals; for cutting templates one line per region.
//
// Only the cover picture is a bitmap; everything else is drawn as vectors and text.

#include "crack/crack_network.h"
#include "imaging/color.h"
#include "tiles/cell_plan.h"
#include "tiles/order_bill.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace tess {

class TileLibrary;
struct TTileLib;

enum class WorkPlanPaper { A4, Letter, A3 };

inline constexpr double kWorkPlanOverlapMM = 10.0; // what neighbouring pages repeat of each other
inline constexpr double kMinWorkPlanScale = 0.01;
inline constexpr double kMaxWorkPlanScale = 10.0;
inline constexpr int kMaxWorkPlanPages = 2500; // design pages; a larger plan is refused

struct WorkPlanOptions {
    WorkPlanPaper Paper = WorkPlanPaper::A4;
    bool Landscape = false;
    double Scale = 1.0;       // millimetres on paper per millimetre of the design
    bool TintCells = false;   // print each cell's (or template's) colour lightly under its code
    QDate Date;               // printed on the cover; an invalid date prints today's
};

// What the plan is made of. The network, plan and library are read only during the call.
struct WorkPlanDesign {
    QString Name;
    int WidthPx = 0;
    int HeightPx = 0;
    double Ppi = 0.0;                      // picture pixels per inch: fixes the physical size
    const CrackNetwork* Network = nullptr; // its regions (may be none)
    const CellPlan* Plan = nullptr;        // the tile cells (may be none)
    const TileLibrary* Library = nullptr;  // the library the cells' Tile indices refer to
    QImage Picture;                        // the finished mosaic for the cover; null: drawn from the design
    QImage Source;                         // the cropped source: colours of the cutting templates
    float CellPlanScale = kDefaultCellPlanScale;
    OrderOptions Order;                    // pieces per tile and waste of the bill (tiles/order_bill.h)
};

// One design page. Rectangles are in millimetres of the plan (the design at the plan's scale,
// origin at the picture's top-left corner).
struct WorkPlanPage {
    QString Label; // "A1": row letter(s), column number
    int Column = 0;
    int Row = 0;
    QRectF Own;    // the part of the design this page alone is responsible for
    QRectF Window; // what the page shows: Own plus the overlap strips toward its right and bottom
};

struct WorkPlanLayout {
    QSizeF Paper;      // mm, as oriented
    QRectF Frame;      // where a page's Window lies on the paper, mm
    double Scale = 1.0;
    double MMPerPixel = 0.0; // plan millimetres per picture pixel (scale included)
    QSizeF PlanSize;   // the whole design on paper, mm
    double StepX = 0.0; // Own width and height of every page (the last ones may reach past the design)
    double StepY = 0.0;
    int Columns = 0;
    int Rows = 0;
    std::vector<WorkPlanPage> Pages; // row by row: A1, A2, ..., B1, ...

    // The page owning plan point p (points outside the design go to the nearest page).
    int PageAt(QPointF p) const;
    // Plan millimetres on page `page` to paper millimetres.
    QPointF ToPaper(int page, QPointF plan) const;
};

// One colour of the key: the code printed in the cells is Code.
struct WorkPlanColour {
    int Code = 0; // 1, 2, ... in library order
    int Tile = 0;
    QString Name;
    TColor5 Color;
    int Count = 0;  // cells of this colour, whole tiles and cut pieces
    int Cut = 0;    // of which cut pieces
    int Needed = 0; // tiles needed (cut pieces shared, waste added)
    int Packs = 0;  // packs ordered (0: the library states no pack)
    int Order = 0;  // tiles to order
    double CostRaw = 0.0; // of what is ordered
    double CostDone = 0.0;
    double Weight = 0.0; // kg
};

struct WorkPlanKey {
    QString LibraryName;
    QString TileSize;
    std::vector<WorkPlanColour> Colours;
    std::vector<int> TileCode; // library tile index -> code, 0 for tiles not in use
    int TotalTiles = 0; // cells with a tile of the library
    int TotalCut = 0;
    int TotalNeeded = 0;
    int TotalOrder = 0;
    int PackSize = 0;    // tiles in one pack, 0 for none stated
    QString PackText;    // the library's minimum-order text
    int PiecesPerTile = kDefaultPiecesPerTile;
    double WastePercent = kDefaultWastePercent;
    int CellsWithoutTile = 0; // printed with the code "?"
    double CostRaw = 0.0;
    double CostDone = 0.0;
    double Weight = 0.0;
    float CostRawPer1000 = 0.0f;
    float CostDonePer1000 = 0.0f;
    float WeightPer1000 = 0.0f;

    // The code of a cell's tile: its number in the key, or 0 for none.
    int CodeOf(int tile) const;
};

// The key and the bill of materials of a rendered plan against the library it was rendered with:
// the bill to order from (MakeOrderBill with `options`), colour by colour, so the plan orders
// exactly what the Bill of Materials does. Throws Error for options out of range.
WorkPlanKey MakeWorkPlanKey(const CellPlan& plan, const TTileLib& lib, const OrderOptions& options = {});

// Row label of the plan: 0 -> "A", 25 -> "Z", 26 -> "AA", ...
QString WorkPlanRowLabel(int row);

// "1:1", "1:2", "1:2.5", "2:1".
QString WorkPlanScaleText(double scale);

// Paper size in millimetres, as oriented.
QSizeF WorkPlanPaperSize(WorkPlanPaper paper, bool landscape);

// "A4" / "Letter" / "A3" (case-insensitive) -> paper; Error for anything else.
WorkPlanPaper ParseWorkPlanPaper(const QString& text);

// The page grid of a design. Throws Error for a design without a positive size and resolution, a
// scale outside kMinWorkPlanScale..kMaxWorkPlanScale, or a plan of more than kMaxWorkPlanPages pages.
WorkPlanLayout MakeWorkPlanLayout(const WorkPlanDesign& design, const WorkPlanOptions& options);

// Where the code of a cell is printed: the area centroid of its outline, picture pixels.
QPointF WorkPlanCellLabelPoint(const TCell& cell, float cellPlanScale);

struct WorkPlanSummary {
    int Pages = 0;       // every page of the PDF
    int DesignPages = 0; // Columns x Rows
    int Columns = 0;
    int Rows = 0;
    int Regions = 0;
    int Cells = 0;
    int Colours = 0;     // colours of the key (regions of a template plan)
    int CellsWithoutTile = 0;
};

// The whole work plan as PDF bytes. Throws Error as MakeWorkPlanLayout does, and for a design
// with neither cells nor regions.
QByteArray WorkPlanPdf(const WorkPlanDesign& design, const WorkPlanOptions& options,
                       WorkPlanSummary* summary = nullptr);

// WorkPlanPdf written atomically to `path`.
WorkPlanSummary SaveWorkPlan(const WorkPlanDesign& design, const WorkPlanOptions& options, const QString& path);

// The default file: `workplanFolder` / the project name made safe for a file name + ".pdf"
// ("untitled.pdf" for an empty name).
QString DefaultWorkPlanPath(const QString& workplanFolder, const QString& projectName);

} // namespace tess
