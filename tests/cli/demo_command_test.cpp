// tessarine-cli demo: a whole design from built-in data, every picture written.
#include "cli/demo_command.h"
#include "cli_test_support.h"

#include "project/builtin_data.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace tess::cli {
namespace {

// Counts the points of a 40-pixel grid that are neither opaque white nor fully transparent.
int Colourful(const QImage& image)
{
    int coloured = 0;
    for (int y = 0; y < image.height(); y += 40)
        for (int x = 0; x < image.width(); x += 40)
            if (image.pixel(x, y) != 0xFFFFFFFFu && qAlpha(image.pixel(x, y)) > 0)
                ++coloured;
    return coloured;
}

TEST(DemoCommand, BuildsTheWholeDesignAndSaysWhereItIs)
{
    // Skipped rather than failed in builds that carry no built-in tile libraries.
    if (!HasBuiltinData())
        GTEST_SKIP() << "this build carries no built-in tile libraries";
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("demo"));
    // RunCommand turns an exception into status 1, so status 0 means the demo finished without
    // throwing.
    const CommandResult run = RunCommand(RunDemo, {out});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString printed = run.out;

    const QDir dir(out);
    for (const char* name : {"project/Prjcfg.dat", "project/vector.VLdata", "project/cellplan.Celldata",
                             "project/mainsource_Ready.png", "regions.png", "tile_mosaic.png", "photo_mosaic.png",
                             "bill_of_materials.csv"}) {
        // Each output file must exist, from the project's data files to the pictures and the bill
        // of materials.
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QLatin1String(name)))) << name;
    }
    EXPECT_TRUE(printed.contains(dir.filePath(QStringLiteral("tile_mosaic.png")))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(dir.filePath(QStringLiteral("photo_mosaic.png"))));

    // Tiles and photo pieces cover most of the frame.
    const QImage tiles(dir.filePath(QStringLiteral("tile_mosaic.png")));
    const QImage photos(dir.filePath(QStringLiteral("photo_mosaic.png")));
    // For a 1600 x 1200 frame the grid has 40 x 30 = 1200 points; more than 600 must be coloured
    // in the tile mosaic and more than 900 in the photo mosaic.
    const int samples = (1600 / 40) * (1200 / 40);
    EXPECT_GT(Colourful(tiles), samples / 2);
    EXPECT_GT(Colourful(photos), samples * 3 / 4);

    // A second run into the same folder is refused rather than mixing two designs.
    EXPECT_THROW(RunDemo({out}, stdout), std::exception);
}

} // namespace
} // namespace tess::cli
