// tessarine-cli workplan end to end: a project made with the command line, planned as cutting
// templates into the "Workplans" work folder, then with tile cells and a named library; bad
// options are refused before anything is written.

#include "cli/commands.h"
#include "cli_test_support.h"

#include "../output/work_plan_fixtures.h"
#include "project/project_folder.h"
#include "project/work_folders.h"
#include "tiles/cell_plan.h"
#include "tiles/cut_piece_mark.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace tess::cli {
namespace {

// HOME and the working folder are moved into the temporary folder, so the library list finds
// "PlanLib" in cwd/planlib. TearDown restores both for later tests in the process.
class WorkplanCommand : public ProjectFolderTest {
protected:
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
        // "PlanLib" in the working folder, where the library list looks first.
        TileLibrary unused;
        // The test library is written to lib in the temporary folder and then moved into the
        // working folder as planlib; the loaded library object itself is not used.
        test::LoadTestLibrary(tmp, unused);
        QDir().rename(tmp.filePath(QStringLiteral("lib")), tmp.filePath(QStringLiteral("cwd/planlib")));

        // 800 x 600 pixels at 50.8 ppi: 400 x 300 mm, cut into four regions by a cross.
        ASSERT_EQ(Cli({"new", dir, "--name", "Cross: test", "--size", "800x600"}).status, 0);
        ASSERT_EQ(Cli({"draw", dir, "polyline", "400,20 400,580", "--no-snap"}).status, 0);
        ASSERT_EQ(Cli({"draw", dir, "polyline", "20,300 780,300", "--no-snap"}).status, 0);
        ASSERT_EQ(Cli({"trim", dir}).status, 0);
    }

    void TearDown() override
    {
        QDir::setCurrent(oldCwd);
        qputenv("HOME", oldHome);
    }
};

TEST_F(WorkplanCommand, TemplatesIntoTheWorkFolderThenTilesAtAScale)
{
    const CommandResult templates = Cli({"workplan", dir});
    ASSERT_EQ(templates.status, 0) << templates.err.toStdString();
    // Computed from the Documents location and the project name, the same inputs the command uses
    // for its default path.
    const QString expected = DefaultWorkPlanPath(
        CreateWorkFolders(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).WorkplanFolder,
        QStringLiteral("Cross: test"));
    EXPECT_TRUE(expected.endsWith(QStringLiteral("Workplans/Cross_ test.pdf"))) << expected.toStdString();
    ASSERT_TRUE(QFileInfo::exists(expected));
    // 400 x 300 mm on A4 portrait: 3 columns, 2 rows.
    EXPECT_EQ(templates.out, QStringLiteral("workplan: %1\npages: 9 (6 design pages, 3 columns x 2 rows)\nscale: 1:1\n"
                                            "regions: 4\ncells: 0\ntemplates: 4\n")
                                 .arg(QDir::toNativeSeparators(expected)));
    const test::PdfText text = test::ReadPdfWords(expected);
    EXPECT_EQ(text.Pages.size(), 9u);

    // Cells with tiles 0..3 of "PlanLib", planned at half size on landscape Letter.
    CellPlan plan;
    // Forty cells in a row at y 150, at x 100 to 685 in steps of 15, with tiles cycling 0 to 3.
    // The extra cell has tile −1, so cells reaches 41 while colours stays 4.
    for (int i = 0; i < 40; ++i)
        plan.Cells.push_back(test::TileCell(100 + 15 * i, 150, 12, i % 4));
    plan.Cells.push_back(test::TileCell(100, 450, 12, -1));
    SaveCellPlan(plan, file(kCellPlanFileName));
    const QString out = tmp.filePath(QStringLiteral("half.pdf"));
    const CommandResult tiles =
        Cli({"workplan", dir, "--out", out, "--tilelib", "PlanLib", "--paper", "Letter", "--landscape", "--scale", "0.5"});
    ASSERT_EQ(tiles.status, 0) << tiles.err.toStdString();
    // At scale 0.5 the 400 x 300 mm design becomes 200 x 150 mm and fits on one landscape Letter
    // page.
    EXPECT_EQ(tiles.out, QStringLiteral("workplan: %1\npages: 4 (1 design pages, 1 columns x 1 rows)\nscale: 1:2\n"
                                        "regions: 4\ncells: 41\ncolours: 4\n")
                             .arg(QDir::toNativeSeparators(out)));
    const test::PdfText half = test::ReadPdfWords(out);
    ASSERT_EQ(half.Pages.size(), 4u);
    EXPECT_GT(half.Pages[0].width(), half.Pages[0].height());
    int codes = 0;
    // Page counts from 0, so 2 is the third page. Tiles 0 and 3 each fill 10 of the 40 cells (i %
    // 4 is 0 or 3), giving 20 codes above y 150.
    for (const test::PdfWord& w : half.Words)
        codes += w.Page == 2 && w.Centre().y() < 150.0 && (w.Text == QStringLiteral("1") || w.Text == QStringLiteral("4"));
    EXPECT_EQ(codes, 20); // the codes of tiles 0 and 3 (the footer's "page 3 of 4" lies lower)
}

