// tessarine-cli tile-mosaic end to end: a project made with the command line (new, draw, trim,
// source), its regions filled with tiles by the tile filler, then the tile mosaic with and without
// dithering. With TESS_SCREENSHOT_DIR set, the mosaics and bills of materials are also written there.

#include "cli/commands.h"
#include "cli_test_support.h"
#include "cli/tile_mosaic_command.h"

#include "../tiles/tile_render_fixtures.h"
#include "base/binary_io.h"
#include "base/error.h"
#include "project/builtin_data.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "tiles/filler_world.h"
#include "tiles/tile_render.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

namespace tess::cli {
namespace {

// The library of the tests: twelve plain colours, lying in the working folder.
const std::vector<test::TileSpec> kPalette = {
    {0xFF000000, true, "Black"},  {0xFFFFFFFF, true, "White"},  {0xFF808080, true, "Grey"},
    {0xFFE01010, true, "Red"},    {0xFFF0E020, true, "Yellow"}, {0xFFF08010, true, "Orange"},
    {0xFF10A020, true, "Green"},  {0xFF2040E0, true, "Blue"},   {0xFF60C0F0, true, "Sky"},
    {0xFF803090, true, "Purple"}, {0xFF603010, true, "Brown"},  {0xFFF0A0B0, false, "Pink (out of stock)"},
};

// Builds one project per test entirely through the command line and points HOME and the working
// folder into the temporary folder, so the tile library list sees the test library in
// cwd/testglass. SetUp ends with a stored cell plan covering all four regions.
class TileMosaicCommand : public ProjectFolderTest {
protected:
    // Saved in SetUp and put back in TearDown because the current folder and HOME are
    // process-wide; later tests in the same process would otherwise run inside this test's
    // temporary folder.
    QString oldCwd;
    QByteArray oldHome;

    void SetUp() override
    {
        oldCwd = QDir::currentPath();
        oldHome = qgetenv("HOME");
        qputenv("HOME", tmp.filePath(QStringLiteral("home")).toLocal8Bit());
        QDir().mkpath(tmp.filePath(QStringLiteral("home")));
        QDir().mkpath(tmp.filePath(QStringLiteral("cwd")));
        QDir::setCurrent(tmp.filePath(QStringLiteral("cwd")));
        // The folder name is lower case while the library itself is named "TestGlass"; the tests
        // select it by that name with --tilelib.
        test::WriteTileLibFolder(tmp.filePath(QStringLiteral("cwd/testglass")), test::MakeTileLib(kPalette, "TestGlass"));

        // A 600 x 400 project cut into four regions by a cross.
        ASSERT_EQ(Cli({"new", dir, "--size", "600x400"}).status, 0);
        // With --no-snap the lines keep the given points. The vertical line at x 300 and the
        // horizontal one at y 200 meet at (300, 200), the same split the picture's four colour
        // schemes use below.
        ASSERT_EQ(Cli({"draw", dir, "polyline", "300,20 300,380", "--no-snap"}).status, 0);
        ASSERT_EQ(Cli({"draw", dir, "polyline", "20,200 580,200", "--no-snap"}).status, 0);
        ASSERT_EQ(Cli({"trim", dir}).status, 0);
        const CommandResult regions = Cli({"regions", dir});
        ASSERT_EQ(regions.status, 0);
        // FillRegions asserts four regions too, so a different split fails here first, with the
        // regions output shown.
        ASSERT_TRUE(regions.out.contains(QStringLiteral("Total4"))) << regions.out.toStdString();

        // The source picture: a warm ramp top left, a sky top right, a grey ramp bottom left and
        // a green diagonal bottom right.
        QImage picture(600, 400, QImage::Format_ARGB32);
        // Quadrant edges at x 300 and y 200 match the cross, and the factor 2 makes each ramp run
        // over its half. At x 299, u is 299/599 ≈ 0.499, so the top-left green reaches 40 + 180 ×
        // 0.998 ≈ 219 and the grey about 254, below 255. Bottom right, u + v − 1 runs from about 0
        // at the centre to 1 at the far corner, so green goes from 90 to 190.
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 600; ++x) {
                const double u = x / 599.0, v = y / 399.0;
                QRgb c;
                if (y < 200 && x < 300)
                    c = qRgb(230, int(40 + 180 * u * 2), 20);
                else if (y < 200)
                    c = qRgb(int(40 + 60 * v * 2), int(80 + 120 * v * 2), 240);
                else if (x < 300)
                    c = qRgb(int(255 * u * 2), int(255 * u * 2), int(255 * u * 2));
                else
                    c = qRgb(20, int(90 + 100 * (u + v - 1)), 30);
                picture.setPixel(x, y, c);
            }
        }
        const QString picturePath = tmp.filePath(QStringLiteral("picture.png"));
        ASSERT_TRUE(picture.save(picturePath));
        // The crop is the whole 600 x 400 picture, which has exactly the project's size.
        ASSERT_EQ(Cli({"source", dir, picturePath, "--crop", "0,0,600,400"}).status, 0);

