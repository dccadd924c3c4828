// The perceptual tile choice (the least CIEDE2000 difference, ties to the lower index, the RGB
// choice untouched beside it, dithering with either) and the drawing of a cut piece with its whole
// tile's picture at the tile's place, cut to the piece.

#include "tile_render_fixtures.h"

#include "base/random.h"
#include "imaging/ciede2000.h"
#include "tiles/cut_piece_mark.h"
#include "tiles/tile_render.h"
#include "tiles/tilelib.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tess {
namespace {

const ColorTables& Tables()
{
    static const ColorTables tables;
    return tables;
}

int Brute(const TTileLib& lib, TColor5 w)
{
    const LabColor c = SrgbToLab(w.R, w.G, w.B);
    int best = -1;
    double d = 0.0;
    for (int i = 0; i < lib.Count(); ++i) {
        const TTileRec& t = lib.Tiles[size_t(i)];
        if (!t.Enabled)
            continue;
        const double e = Ciede2000(c, SrgbToLab(t.Color.R, t.Color.G, t.Color.B));
        if (best < 0 || e < d) {
            best = i;
            d = e;
        }
    }
    return best < 0 ? 0 : best;
}

TEST(PerceptualChoice, LeastCiede2000AndRgbUnchanged)
{
    // Browns and greens close together, a disabled tile, and a repeated colour (ties).
    const TTileLib lib = test::MakeTileLib({{0xFF5A4632}, {0xFF2E5A2A}, {0xFF3C3C28, false}, {0xFF2E5A2A}, {0xFF6E7A3A},
                                            {0xFF8A5230}, {0xFF24612E}, {0xFF4A4C50}, {0xFFD9A57A}, {0xFF1E3F91}});
    Random rng(18);
    int differ = 0;
    for (int i = 0; i < 3000; ++i) {
        const TColor5 w = SplitColor(0xFF000000u | std::uint32_t(rng.Below(1u << 24)));
        const int p = ChooseTilePerceptual(lib, w);
        ASSERT_EQ(p, Brute(lib, w));
        EXPECT_NE(p, 2);
        EXPECT_NE(p, 3) << "the twin of tile 1 is never chosen over it";
        differ += p != ChooseTile(Tables(), lib, w) ? 1 : 0;
    }
    EXPECT_GT(differ, 100); // the two choices are not the same rule
    EXPECT_EQ(ChooseTilePerceptual(test::MakeTileLib({}), SplitColor(0xFF808080)), -1);
    EXPECT_EQ(ChooseTilePerceptual(test::MakeTileLib({{0xFF102030, false}}), SplitColor(0xFF808080)), 0);

    // A render: RGB by default as ChooseTile gives it; perceptual as asked, with and without
    // dithering (every cell gets an enabled tile either way).
    CellPlan plan;
    for (int i = 0; i < 60; ++i)
        plan.Cells.push_back(test::ColourCell(10.0f + 12.0f * (i % 10), 10.0f + 12.0f * float(i / 10), 5.0f,
                                              0xFF000000u | std::uint32_t(rng.Below(1u << 24))));
    for (const bool dither : {false, true}) {
        for (const TileMatch match : {TileMatch::Rgb, TileMatch::Perceptual}) {
            CellPlan p = plan;
            ResetCellTiles(p);
            DitherSettings d;
            d.DitherOn = dither;
            d.DitherDistance = 30.0f;
            RenderCells(Tables(), p, lib, d, NeighbourSearch::Grid, match);
            CellPlan literal = plan;
            ResetCellTiles(literal);
            RenderCells(Tables(), literal, lib, d, NeighbourSearch::Literal, match);
            for (int i = 0; i < p.CellCount(); ++i) {
                const TCell& c = p.Cells[size_t(i)];
                EXPECT_EQ(c.Tile, literal.Cells[size_t(i)].Tile);
                EXPECT_TRUE(lib.Tiles[size_t(c.Tile)].Enabled);
                if (!dither) {
                    EXPECT_EQ(c.Tile, match == TileMatch::Rgb ? ChooseTile(Tables(), lib, c.SampleColor)
                                                             : ChooseTilePerceptual(lib, c.SampleColor));
                }
            }
        }
    }
    EXPECT_EQ(ParseTileMatch(QStringLiteral("perceptual")), TileMatch::Perceptual);
    EXPECT_THROW(ParseTileMatch(QStringLiteral("lab")), Error);
}

TEST(CutPieceDrawing, TheTilePictureAtTheTilesPlaceCutToThePiece)
{
    // A tile sheet whose tile 0 is red on its left half and blue on its right half.
    QTemporaryDir dir;
    const TTileLib lib = test::MakeTileLib({{0xFFFF0000}});
    const QString path = test::WriteTileLibFolder(dir.filePath("lib"), lib);
    {
        QImage sheet(100, 100, QImage::Format_ARGB32);
        sheet.fill(0xFFFF0000u);
        QPainter p(&sheet);
        p.fillRect(50, 0, 50, 100, QColor(0, 0, 255));
        p.end();
        sheet.save(QDir(dir.filePath("lib")).filePath("srcmap.bmp"));
    }
    TileLibrary library;
    QStringList messages;
    ASSERT_TRUE(library.ReadTileLib(path, 1.0, messages));

    // The right quarter of a 40 x 40 tile centred at (50, 50) cell-plan units: pixels 140..160 x
    // 60..140. Drawn from the whole tile's picture, it shows blue only; the squeezed picture of a
    // whole tile would show red at its left.
    TCell c = EmptyCell();
    const TPointF pts[] = {{60, 30}, {70, 30}, {70, 70}, {60, 70}};
    for (int i = 0; i < 4; ++i)
        c.Outline[i] = pts[i];
    c.OutlineCount = 4;
    c.Pos = {65, 50};
    c.HalfSize = 5;
    c.Tile = 0;
    MarkCutPiece(c, {{-15.0f, 0.0f}, 40.0f, 40.0f});
    CellPlan plan;
    plan.Cells.push_back(c);
    QImage target(200, 200, QImage::Format_ARGB32);
    DrawCellPlan(plan, target, CellDrawMode::Tiles, &library);
    EXPECT_EQ(target.pixel(124, 100), 0xFF0000FFu);
    EXPECT_EQ(target.pixel(136, 70), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(target.pixel(110, 100)), 0) << "nothing outside the piece";
    EXPECT_EQ(qAlpha(target.pixel(150, 100)), 0);

    // Turned a half turn with its tile, the same piece shows the red half.
    plan.Cells[0].CellAngle = float(kPi);
    MarkCutPiece(plan.Cells[0], {{15.0f, 0.0f}, 40.0f, 40.0f});
    DrawCellPlan(plan, target, CellDrawMode::Tiles, &library);
    EXPECT_EQ(target.pixel(130, 100), 0xFFFF0000u);
}

} // namespace
} // namespace tess