// --pieces-per-tile and --waste reach the key as they reach tile-mosaic's bill: the key's rule line
// states them.
TEST_F(WorkplanCommand, OrderOptionsReachTheKey)
{
    CellPlan plan;
    for (int i = 0; i < 40; ++i) {
        // Cells alternate tiles 0 and 1, and three in four are marked as 24 x 24 cut pieces, so
        // the key has cut pieces to state its rule for.
        TCell c = test::TileCell(100 + 15 * i, 150, 12, i % 2);
        if (i % 4 != 0)
            MarkCutPiece(c, {{0.0f, 0.0f}, 24.0f, 24.0f});
        plan.Cells.push_back(c);
    }
    SaveCellPlan(plan, file(kCellPlanFileName));
    // Writes the same order.pdf on each call and joins every word with single spaces, so a phrase
    // spread over several words can be matched.
    const auto keyText = [&](const QStringList& options) {
        const QString out = tmp.filePath(QStringLiteral("order.pdf"));
        const CommandResult r = Cli(QStringList{"workplan", dir, "--out", out, "--tilelib", "PlanLib"} + options);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        QStringList words;
        for (const test::PdfWord& w : test::ReadPdfWords(out).Words)
            words << w.Text;
        return words.join(QLatin1Char(' '));
    };
    // With no options the rule states 2 pieces per tile and 10.0 % waste.
    const QString defaults = keyText({});
    EXPECT_TRUE(defaults.contains(QLatin1String("cut pieces / 2 (a larger piece takes a tile), plus 10.0 % waste")))
        << defaults.toStdString();
    const QString four = keyText({"--pieces-per-tile", "4", "--waste", "0"});
    EXPECT_TRUE(four.contains(QLatin1String("cut pieces / 4 (a larger piece takes a tile), plus 0.0 % waste")))
        << four.toStdString();
}

TEST_F(WorkplanCommand, RefusesBadOptionsWithoutWriting)
{
    const QString out = tmp.filePath(QStringLiteral("never.pdf"));
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{"--paper", "A5"}, "--paper: expected A4, Letter or A3"},
        {{"--scale", "0"}, "--scale: expected a number from 0.01 to 10"},
        {{"--scale", "half"}, "--scale: expected a number"},
        {{"--tilelib", "Nope"}, "no tile library named \"Nope\""},
        {{"--colour"}, "unknown option --colour"},
        {{"--pieces-per-tile", "0"}, "pieces per tile 0 is outside 1.."},
        {{"--pieces-per-tile", "two"}, "--pieces-per-tile: expected a whole number"},
        {{"--waste", "-5"}, "waste -5 % is outside 0.."},
        {{"--waste", "lots"}, "--waste: expected a number"},
    };
    for (const Case& c : cases) {
        // Each case adds its options after the same workplan call with --out never.pdf, and none
        // may create that file.
        const CommandResult r = Cli(QStringList{"workplan", dir, "--out", out} + c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << c.message;
    }
    // A missing project folder is refused as well, again without writing the output.
    const CommandResult missing = Cli({"workplan", tmp.filePath(QStringLiteral("nowhere")), "--out", out});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(QFileInfo::exists(out));
}

} // namespace
} // namespace tess::cli