        FillRegions();
    }

    void TearDown() override
    {
        QDir::setCurrent(oldCwd);
        qputenv("HOME", oldHome);
    }

    // Every region filled with a grid of static tiles 10 cell-plan units across, 11 apart, by the
    // tile filler; the top-right region with 90-45-45 triangles.
    void FillRegions()
    {
        Document doc;
        LoadProject(doc, dir);
        ASSERT_EQ(doc.Network.RegionCount(), 4);
        TileFiller filler;
        for (int k = 0; k < doc.Network.RegionCount(); ++k) {
            const TcrackRegion& region = doc.Network.CrackRegions[size_t(k)];
            // Each region starts from a reset filler world and is set up with its own index k
            // before any tile is added.
            filler.ResetFillerWorld();
            filler.SetupFillerRegion(region, k);
            // Picks the top-right region alone: its left edge lies on the line at x 300 and its
            // bottom on the line at y 200, while the left regions start near x 0 and the bottom
            // ones end near y 400.
            const bool triangles = region.bound.Left > 250 && region.bound.Bottom < 250;
            // World units: picture pixels from the region's corner x 0.005.
            const float w = (region.bound.Right - region.bound.Left) * 0.005f;
            const float h = (region.bound.Bottom - region.bound.Top) * 0.005f;
            for (float y = 0.06f; y < h; y += 0.11f)
                for (float x = 0.06f; x < w; x += 0.11f)
                    filler.AddTile(x, y, 10, 10, triangles ? 2 : 0, true);
            const FillerSaveResult saved = filler.SaveFillerChanges(doc.Plan);
            // Each region must save more than 20 cells, which with four regions meets the test's
            // floor of over 200 cells.
            ASSERT_TRUE(saved.Done);
            ASSERT_GT(saved.Saved, 20);
        }
        // Written once, after all four regions have been saved into doc.Plan, so the file holds
        // every region's cells.
        SaveCellPlan(doc.Plan, file(kCellPlanFileName));
    }

    // Reads the cell plan file anew on each call, so the tests check what the command wrote to
    // disk.
    CellPlan StoredPlan() const
    {
        CellPlan plan;
        LoadCellPlan(plan, file(kCellPlanFileName));
        return plan;
    }

    // Does nothing unless TESS_SCREENSHOT_DIR is set. The old copy is removed first because
    // QFile::copy does not overwrite an existing file.
    void Keep(const QString& path, const QString& name) const
    {
        const QString outDir = qEnvironmentVariable("TESS_SCREENSHOT_DIR");
        if (outDir.isEmpty())
            return;
        QFile::remove(QDir(outDir).filePath(name));
        QFile::copy(path, QDir(outDir).filePath(name));
    }
};

