// Filling at true scale: rows along the outline and cut pieces on a 200-region irregular design
// (coverage against a perfect grid's bound, no overlaps and nothing outside a region by exact
// polygon areas, no region left empty, the same bytes for any thread count), cut pieces through
// the filler and the cell-plan bytes, sizes from a library and the project's ppi, and the bill
// to order from.

#include "../crack/region_networks.h"
#include "auto_fill_fixtures.h"
#include "true_fill_checks.h"

#include "crack/regions.h"
#include "tiles/auto_fill.h"
#include "tiles/cut_piece_mark.h"
#include "tiles/filler_world.h"
#include "tiles/order_bill.h"
#include "tiles/true_scale.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tess {
namespace {

// 200 regions: a jittered 20 x 10 grid of cells about 140 pixels across whose sides carry up to
// three bent points.
const CrackNetwork& IrregularDesign()
{
    static const CrackNetwork net = [] {
        Random rng(200);
        test::GridNetworkOptions opt;
        opt.cols = 20;
        opt.rows = 10;
        opt.cell = 140.0f;
        opt.maxInnerPoints = 3;
        CrackNetwork n = test::MakeGridNetwork(rng, opt);
        QStringList listing;
        RebuildRegions(n, listing);
        return n;
    }();
    return net;
}

AutoFillParams TrueFill(FillFlow flow, float side, float spacing)
{
    AutoFillParams p;
    p.Width = p.Height = side;
    p.Spacing = spacing;
    p.Flow = flow;
    p.Cut = true;
    return p;
}

TEST(TrueFill, IrregularDesignIsCoveredCleanly)
{
    const CrackNetwork& net = IrregularDesign();
    ASSERT_EQ(net.RegionCount(), 200);
    struct Case {
        FillFlow flow;
        float side, spacing;
        double share; // of (s / (s + g))^2 at least
    };
    // The lattice with its slots cut to the outline comes near a perfect grid, shifted and turned
    // so that its slots cut to the room cover most; rows of tiles cut along the outline pay a
    // little more for their keystones, corners and row ends; slivers go to the pieces beside
    // them, holes are filled again and pieces settle into the grout beside them. (Whole tiles
    // alone reach 0.73 and 0.62.)
    const Case cases[] = {
        {FillFlow::Grid, 15.0f, 1.1f, 0.975},
        {FillFlow::Outline, 15.0f, 1.1f, 0.95},
        {FillFlow::Grid, 15.0f, 2.0f, 0.955},
        {FillFlow::Outline, 15.0f, 2.0f, 0.925},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FillFlowName(c.flow).toStdString() + " spacing " + std::to_string(c.spacing));
        const AutoFillParams params = TrueFill(c.flow, c.side, c.spacing);
        CellPlan plan;
        const AutoFillSummary s = AutoFillRegions(net, {}, plan, params);
        EXPECT_GT(s.CutPieces, 1000);
        const double tileArea = double(c.side) * c.side;
        const test::PlanGeometry g = test::MeasurePlan(net, plan, tileArea);
        const double bound = std::pow(c.side / (c.side + c.spacing), 2.0);
        EXPECT_GE(g.Coverage(), c.share * bound) << g.Coverage() / bound;
        EXPECT_NEAR(s.Coverage, g.Coverage(), 1e-3);
        EXPECT_LT(g.worstOutside, 1e-6);
        EXPECT_LT(g.worstOverlap, 1e-6);
        EXPECT_LT(g.worstTouch, 1e-3);
        EXPECT_TRUE(g.emptyRegions.empty()) << g.emptyRegions.size() << " regions without a piece";
        EXPECT_LE(g.cellArea, g.regionArea);
        // The filler's own rules hold as well: every cell loads, none overlaps by them.
        EXPECT_EQ(test::CheckSavedCells(net, plan), "");
        for (const TCell& cell : plan.Cells) {
            ASSERT_LE(cell.OutlineCount, kMaxCutPieceVertices);
            if (IsCutPiece(cell)) {
                ASSERT_TRUE(CutPieceBox(cell));
                EXPECT_GE(CellArea(cell), 0.15 * tileArea - 1e-3);
            }
        }
    }
}

