// The bill of materials: counts per tile, totals from the library's figures per 1000, the CSV.

#include "tiles/bill_of_materials.h"

#include "base/binary_io.h"
#include "tile_render_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Each entry makes one cell, 10 apart along x, with Tile and TileCopy both set to the entry. A
// value of -1 gives a cell without a tile.
CellPlan PlanWithTiles(const std::vector<int>& tiles)
{
    CellPlan plan;
    for (size_t i = 0; i < tiles.size(); ++i) {
        TCell c = test::ColourCell(float(10 * i), 0, 5, 0xFF000000);
        c.Tile = tiles[i];
        c.TileCopy = tiles[i];
        AppendCell(plan, c);
    }
    return plan;
}

TEST(BillOfMaterials, CountsEveryTileUsedAndTotalsFromTheLibrary)
{
    // CostRaw 12.50, CostDone 40.00, Weight 2.50 kg per 1000 tiles.
    const TTileLib lib = test::MakeTileLib(
        {{0xFFC80000, true, "Ruby"}, {0xFF00C800, true, "Jade"}, {0xFF1020FF, true, "Sea, deep"}, {0xFFFFFFFF, true, "White"}},
        "Smalti");
    // 3 x Sea, 1 x Ruby, 2 x White; one cell without a tile and one with another library's index.
    const CellPlan plan = PlanWithTiles({2, 0, 2, -1, 3, 2, 99, 3});
    // Only tiles the plan uses get a line, in index order, so Jade (index 1) is absent. The -1 and
    // 99 cells are counted in CellsWithoutTile instead.
    const BillOfMaterials bom = MakeBillOfMaterials(plan, lib);

    EXPECT_EQ(bom.LibraryName, QStringLiteral("Smalti"));
    EXPECT_EQ(bom.TileSize, QStringLiteral("20.00 x 20.00 mm"));
    ASSERT_EQ(bom.Lines.size(), 3u);
    EXPECT_EQ(bom.Lines[0].Tile, 0);
    EXPECT_EQ(bom.Lines[0].Name, QStringLiteral("Ruby"));
    EXPECT_EQ(bom.Lines[0].Count, 1);
    EXPECT_EQ(bom.Lines[0].Color, SplitColor(0xFFC80000));
    EXPECT_EQ(bom.Lines[1].Tile, 2);
    EXPECT_EQ(bom.Lines[1].Count, 3);
    EXPECT_EQ(bom.Lines[2].Tile, 3);
    EXPECT_EQ(bom.Lines[2].Count, 2);
    EXPECT_EQ(bom.TotalTiles, 6);
    EXPECT_EQ(bom.CellsWithoutTile, 2);
    // Totals scale the library's per-1000 figures by the tile count. Here 6 x 12.50 / 1000 =
    // 0.075, and 6 x 2.50 / 1000 = 0.015.
    EXPECT_DOUBLE_EQ(bom.CostRaw, 6 * 12.5 / 1000);
    EXPECT_DOUBLE_EQ(bom.CostDone, 6 * 40.0 / 1000);
    EXPECT_DOUBLE_EQ(bom.Weight, 6 * 2.5 / 1000);

    // Totals are shown with two decimals: 0.075 becomes 0.08 and 0.015 becomes 0.02. The locale
    // picks the decimal sign, as the German line shows.
    EXPECT_EQ(BomTotalsText(bom, QLocale::c()).join('|').toStdString(),
              "Tiles: 6|Cost (Raw): 0.08 $|Cost (Done): 0.24 $|Weight: 0.02 Kg|Cells without a tile: 2");
    EXPECT_EQ(BomTotalsText(bom, QLocale(QLocale::German))[1], QStringLiteral("Cost (Raw): 0,08 $"));

    const QByteArray csv = BomCsv(bom);
    // Lines end in CRLF, and a name holding a comma is quoted. Each line's cost is its own count
    // against the per-1000 figure, e.g. Sea: 3 x 12.50 / 1000 = 0.0375, written 0.04.
    EXPECT_EQ(csv.toStdString(), std::string("Tile,Name,Color,Count,Cost raw ($),Cost done ($),Weight (kg)\r\n"
                              "0,Ruby,#C80000,1,0.01,0.04,0.00\r\n"
                              "2,\"Sea, deep\",#1020FF,3,0.04,0.12,0.01\r\n"
                              "3,White,#FFFFFF,2,0.03,0.08,0.01\r\n"
                              "Total,Smalti,,6,0.08,0.24,0.02\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath("bom.csv");
    SaveBomCsv(bom, path);
    // The saved file holds exactly the bytes BomCsv returns.
    EXPECT_EQ(ReadWholeFile(path), csv);
}

TEST(BillOfMaterials, LargeOrdersAndAwkwardNames)
{
    TTileLib lib = test::MakeTileLib({{0xFF000000, true, "say \"50%\" %4 off"}}, "A,B");
    lib.Head.CostRaw = 33.33f;
    lib.Head.CostDone = 0.0f;
    lib.Head.Weight = 1.7f;
    lib.Head.SizeUnit = 1;
    lib.Head.TileWidth = 0.75f;
    lib.Head.TileHeight = 0.5f;
    const BillOfMaterials bom = MakeBillOfMaterials(PlanWithTiles(std::vector<int>(9999, 0)), lib);
    // SizeUnit 1 gives the size in inches, with two decimals per side.
    EXPECT_EQ(bom.TileSize, QStringLiteral("0.75 x 0.50 inch"));
    EXPECT_EQ(bom.TotalTiles, 9999);
    EXPECT_NEAR(bom.CostRaw, 9999 * 33.33 / 1000, 1e-4);
    // Quotes inside a quoted field are doubled, and "%4" stays literal. The weight 9999 x 1.7 /
    // 1000 = 16.9983 prints as 17.00, and the cost 9999 x 33.33 / 1000 as 333.27.
    EXPECT_EQ(BomCsv(bom), QByteArray("Tile,Name,Color,Count,Cost raw ($),Cost done ($),Weight (kg)\r\n"
                                      "0,\"say \"\"50%\"\" %4 off\",#000000,9999,333.27,0.00,17.00\r\n"
                                      "Total,\"A,B\",,9999,333.27,0.00,17.00\r\n"));

    // An unrendered plan lists nothing.
    const BillOfMaterials none = MakeBillOfMaterials(PlanWithTiles({-1, -1}), lib);
    // With no tile used there are no lines, but the header and the Total line are still written.
    EXPECT_TRUE(none.Lines.empty());
    EXPECT_EQ(none.TotalTiles, 0);
    EXPECT_EQ(none.CellsWithoutTile, 2);
    EXPECT_EQ(BomCsv(none), QByteArray("Tile,Name,Color,Count,Cost raw ($),Cost done ($),Weight (kg)\r\n"
                                       "Total,\"A,B\",,0,0.00,0.00,0.00\r\n"));
}

} // namespace
} // namespace tess
