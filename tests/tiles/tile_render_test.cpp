// The tile-mosaic render: reading colours under the cells, choosing tiles, spreading the colour
// error, the grid search against the whole-plan scan, and drawing.

#include "tiles/tile_render.h"

#include "base/error.h"
#include "base/random.h"
#include "imaging/bitmap_ops.h"
#include "tile_render_fixtures.h"
#include "tiles/tilelib.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace tess {
namespace {

using test::ColourCell;
using test::MakeTileLib;

// The two red tile colours most tests work between, red 100 and red 200 at full alpha, with green
// and blue both zero.
constexpr AlphaColor kRed100 = 0xFF640000;
constexpr AlphaColor kRed200 = 0xFFC80000;

// A single ColorTables is built on the first call and then shared by every test in this file.
// ChooseTile, SpreadError and RenderCells each take it as their first argument.
const ColorTables& Tables()
{
    static const ColorTables tables;
    return tables;
}

// ---- choosing a tile ----

TEST(ChooseTile, NearestEnabledTileWithTiesToTheLowerIndex)
{
    // Each row gives a tile list, the wanted colour, and the index ChooseTile must return. The
    // `what` text names the row when it fails.
    struct Case {
        const char* what;
        std::vector<test::TileSpec> tiles;
        AlphaColor want;
        int expected;
    };
    // Ties worked through: red 150 (0x96) is 50 from red 100 and 50 from red 200, so the lower
    // index wins. In the "luma and alpha" row, tile 0 has alpha 0 but the same RGB as the wanted
    // red, and it still beats green.
    const Case cases[] = {
        {"nearest", {{0xFF000000}, {0xFF808080}, {0xFFFFFFFF}}, 0xFF707070, 1},
        {"exact match wins", {{0xFF102030}, {0xFF102031}}, 0xFF102031, 1},
        {"tie keeps the lower index", {{0xFF640000}, {0xFFC80000}}, 0xFF960000, 0},
        {"tie between later tiles", {{0xFF0000FF}, {0xFF640000}, {0xFFC80000}}, 0xFF960000, 1},
        {"disabled nearer tile is passed over", {{0xFF000000}, {0xFF707070, false}, {0xFFFFFFFF}}, 0xFF707070, 0},
        {"first enabled tile starts the search", {{0xFF707070, false}, {0xFFFFFFFF}, {0xFF000000}}, 0xFF707070, 2},
        {"none enabled gives tile 0", {{0xFF000000, false}, {0xFF707070, false}}, 0xFF707070, 0},
        {"luma and alpha play no part", {{0x00FF0000}, {0xFF00FF00}}, 0xFFFF0000, 0},
    };
    for (const Case& c : cases) {
        const TTileLib lib = MakeTileLib(c.tiles);
        EXPECT_EQ(ChooseTile(Tables(), lib, SplitColor(c.want)), c.expected) << c.what;
    }
    // A library with no tiles gives -1. A library whose tiles are all disabled gives 0 instead, as
    // the row above shows.
    EXPECT_EQ(ChooseTile(Tables(), TTileLib{}, SplitColor(kRed100)), -1) << "a library without tiles has no tile 0";
}

// ---- spreading the error ----

struct SpreadCase {
    // This is the count of cells placed within the distance of cell 0, each starting with red
    // `startRed`, green 40 and blue 60.
    int neighbours;
    int startRed;
    int expectedRed;
};

TEST(SpreadError, SharesTheErrorAmongLaterCellsWithoutATile)
{
    // Cell 0 wants red 200 and gets a tile of red 100: +100 shared among its neighbours.
    const SpreadCase cases[] = {{4, 50, 75}, {3, 50, 83}, {3, 250, 255}, {1, 10, 110}, {2, 0, 50}};
    // Worked numbers for the rows above. The error of +100 split four ways is 25, so 50 becomes
    // 75. Split three ways it is 33.3, which rounds to 33, so 50 becomes 83. Then 250 + 33 = 283,
    // which clamps to 255. One neighbour takes all 100. Two neighbours take 50 each, so 0 becomes
    // 50.
    for (const SpreadCase& c : cases) {
        CellPlan plan;
        AppendCell(plan, ColourCell(0, 0, 5, kRed200));
        // The neighbours sit at x = 5, 10, 15, 20, all less than 30 from cell 0 at the origin.
        for (int i = 0; i < c.neighbours; ++i)
            AppendCell(plan, ColourCell(float(5 + 5 * i), 0, 5, MakeColor(std::uint8_t(c.startRed), 40, 60, 255)));
        // Never a neighbour: too far, or already tiled.
        AppendCell(plan, ColourCell(100, 0, 5, MakeColor(std::uint8_t(c.startRed), 40, 60, 255)));
        TCell tiled = ColourCell(1, 1, 5, MakeColor(std::uint8_t(c.startRed), 40, 60, 255));
        tiled.Tile = 3;
        AppendCell(plan, tiled);
        // ResetCellTiles sets every Tile back to -1, so the tile set before the reset is lost. It
        // must be set again after the reset.
        ResetCellTiles(plan);
        plan.Cells.back().Tile = 3;

        // Cell 0 wanted red 200 but received a tile of red 100. The 30 is the neighbour distance.
        SpreadError(Tables(), plan, 0, 30.0f, SplitColor(kRed100));
        for (int i = 1; i <= c.neighbours; ++i) {
            const TColor5 w = plan.Cells[size_t(i)].WorkColor;
            EXPECT_EQ(w.R, c.expectedRed) << c.neighbours << " neighbours from red " << c.startRed;
            EXPECT_EQ(w.G, 40);
            EXPECT_EQ(w.B, 60);
            EXPECT_EQ(w.A, 255);
            // Luma is recomputed from the moved R, G and B, not carried over from before.
            EXPECT_EQ(w.L, FloatLuma(w.R, w.G, w.B));
            EXPECT_EQ(plan.Cells[size_t(i)].SampleColor.R, c.startRed) << "only WorkColor moves";
        }
        EXPECT_EQ(plan.Cells[0].WorkColor, SplitColor(kRed200)) << "the cell itself keeps what it wanted";
        EXPECT_EQ(plan.Cells[size_t(c.neighbours + 1)].WorkColor.R, c.startRed) << "far cell";
        EXPECT_EQ(plan.Cells[size_t(c.neighbours + 2)].WorkColor.R, c.startRed) << "tiled cell";
    }
}

// The cells at (40, 10), (10, 40) and (28, 34) are exactly 30 away, the last by the 18-24-30 right
// triangle. Only the strict-less-than rule keeps them out.
TEST(SpreadError, NeighbourMustLieStrictlyWithinTheDistance)
{
    CellPlan plan;
    AppendCell(plan, ColourCell(10, 10, 5, kRed200));
    AppendCell(plan, ColourCell(40, 10, 5, 0xFF000000));     // exactly 30 away
    AppendCell(plan, ColourCell(10, 40, 5, 0xFF000000));     // exactly 30 away
    AppendCell(plan, ColourCell(39.99f, 10, 5, 0xFF000000)); // just inside
    AppendCell(plan, ColourCell(28, 34, 5, 0xFF000000));     // 30 away along a diagonal (18, 24)
    SpreadError(Tables(), plan, 0, 30.0f, SplitColor(kRed100));
    EXPECT_EQ(plan.Cells[1].WorkColor.R, 0);
    EXPECT_EQ(plan.Cells[2].WorkColor.R, 0);
    EXPECT_EQ(plan.Cells[3].WorkColor.R, 100) << "the only neighbour takes the whole error";
    EXPECT_EQ(plan.Cells[4].WorkColor.R, 0);

    // Indices 5 and -1 lie outside this five-cell plan, so the call throws.
    EXPECT_THROW(SpreadError(Tables(), plan, 5, 30.0f, SplitColor(kRed100)), Error);
    EXPECT_THROW(SpreadError(Tables(), plan, -1, 30.0f, SplitColor(kRed100)), Error);
}

TEST(SpreadError, EveryQualifyingNeighbourSharesHoweverManyThereAre)
{
    // 250 cells crowded round cell 0: far more than a 101-entry list would hold.
    CellPlan plan;
    // A white cell that received a black tile leaves an error of 255 to share out.
    AppendCell(plan, ColourCell(500, 500, 5, 0xFFFFFFFF));
    Random rng(7);
    // Offsets of up to 10 on each axis put every cell within about 14.1 of (500, 500), well inside
    // the distance of 30.
    for (int i = 0; i < 250; ++i)
        AppendCell(plan, ColourCell(float(rng.Uniform(490, 510)), float(rng.Uniform(490, 510)), 5, 0xFF000000));
    SpreadError(Tables(), plan, 0, 30.0f, SplitColor(0xFF000000));
    for (int i = 1; i <= 250; ++i)
        ASSERT_EQ(plan.Cells[size_t(i)].WorkColor.R, 1) << "cell " << i << ": round(255 / 250) = 1";
}

// ---- rendering ----

// cols x rows cells `spacing` apart, sampled from colour(i).
template <typename F>
CellPlan GridPlan(int cols, int rows, float spacing, F colour)
{
    // The half size of spacing / 2 makes neighbouring squares touch. colour(i) receives the
    // row-major index x + cols * y.
    CellPlan plan;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            AppendCell(plan, ColourCell(10 + spacing * x, 10 + spacing * y, spacing / 2, colour(x + cols * y)));
    return plan;
}

// Besides listing the tiles, this checks that TileCopy matches Tile on every cell after each
// render that uses it.
std::vector<int> Tiles(const CellPlan& plan)
{
    std::vector<int> t;
    for (const TCell& c : plan.Cells) {
        EXPECT_EQ(c.TileCopy, c.Tile);
        t.push_back(c.Tile);
    }
    return t;
}

TEST(RenderCells, ErrorFlowsForwardOnlyAndMixesTiles)
{
    // Red 140 is 40 from red 100 and 60 from red 200, so without dithering tile 0 is nearest. A
    // 60:40 mix of the two averages to 140.
    const TTileLib lib = MakeTileLib({{kRed100}, {kRed200}, {0xFF0000FF}});
    // An area of red 140 between the two red tiles.
    CellPlan plan = GridPlan(20, 20, 10.0f, [](int) { return 0xFF8C0000u; });
    ResetCellTiles(plan);
    // The settings are {DitherOn, DitherDistance}. Here dithering is off.
    RenderCells(Tables(), plan, lib, {false, 30.0f});
    for (int t : Tiles(plan))
        ASSERT_EQ(t, 0) << "undithered, every cell takes the nearest tile";

    ResetCellTiles(plan);
    RenderCells(Tables(), plan, lib, {true, 30.0f});
    const std::vector<int> tiles = Tiles(plan);
    const long long sum = std::accumulate(tiles.begin(), tiles.end(), 0LL, [&](long long s, int t) {
        return s + lib.Tiles[size_t(t)].Color.R;
    });
    const double meanRed = double(sum) / double(tiles.size());
    EXPECT_NEAR(meanRed, 140.0, 6.0) << "dithered, the tiles mix to the wanted colour";
    EXPECT_EQ(std::count(tiles.begin(), tiles.end(), 2), 0) << "the blue tile is never needed";

    // Cell 0 chose first: nothing flowed back into it.
    EXPECT_EQ(plan.Cells[0].WorkColor, plan.Cells[0].SampleColor);
    // Cell 1 lies 10 from cell 0, inside the distance of 30, so cell 0's error changes its
    // WorkColor.
    EXPECT_NE(plan.Cells[1].WorkColor, plan.Cells[1].SampleColor);
}

TEST(RenderCells, DistanceZeroAndRepeatedRendersAreUndithered)
{
    Random rng(11);
    const TTileLib lib = MakeTileLib({{0xFF000000}, {0xFF808080}, {0xFFFFFFFF}, {0xFFFF0000}, {0xFF00FF00}});
    CellPlan plan = GridPlan(15, 15, 8.0f, [&](int) { return MakeColor(std::uint8_t(rng.Below(256)),
                                                                     std::uint8_t(rng.Below(256)),
                                                                     std::uint8_t(rng.Below(256)), 255); });
    for (const NeighbourSearch search : {NeighbourSearch::Literal, NeighbourSearch::Grid}) {
        // `again` is rendered twice with a reset in between. `zero` has dithering on but a
        // distance of 0, so no cell can lie strictly within it. All three must produce identical
        // plans.
        CellPlan off = plan, again = plan, zero = plan;
        ResetCellTiles(off);
        RenderCells(Tables(), off, lib, {false, 30.0f}, search);
        ResetCellTiles(again);
        RenderCells(Tables(), again, lib, {false, 30.0f}, search);
        ResetCellTiles(again);
        RenderCells(Tables(), again, lib, {false, 30.0f}, search);
        ResetCellTiles(zero);
        RenderCells(Tables(), zero, lib, {true, 0.0f}, search);
        // Comparing the serialised bytes covers every cell field, not only Tile.
        EXPECT_EQ(CellPlanToBytes(off), CellPlanToBytes(again));
        EXPECT_EQ(CellPlanToBytes(off), CellPlanToBytes(zero));
        // Without dithering a cell's tile depends on its own colour alone.
        for (const TCell& c : off.Cells)
            ASSERT_EQ(c.Tile, ChooseTile(Tables(), lib, c.SampleColor));
    }
}

TEST(RenderCells, NoTileEnabledGivesTileZeroAndAnEmptyLibraryGivesNone)
{
    CellPlan plan = GridPlan(3, 3, 10.0f, [](int i) { return i % 2 ? 0xFFFFFFFFu : 0xFF000000u; });
    ResetCellTiles(plan);
    // With every tile disabled, the choice falls back to tile 0, as in ChooseTile.
    RenderCells(Tables(), plan, MakeTileLib({{0xFF000000, false}, {0xFFFFFFFF, false}}), {true, 30.0f});
    for (int t : Tiles(plan))
        EXPECT_EQ(t, 0);

    ResetCellTiles(plan);
    // An empty library gives -1 everywhere. Since no tile colour exists, no error is formed and
    // none is spread.
    RenderCells(Tables(), plan, TTileLib{}, {true, 30.0f});
    for (const TCell& c : plan.Cells) {
        EXPECT_EQ(c.Tile, -1);
        EXPECT_EQ(c.WorkColor, c.SampleColor) << "a cell without a tile spreads nothing";
    }
}

// ResetCellTiles must undo both a chosen tile and a WorkColor moved by spreading.
TEST(RenderCells, ResetRestoresTheWantedColours)
{
    CellPlan plan = GridPlan(4, 4, 10.0f, [](int i) { return MakeColor(std::uint8_t(i * 16), 0, 0, 255); });
    for (TCell& c : plan.Cells) {
        c.Tile = 5;
        c.WorkColor = {1, 2, 3, 4, 5};
    }
    ResetCellTiles(plan);
    for (const TCell& c : plan.Cells) {
        EXPECT_EQ(c.Tile, -1);
        EXPECT_EQ(c.WorkColor, c.SampleColor);
    }
}

// Random plans of every kind the grid has to get right: clusters and repeated positions, negative
// and far-apart coordinates, distances from nothing to everything, cells that already carry a tile.
TEST(RenderCells, GridSearchAgreesWithTheWholePlanScan)
{
    // The distances include zero, negative, huge, infinite and NaN values. Both searches must
    // treat each one the same way.
    Random rng(20240611);
    const float distances[] = {0.0f, 0.5f, 5.0f, 12.5f, 30.0f, 100.0f, 1e7f, std::numeric_limits<float>::infinity(),
                               -3.0f, std::numeric_limits<float>::quiet_NaN()};
    for (int round = 0; round < 300; ++round) {
        std::vector<test::TileSpec> specs;
        // There are 0 to 11 tiles, so some rounds have an empty library. Each tile is enabled with
        // a chance of 4 in 5.
        const int tileCount = int(rng.Below(12));
        for (int i = 0; i < tileCount; ++i)
            specs.push_back({MakeColor(std::uint8_t(rng.Below(256)), std::uint8_t(rng.Below(256)),
                                       std::uint8_t(rng.Below(256)), 255),
                             rng.Below(5) != 0});
        const TTileLib lib = MakeTileLib(specs);

        CellPlan plan;
        const int n = int(rng.Below(400));
        // The extent runs from about 3.2 to 10000. The origin `ox` lies in [-2 extent, extent], so
        // coordinates can be negative. The same `ox` is used for both axes.
        const double extent = std::pow(10.0, rng.Uniform(0.5, 4.0));
        const double ox = rng.Uniform(-2 * extent, extent);
        for (int i = 0; i < n; ++i) {
            TPointF p{float(ox + rng.Uniform(0, extent)), float(ox + rng.Uniform(0, extent))};
            // About one cell in eight copies an earlier cell's position exactly.
            if (i > 0 && rng.Below(8) == 0)
                p = plan.Cells[size_t(rng.Below(std::uint64_t(i)))].Pos; // same place as another
            TCell c = ColourCell(p.x, p.y, 3, MakeColor(std::uint8_t(rng.Below(256)), std::uint8_t(rng.Below(256)),
                                                        std::uint8_t(rng.Below(256)), 255));
            // The tile is drawn from -1, 0 or 1. It survives only in the rounds that skip the
            // reset below.
            c.Tile = int(rng.Below(3)) - 1;
            AppendCell(plan, c);
        }
        // Four rounds in five reset the tiles. Every fifth round keeps the random tiles, so
        // already-tiled cells are tested too.
        if (round % 5 != 0)
            ResetCellTiles(plan);
        // Every seventh round turns dithering off.
        const DitherSettings dither{round % 7 != 0, distances[rng.Below(std::size(distances))]};

        CellPlan literal = plan, grid = plan;
        RenderCells(Tables(), literal, lib, dither, NeighbourSearch::Literal);
        RenderCells(Tables(), grid, lib, dither, NeighbourSearch::Grid);
        ASSERT_EQ(CellPlanToBytes(literal), CellPlanToBytes(grid))
            << "round " << round << ": " << n << " cells, distance " << dither.DitherDistance;
    }
}

// Cells 3, 7 and 8 get NaN, infinite and near-float-limit positions. Grid and literal search must
// agree on them, both for a finite distance and for an infinite one.
TEST(RenderCells, GridHandlesPositionsThatAreNotNumbers)
{
    const TTileLib lib = MakeTileLib({{kRed100}, {kRed200}});
    CellPlan plan = GridPlan(6, 6, 10.0f, [](int) { return 0xFF8C0000u; });
    plan.Cells[3].Pos = {std::numeric_limits<float>::quiet_NaN(), 10.0f};
    plan.Cells[7].Pos = {std::numeric_limits<float>::infinity(), 20.0f};
    plan.Cells[8].Pos = {3e38f, -3e38f};
    for (float r : {30.0f, std::numeric_limits<float>::infinity()}) {
        CellPlan literal = plan, grid = plan;
        ResetCellTiles(literal);
        ResetCellTiles(grid);
        RenderCells(Tables(), literal, lib, {true, r}, NeighbourSearch::Literal);
        RenderCells(Tables(), grid, lib, {true, r}, NeighbourSearch::Grid);
        EXPECT_EQ(CellPlanToBytes(literal), CellPlanToBytes(grid)) << r;
    }
}

// ---- reading colours ----

// 200 x 100 picture pixels: red on the left half, blue on the right.
QImage HalfAndHalf()
{
    // This is a 200 x 100 picture: columns 0..99 are red 200, columns 100..199 are blue 200.
    QImage img(200, 100, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(kRed200));
    QPainter p(&img);
    p.fillRect(QRect(100, 0, 100, 100), QColor(0, 0, 200));
    return img;
}

// Cell-plan units map to picture pixels at twice the scale. For example, the left edge (10.3 -
// 2.5) x 2 = 15.6 is rounded inward to 16, and the right edge (10.3 + 2.5) x 2 = 25.6 is rounded
// down to 25.
TEST(ReadCellColors, SampleSquareArithmetic)
{
    TCell c = EmptyCell();
    c.Pos = {10.3f, 20.7f};
    c.HalfSize = 2.5f;
    const SampleRect r = CellSampleRect(c);
    EXPECT_EQ(r.Left, 16);   // ceil(15.6)
    EXPECT_EQ(r.Top, 37);    // ceil(36.4)
    EXPECT_EQ(r.Right, 25);  // floor(25.6)
    EXPECT_EQ(r.Bottom, 46); // floor(46.4)

    // (999.99994 + 0.00004) x 2 = 1999.9999579 in double, which as a single is 2000.
    c.Pos = {999.99994f, 0.0f};
    c.HalfSize = 0.00004f;
    // The sum is formed in double and then narrowed to float, which lands exactly on 2000.
    EXPECT_EQ(CellSampleRect(c).Right, 2000);

    // Huge or non-finite values stay within int.
    c.Pos = {3e38f, -3e38f};
    c.HalfSize = 1e38f;
    const SampleRect h = CellSampleRect(c);
    EXPECT_GT(h.Left, 0);
    EXPECT_LT(h.Top, 0);
    // Clipped to a 200 x 100 picture, the huge square leaves nothing.
    EXPECT_TRUE(CellSampleRectIn(c, QSize(200, 100)).isEmpty());
}

TEST(ReadCellColors, ReadsTheAverageUnderEachCell)
{
    CellPlan plan;
    AppendCell(plan, EmptyCell());
    // Cell 0 covers pixels 40..60 on both axes, all red. Cell 1, centred at x = 75, covers x
    // pixels 140..160, all blue. Cell 2, with half size 10 at x = 50, covers 80..120 and straddles
    // the border at 100.
    plan.Cells[0] = ColourCell(25, 25, 5, 0);   // red half, 40..60
    AppendCell(plan, ColourCell(75, 25, 5, 0)); // blue half
    TCell beforeRender = ColourCell(50, 25, 10, 0);
    AppendCell(plan, beforeRender); // across the border: 80..120
    // The report counts the cells read and lists the indices of cells that could not be read.
    const ReadColorsReport report = ReadCellColors(plan, HalfAndHalf());
    EXPECT_EQ(report.Read, 3);
    EXPECT_TRUE(report.Unread.empty());
    EXPECT_TRUE(ReadColorsMessages(report).isEmpty());

    const TColor5 red = plan.Cells[0].SampleColor;
    // The TColor5 order is R, G, B, A, luma.
    EXPECT_EQ(red, (TColor5{200, 0, 0, 255, FloatLuma(200, 0, 0)}));
    EXPECT_EQ(plan.Cells[0].WorkColor, red);
    EXPECT_EQ(plan.Cells[0].FillColor, 0xFFC80000u);
    EXPECT_EQ(plan.Cells[1].SampleColor.B, 200);
    EXPECT_EQ(plan.Cells[1].SampleColor.R, 0);
    // Half and half: the inner 6 x 6 of the 8 x 8 reduction is half red, half blue.
    EXPECT_NEAR(plan.Cells[2].SampleColor.R, 100, 3);
    EXPECT_NEAR(plan.Cells[2].SampleColor.B, 100, 3);
}

TEST(ReadCellColors, EdgeCellsReadOnlyThePictureAndOutsideCellsKeepTheirColours)
{
    CellPlan plan;
    // The square spans pixels -6..14 horizontally. Only the part at 0..14 lies in the picture.
    AppendCell(plan, ColourCell(2, 25, 5, 0));    // square -6..14: partly left of the picture
    AppendCell(plan, ColourCell(98, 48, 5, 0));   // partly below and right (blue corner)
    AppendCell(plan, ColourCell(-20, 25, 5, 0xFF123456)); // wholly outside
    AppendCell(plan, ColourCell(50, 80, 5, 0xFF654321));  // wholly below
    // At half size 0.1 the square spans picture pixels 59.8..60.2, which the test expects to yield
    // no pixel to read.
    TCell tiny = ColourCell(30, 30, 0.1f, 0xFF0A0B0C);    // a square holding no pixel
    AppendCell(plan, tiny);
    const ReadColorsReport report = ReadCellColors(plan, HalfAndHalf());
    EXPECT_EQ(report.Read, 2);
    // The cells that were not read keep their previous colours, checked below.
    EXPECT_EQ(report.Unread, (std::vector<int>{2, 3, 4}));
    const QStringList messages = ReadColorsMessages(report);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("3 cell(s)"));
    EXPECT_TRUE(messages[0].contains("2, 3, 4"));