TEST(TrueFill, SameBytesWhateverTheThreadCount)
{
    const CrackNetwork& net = IrregularDesign();
    for (FillFlow flow : {FillFlow::Outline, FillFlow::Grid}) {
        const AutoFillParams params = TrueFill(flow, 12.0f, 1.5f);
        CellPlan one, many;
        AutoFillRegions(net, {}, one, params, {}, 1);
        AutoFillRegions(net, {}, many, params, {}, 5);
        EXPECT_EQ(CellPlanToBytes(one), CellPlanToBytes(many));
        EXPECT_GT(one.CellCount(), 0);
    }
}

TEST(TrueFill, CutPiecesKeepTheirMarkThroughTheFillerAndTheFile)
{
    const CrackNetwork net = test::MakeWavyNetwork();
    CellPlan plan;
    AutoFillRegions(net, {}, plan, TrueFill(FillFlow::Outline, 15.0f, 2.0f));
    int cut = 0;
    for (const TCell& c : plan.Cells)
        cut += IsCutPiece(c) ? 1 : 0;
    ASSERT_GT(cut, 10);
    // The file carries the mark in bytes the format leaves unused.
    const std::vector<TCell> back = CellPlanFromBytes(CellPlanToBytes(plan), QStringLiteral("test"));
    ASSERT_EQ(back.size(), plan.Cells.size());
    for (size_t i = 0; i < back.size(); ++i)
        ASSERT_EQ(std::memcmp(&back[i], &plan.Cells[i], sizeof(TCell)), 0);
    // Opened in the Tile Filler and saved again, region by region, every cell comes back as it was.
    for (int k = 0; k < net.RegionCount(); ++k) {
        TileFiller filler;
        filler.ResetFillerWorld();
        filler.SetupFillerRegion(net.CrackRegions[size_t(k)], k);
        EXPECT_EQ(filler.LoadRegionCells(plan), 0);
        CellPlan saved;
        filler.SaveFillerChanges(saved);
        std::vector<TCell> mine;
        for (const TCell& c : plan.Cells)
            if (c.Region == k)
                mine.push_back(c);
        ASSERT_EQ(saved.Cells.size(), mine.size());
        auto byPlace = [](const TCell& a, const TCell& b) {
            return a.Pos.x < b.Pos.x || (a.Pos.x == b.Pos.x && a.Pos.y < b.Pos.y);
        };
        std::sort(mine.begin(), mine.end(), byPlace);
        std::sort(saved.Cells.begin(), saved.Cells.end(), byPlace);
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(IsCutPiece(saved.Cells[i]), IsCutPiece(mine[i]));
            EXPECT_EQ(saved.Cells[i].Reserved384[1], mine[i].Reserved384[1]);
            EXPECT_EQ(saved.Cells[i].Reserved380, mine[i].Reserved380);
            EXPECT_EQ(saved.Cells[i].OutlineCount, mine[i].OutlineCount);
        }
    }
    // A box that is no box is not used.
    TCell odd = EmptyCell();
    MarkCutPiece(odd, {{0.0f, 0.0f}, std::nanf(""), 3.0f});
    EXPECT_TRUE(IsCutPiece(odd));
    EXPECT_FALSE(CutPieceBox(odd));
    EXPECT_FALSE(CutPieceBox(EmptyCell()));
}