TEST_F(TileMosaicCommand, RendersWithAndWithoutDithering)
{
    // Taken from disk before the command runs; its cell count is what the command must report as
    // cells, read and Tiles.
    const CellPlan before = StoredPlan();
    ASSERT_GT(before.CellCount(), 200);
    const TTileLib lib = test::MakeTileLib(kPalette, "TestGlass");
    const ColorTables tables;

    const QString plainPng = tmp.filePath(QStringLiteral("plain.png"));
    const QString plainCsv = tmp.filePath(QStringLiteral("plain.csv"));
    // RunCommand calls RunTileMosaic directly, so the arguments start with the project folder
    // rather than the command name.
    const CommandResult plain = RunCommand(RunTileMosaic, {dir, "--tilelib", "TestGlass", "--out", plainPng, "--bom", plainCsv});
    ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.startsWith(QStringLiteral("library: TestGlass\ncells: %1\nread: %1\ndither: off\n")
                                         .arg(before.CellCount())))
        << plain.out.toStdString();
    EXPECT_TRUE(plain.out.contains(QStringLiteral("Tiles: %1\n").arg(before.CellCount())));

    // The saved plan carries the colours read and the tiles chosen.
    const CellPlan undithered = StoredPlan();
    ASSERT_EQ(undithered.CellCount(), before.CellCount());
    std::set<int> used;
    for (const TCell& c : undithered.Cells) {
        ASSERT_GE(c.Tile, 0);
        // The palette has twelve tiles and only the last, index 11, is marked false, so every
        // chosen index must be below 11.
        ASSERT_LT(c.Tile, 11) << "the disabled tile is never chosen";
        EXPECT_EQ(c.TileCopy, c.Tile);
        // FillColor is the sample colour passed through Color5ToARGB. WorkColor equals SampleColor
        // because without dithering no error is carried into it.
        EXPECT_EQ(c.FillColor, Color5ToARGB(c.SampleColor));
        EXPECT_EQ(c.WorkColor, c.SampleColor) << "undithered";
        // Each tile is the one ChooseTile picks for the cell's sample colour, with default
        // ColorTables and the same library.
        EXPECT_EQ(c.Tile, ChooseTile(tables, lib, c.SampleColor));
        used.insert(c.Tile);
    }
    // The four quadrants' colour schemes differ, so at least six distinct tiles are expected.
    EXPECT_GE(used.size(), 6u);

    // The mosaic shows each cell's tile at the centre of its sample square.
    const QImage mosaic = QImage(plainPng).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(mosaic.size(), QSize(600, 400));
    for (const TCell& c : undithered.Cells) {
        const TPointF p = CellSampleCentre(c);
        // Cell coordinates are doubled to reach mosaic pixels: a sample centre at (100, 50) is
        // checked at pixel (200, 100). That pixel must show the tile's library colour exactly.
        ASSERT_EQ(mosaic.pixel(int(p.x * 2), int(p.y * 2)), Color5ToARGB(lib.Tiles[size_t(c.Tile)].Color))
            << p.x << "," << p.y;
    }
    EXPECT_EQ(qAlpha(mosaic.pixel(5, 5)), 0) << "outside the frame nothing is drawn";

    // The bill of materials counts every cell (all whole tiles here), then the two area rows.
    const QStringList rows = QString::fromUtf8(ReadWholeFile(plainCsv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header row, one row per distinct tile, the Total row and the two area rows, so six tiles
    // used give 10 rows. SkipEmptyParts keeps a trailing CRLF from adding an empty row.
    ASSERT_EQ(rows.size(), int(used.size()) + 4);
    EXPECT_EQ(rows.front(), QStringLiteral("Tile,Name,Color,Whole,Cut,Tiles needed,Packs,Order,Cost raw ($),Cost done ($),Weight (kg)"));
    int counted = 0;
    // Walks the tile rows only, from row 1 up to the row before Total; column 3 is "Whole" in the
    // header.
    for (int i = 1; i + 3 < rows.size(); ++i)
        counted += rows[i].split(',')[3].toInt();
    EXPECT_TRUE(rows[rows.size() - 2].startsWith(QStringLiteral("Covered area (m2),")));
    EXPECT_TRUE(rows.back().startsWith(QStringLiteral("Project area (m2),")));
    EXPECT_EQ(counted, before.CellCount());
    // The Total row names the library, leaves Color empty, counts every cell as whole and counts
    // no cut tile.
    EXPECT_TRUE(rows[rows.size() - 3].startsWith(QStringLiteral("Total,TestGlass,,%1,0,").arg(before.CellCount())));
    Keep(plainPng, QStringLiteral("tile_mosaic_plain.png"));
    Keep(plainCsv, QStringLiteral("tile_mosaic_plain.csv"));

    // Dithered: the same colours read, the errors spread, other tiles mixed in.
    const QString ditherPng = tmp.filePath(QStringLiteral("dither.png"));
    const QString ditherCsv = tmp.filePath(QStringLiteral("dither.csv"));
    const CommandResult dithered = RunCommand(RunTileMosaic, {dir, "--tilelib", "TestGlass", "--dither", "30", "--out", ditherPng, "--bom", ditherCsv});
    ASSERT_EQ(dithered.status, 0) << dithered.err.toStdString();
    EXPECT_TRUE(dithered.out.contains(QStringLiteral("\ndither: 30\n")));
    const CellPlan mixed = StoredPlan();
    int changed = 0;
    for (int i = 0; i < mixed.CellCount(); ++i) {
        // Dithering must not change the colours read, only the tiles chosen for them.
        EXPECT_EQ(mixed.Cells[size_t(i)].SampleColor, undithered.Cells[size_t(i)].SampleColor);
        changed += mixed.Cells[size_t(i)].Tile != undithered.Cells[size_t(i)].Tile;
    }
    // More than a tenth of the cells must get a different tile than they got without dithering.
    EXPECT_GT(changed, mixed.CellCount() / 10);
    // What the command saved is what the render gives on the undithered plan's colours.
    CellPlan again = undithered;
    // Clears the tiles of a copy of the undithered plan and renders it with {true, 30.0f}, the
    // same 30 as --dither, and literal neighbour search. The result must match the saved plan byte
    // for byte, which ties the command's output to RenderCells on the same colours.
    ResetCellTiles(again);
    RenderCells(tables, again, lib, {true, 30.0f}, NeighbourSearch::Literal);
    EXPECT_EQ(CellPlanToBytes(again), CellPlanToBytes(mixed));
    Keep(ditherPng, QStringLiteral("tile_mosaic_dither.png"));
    Keep(file(kCellPlanFileName), QStringLiteral("tile_mosaic_dither.Celldata"));
    Keep(ditherCsv, QStringLiteral("tile_mosaic_dither.csv"));
}

TEST_F(TileMosaicCommand, DefaultLibraryIsDemo10WhenThereIsOne)
{
    // No --tilelib and no --out: the command chooses its own library and still saves the cell
    // plan.
    const CommandResult r = RunCommand(RunTileMosaic, {dir, "--dither", "20"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The working folder's library is listed first, but "demo10" of the built-in data is the default.
    EXPECT_TRUE(r.out.startsWith(HasBuiltinData() ? QStringLiteral("library: demo10\n")
                                                  : QStringLiteral("library: TestGlass\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\ndither: 20\n")));
    // Whichever library is chosen, every cell must get a tile.
    for (const TCell& c : StoredPlan().Cells)
        ASSERT_GE(c.Tile, 0);
}

TEST_F(TileMosaicCommand, RefusedCallsChangeNoFile)
{
    // A snapshot of the cell plan; every refused call must leave it unchanged byte for byte.
    const QByteArray plan = ReadWholeFile(file(kCellPlanFileName));
    const QString out = tmp.filePath(QStringLiteral("out.png"));
    const QString bom = tmp.filePath(QStringLiteral("bom.csv"));
    // A folder at the CSV path makes writing the bill fail. That case also requires out.png not to
    // exist afterwards.
    QDir().mkpath(tmp.filePath(QStringLiteral("blocked.csv"))); // a folder where the CSV should go

    const QString noSource = tmp.filePath(QStringLiteral("nosource"));
    // A fresh project given a copy of the filled cell plan but never a source call, so the missing
    // source picture is the error it reaches.
    ASSERT_EQ(Cli({"new", noSource, "--size", "600x400"}).status, 0);
    WriteFileAtomic(QDir(noSource).filePath(kCellPlanFileName), plan);
    // Holds the filled project's config, ready picture and vector file but no cell plan, so the
    // command finds no cells.
    const QString noCells = tmp.filePath(QStringLiteral("nocells"));
    QDir().mkpath(noCells);
    for (const QString& name : {kPrjcfgFileName, kSourceReadyFileName, kVectorFileName})
        QFile::copy(file(name), QDir(noCells).filePath(name));

    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{dir, "--tilelib", "No such glass", "--out", out}, "no tile library named \"No such glass\""},
        {{dir, "--dither", "-1", "--out", out}, "must not be negative"},
        {{dir, "--dither", "lots", "--out", out}, "expected a number"},
        {{dir, "--out", tmp.filePath(QStringLiteral("mosaic.xyz"))}, "no picture format"},
        {{dir, "--tilelib", "TestGlass", "--out", out, "--bom", tmp.filePath(QStringLiteral("blocked.csv"))}, "blocked.csv"},
        {{dir, "--colour", "red"}, "unknown option"},
        {{dir, dir}, "wrong number of arguments"},
        {{tmp.filePath(QStringLiteral("missing"))}, "no such project folder"},
        {{noSource, "--out", out}, "no source picture"},
        {{noCells, "--out", out}, "holds no cells"},
    };
    for (const Case& c : cases) {
        // Each case must exit with status 1 and name its message. It must also leave the plan
        // unchanged and leave neither out.png nor bom.csv behind.
        const CommandResult r = RunCommand(RunTileMosaic, c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_EQ(ReadWholeFile(file(kCellPlanFileName)), plan) << c.args.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << c.args.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(bom));
    }
}

} // namespace
} // namespace tess::cli