    // The parts outside the picture do not darken the average.
    EXPECT_EQ(plan.Cells[0].SampleColor, (TColor5{200, 0, 0, 255, FloatLuma(200, 0, 0)}));
    EXPECT_EQ(plan.Cells[1].SampleColor, (TColor5{0, 0, 200, 255, FloatLuma(0, 0, 200)}));
    EXPECT_EQ(plan.Cells[2].FillColor, 0xFF123456u);
    EXPECT_EQ(plan.Cells[2].SampleColor, SplitColor(0xFF123456));
    EXPECT_EQ(plan.Cells[3].WorkColor, SplitColor(0xFF654321));
    EXPECT_EQ(plan.Cells[4].SampleColor, SplitColor(0xFF0A0B0C));

    // Without a picture nothing is read.
    const ReadColorsReport none = ReadCellColors(plan, QImage());
    EXPECT_EQ(none.Read, 0);
    EXPECT_EQ(none.Unread.size(), 5u);
}

TEST(ReadCellColors, TriangleIsSampledAroundItsCentroid)
{
    // A 90-45-45 triangle of side 20 as the tile filler stores it: its body origin (50, 25) lies on
    // the hypotenuse from (40, 15) to (60, 35); the tile is the part below and left of it.
    TCell tri = EmptyCell();
    tri.Pos = {50, 25};
    tri.HalfSize = 10;
    const TPointF pts[] = {{40, 15}, {60, 35}, {40, 35}};
    for (int i = 0; i < 3; ++i)
        tri.Outline[i] = pts[i];
    tri.OutlineCount = 3;
    // The centroid is ((40 + 60 + 40) / 3, (15 + 35 + 35) / 3) = (140/3, 85/3), which lies inside
    // the triangle, away from Pos on the hypotenuse.
    const TPointF c = CellSampleCentre(tri);
    EXPECT_NEAR(c.x, 140.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(c.y, 85.0f / 3.0f, 1e-4f);

    // A square's centre is its Pos; no outline falls back to Pos.
    EXPECT_EQ(CellSampleCentre(ColourCell(12.5f, 7.25f, 3, 0)), (TPointF{12.5f, 7.25f}));
    TCell bare = EmptyCell();
    bare.Pos = {3, 4};
    EXPECT_EQ(CellSampleCentre(bare), (TPointF{3, 4}));

    // Picture: green on the tile's side of the hypotenuse (picture y > x - 50), blue beyond it.
    QImage img(200, 100, QImage::Format_ARGB32);
    // At twice the scale, the hypotenuse runs from picture (80, 30) to (120, 70), which is the
    // line y = x - 50. Each pixel is classed by its centre.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, y + 0.5 > x + 0.5 - 50 ? qRgb(0, 200, 0) : qRgb(0, 0, 200));
    CellPlan plan;
    AppendCell(plan, tri);
    ReadCellColors(plan, img);
    const TColor5 got = plan.Cells[0].SampleColor;
    // Around Pos the square would read a good deal of both sides.
    const TColor5 aroundPos = AverageColor(img.copy(QRect(80, 30, 40, 40)), true);
    EXPECT_GT(aroundPos.G, 60);
    EXPECT_GT(aroundPos.B, 60);
    // Sampling around the centroid keeps the read mostly on the green side.
    EXPECT_GT(got.G, 3 * got.B) << int(got.G) << " green, " << int(got.B) << " blue";
}

// ---- the whole render ----

TEST(RenderTileMosaic, DrawsTheChosenTilesAndLeavesAnEmptyPlanAlone)
{
    // The library folder is written with solid tile squares of each colour, so drawn pixels can be
    // checked against the tile colours exactly.
    QTemporaryDir dir;
    const TTileLib lib = MakeTileLib({{kRed100}, {0xFF00C800}, {0xFF0000C8}});
    const QString path = test::WriteTileLibFolder(dir.filePath("lib"), lib);
    TileLibrary library;
    QStringList messages;
    ASSERT_TRUE(library.ReadTileLib(path, 1.0, messages)) << messages.join('\n').toStdString();

    QImage target(100, 60, QImage::Format_ARGB32);
    target.fill(0xFF333333);
    CellPlan empty;
    // An empty plan leaves the target as it was, grey included.
    RenderTileMosaic(Tables(), empty, library, {true, 30.0f}, target);
    EXPECT_EQ(target.pixel(50, 30), 0xFF333333u);

    CellPlan plan;
    // The bluish cell is nearest to tile 2 and the greenish cell to tile 1. Their pixel squares
    // are 4..36 and 54..86.
    AppendCell(plan, ColourCell(10, 10, 8, 0xFF0A0AF0)); // bluish
    AppendCell(plan, ColourCell(35, 10, 8, 0xFF10E010)); // greenish
    RenderTileMosaic(Tables(), plan, library, {false, 30.0f}, target);
    EXPECT_EQ(Tiles(plan), (std::vector<int>{2, 1}));
    EXPECT_EQ(target.pixel(20, 20), 0xFF0000C8u);
    EXPECT_EQ(target.pixel(70, 20), 0xFF00C800u);
    // Alpha 0 at (50, 55), below both cells, shows that the render clears the target before
    // drawing.
    EXPECT_EQ(qAlpha(target.pixel(50, 55)), 0) << "cleared outside the cells";
    EXPECT_EQ(plan.Cells[0].FillColor, 0xFF0A0AF0u) << "a render does not touch the read colours";
}

} // namespace
} // namespace tess