TEST(TrueFill, NoCutLeavesWholeTilesOnly)
{
    const CrackNetwork net = test::MakeWavyNetwork();
    AutoFillParams params = TrueFill(FillFlow::Outline, 15.0f, 2.0f);
    params.Cut = false;
    CellPlan plan;
    const AutoFillSummary s = AutoFillRegions(net, {}, plan, params);
    EXPECT_EQ(s.CutPieces, 0);
    ASSERT_GT(plan.CellCount(), 50);
    for (const TCell& c : plan.Cells) {
        EXPECT_FALSE(IsCutPiece(c));
        EXPECT_EQ(c.OutlineCount, 4);
    }
    EXPECT_EQ(test::CheckSavedCells(net, plan), "");
}

TEST(TrueScale, SizesFromTheLibraryAndTheProject)
{
    TTileLibHead head;
    head.SizeUnit = 0;
    head.TileWidth = 20.0f;
    head.TileHeight = 10.0f;
    // 50.8 ppi: 2 pixels a millimetre, one cell-plan unit a millimetre at FillerScale 0.5.
    const auto mm = LibraryTileSize(head, 50.8, 0.5f);
    ASSERT_TRUE(mm);
    EXPECT_FLOAT_EQ(mm->Width, 20.0f);
    EXPECT_FLOAT_EQ(mm->Height, 10.0f);
    head.SizeUnit = 1;
    head.TileWidth = head.TileHeight = 1.0f;
    EXPECT_FLOAT_EQ(LibraryTileSize(head, 100.0, 0.5f)->Width, 50.0f);
    head.SizeUnit = 2;
    head.TileWidth = head.TileHeight = 30.0f;
    EXPECT_FLOAT_EQ(LibraryTileSize(head, 0.0, 0.5f)->Width, 15.0f); // pixels need no ppi
    head.SizeUnit = 7;
    EXPECT_FALSE(LibraryTileSize(head, 50.8, 0.5f));
    head.SizeUnit = 0;
    EXPECT_FALSE(LibraryTileSize(head, 0.0, 0.5f));
    head.TileWidth = -1.0f;
    EXPECT_FALSE(LibraryTileSize(head, 50.8, 0.5f));

    EXPECT_FLOAT_EQ(GroutSpacing(2.0, 50.8, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(GroutSpacing(0.0, 50.8, 0.5f), kMinAutoFillSpacing);
    EXPECT_THROW(GroutSpacing(-1.0, 50.8, 0.5f), Error);
    EXPECT_THROW(GroutSpacing(2.0, 0.0, 0.5f), Error);
    EXPECT_NEAR(ProjectAreaM2(2000, 1500, 50.8), 0.75, 1e-12);
}

// A 1000 x 750 mm project (2000 x 1500 pixels at 50.8 ppi) cut by a few curves, filled with a
// 20 mm and with a 40 mm library at 2 mm grout: the pieces never cover more than the regions, and
// the bill asks for about four times the tiles of 20 mm.
TEST(TrueScale, TwentyMillimetreTilesNeedAboutFourTimesTheFortyMillimetreOnes)
{
    const CrackNetwork net = test::NetworkOf(2000, 1500, {{{20, 500}, {700, 380}, {1400, 640}, {1980, 520}},
                                                          {{20, 1100}, {900, 1000}, {1980, 1180}},
                                                          {{700, 20}, {820, 800}, {640, 1480}},
                                                          {{1400, 20}, {1300, 700}, {1500, 1480}}});
    ASSERT_GE(net.RegionCount(), 9);
    double regions = 0.0;
    for (int k = 0; k < net.RegionCount(); ++k)
        regions += OutlineArea(net.CrackRegions[size_t(k)]) / 4.0; // cell-plan units squared
    TTileLib lib;
    lib.Tiles.resize(1);
    lib.Tiles[0].Enabled = 1;
    SetShortText(lib.Head.MOQ, QStringLiteral("1 sheet (225 tiles) per colour"));
    lib.Head.SizeUnit = 0;
    int needed[2] = {};
    for (int i = 0; i < 2; ++i) {
        lib.Head.TileWidth = lib.Head.TileHeight = i == 0 ? 20.0f : 40.0f;
        const auto size = LibraryTileSize(lib.Head, 50.8, 0.5f);
        AutoFillParams params = TrueFill(FillFlow::Outline, size->Width, size->Height);
        params.Spacing = GroutSpacing(2.0, 50.8, 0.5f);
        CellPlan plan;
        const AutoFillSummary s = AutoFillRegions(net, {}, plan, params);
        EXPECT_LE(s.TileArea, regions);
        EXPECT_EQ(test::CheckSavedCells(net, plan), "");
        for (TCell& c : plan.Cells)
            c.Tile = 0;
        OrderOptions options;
        options.Ppi = 50.8;
        options.ProjectWidthPx = 2000;
        options.ProjectHeightPx = 1500;
        const OrderBill bill = MakeOrderBill(plan, lib, options);
        EXPECT_NEAR(bill.ProjectM2, 0.75, 1e-9);
        EXPECT_LT(bill.CoveredM2, bill.ProjectM2);
        EXPECT_GT(bill.CoveredM2, 0.5 * bill.ProjectM2);
        EXPECT_EQ(bill.Total.Order % 225, 0);
        needed[i] = bill.Total.Needed;
    }
    const double ratio = double(needed[0]) / needed[1];
    EXPECT_GT(ratio, 3.3) << needed[0] << " vs " << needed[1];
    EXPECT_LT(ratio, 4.7) << needed[0] << " vs " << needed[1];
}

TEST(OrderBill, NeededPacksAndColumns)
{
    TTileLib lib;
    lib.Tiles.resize(3);
    SetShortText(lib.Head.Name, QStringLiteral("Glass"));
    SetShortText(lib.Tiles[0].TileName, QStringLiteral("Red"));
    SetShortText(lib.Tiles[1].TileName, QStringLiteral("Blue, dark"));
    lib.Head.SizeUnit = 0;
    lib.Head.TileWidth = lib.Head.TileHeight = 20.0f;
    lib.Head.CostRaw = 10.0f;
    lib.Head.CostDone = 20.0f;
    lib.Head.Weight = 4.0f;
    SetShortText(lib.Head.MOQ, QStringLiteral("1 sheet (225 tiles) per colour"));
    CellPlan plan;
    auto add = [&](int tile, bool cut, int n) {
        for (int i = 0; i < n; ++i) {
            TCell c = EmptyCell();
            c.Tile = tile;
            if (cut)
                MarkCutPiece(c, {{0.0f, 0.0f}, 20.0f, 20.0f});
            plan.Cells.push_back(c);
        }
    };
    add(0, false, 200);
    add(0, true, 7);  // (200 + 7/2) x 1.1 = 223.85 -> 224: one sheet
    add(1, false, 20);
    add(1, true, 4);  // (20 + 2) x 1.1 = 24.2 -> 25
    add(-1, false, 1);
    const OrderBill bill = MakeOrderBill(plan, lib, {});
    ASSERT_EQ(bill.Lines.size(), 2u);
    EXPECT_EQ(bill.PackSize, 225);
    EXPECT_EQ(bill.Lines[0].Whole, 200);
    EXPECT_EQ(bill.Lines[0].Cut, 7);
    EXPECT_EQ(bill.Lines[0].Needed, 224);
    EXPECT_EQ(bill.Lines[0].Packs, 1);
    EXPECT_EQ(bill.Lines[0].Order, 225);
    EXPECT_EQ(bill.Lines[1].Needed, 25);
    EXPECT_EQ(bill.Lines[1].Order, 225);
    EXPECT_EQ(bill.Total.Order, 450);
    EXPECT_NEAR(bill.Total.CostDone, 9.0, 1e-9);
    EXPECT_NEAR(bill.Total.Weight, 1.8, 1e-9);
    EXPECT_EQ(bill.CellsWithoutTile, 1);
    // Four pieces a tile and no waste; no pack stated: the order is what is needed.
    SetShortText(lib.Head.MOQ, QStringLiteral("on request"));
    OrderOptions four;
    four.PiecesPerTile = 4;
    four.WastePercent = 0.0;
    const OrderBill exact = MakeOrderBill(plan, lib, four);
    EXPECT_EQ(exact.Lines[0].Needed, 202); // 200 + 7/4 rounded up
    EXPECT_EQ(exact.Lines[0].Order, 202);
    EXPECT_EQ(exact.Lines[0].Packs, 0);
    // The CSV: the window's columns, quoting, the total and the areas.
    const QStringList rows = QString::fromUtf8(OrderBillCsv(bill)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], OrderBillColumns().join(','));
    EXPECT_EQ(rows[0], QStringLiteral("Tile,Name,Color,Whole,Cut,Tiles needed,Packs,Order,Cost raw ($),Cost done ($),Weight (kg)"));
    EXPECT_EQ(rows[1], QStringLiteral("0,Red,#000000,200,7,224,1,225,2.25,4.50,0.90"));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("1,\"Blue, dark\",")));
    EXPECT_EQ(rows[3], QStringLiteral("Total,Glass,,220,11,249,2,450,4.50,9.00,1.80"));
    EXPECT_EQ(rows[4], QStringLiteral("Covered area (m2),0.0000"));

    // A cut piece larger than its share of the tile takes a tile of its own: a keystone of 90 % of
    // a 20 x 20 tile does not leave room for a second piece, one of 40 % does.
    auto piece = [](float side, float height) {
        TCell c = EmptyCell();
        c.Tile = 0;
        const TPointF corners[] = {{0, 0}, {side, 0}, {side, height}, {0, height}};
        for (const TPointF p : corners)
            c.Outline[c.OutlineCount++] = p;
        MarkCutPiece(c, {{0.0f, 0.0f}, 20.0f, 20.0f});
        return c;
    };
    CellPlan keystones;
    for (int i = 0; i < 10; ++i)
        keystones.Cells.push_back(piece(20.0f, 18.0f)); // 90 %
    for (int i = 0; i < 10; ++i)
        keystones.Cells.push_back(piece(20.0f, 8.0f)); // 40 %
    const struct {
        int pieces;
        int needed;
    } shares[] = {{1, 20}, {2, 15}, {3, 20}};
    for (const auto& c : shares) {
        OrderOptions o;
        o.PiecesPerTile = c.pieces;
        o.WastePercent = 0.0;
        const OrderBill b = MakeOrderBill(keystones, lib, o);
        ASSERT_EQ(b.Lines.size(), 1u);
        EXPECT_EQ(b.Lines[0].Cut, 20);
        EXPECT_EQ(b.Lines[0].Needed, c.needed) << c.pieces << " pieces a tile";
    }

    OrderOptions bad;
    bad.PiecesPerTile = 0;
    EXPECT_THROW(MakeOrderBill(plan, lib, bad), Error);
    bad.PiecesPerTile = 2;
    bad.WastePercent = -1.0;
    EXPECT_THROW(MakeOrderBill(plan, lib, bad), Error);
}

TEST(OrderBill, PackSizesFromMinimumOrderTexts)
{
    TTileLibHead head;
    head.SizeUnit = 0;
    head.TileWidth = head.TileHeight = 25.0f;
    head.Weight = 5.0f; // kg per 1000: 5 g a tile
    const struct {
        const char* text;
        int pack;
    } cases[] = {
        {"1 sheet (225 tiles) per colour", 225},
        {"100 tiles", 100},
        {"1 box (0.5 m2) per colour", 800},
        {"250 g per colour", 50},
        {"5 kg per stone", 1000},
        {"on request", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackSizeFromMoq(QString::fromLatin1(c.text), head), c.pack) << c.text;
}

} // namespace
} // namespace tess
