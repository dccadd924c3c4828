// tessarine-cli fill: a project made with the command line (new, draw, trim) filled region by
// region; its lines, the saved plan (clean, the same for the same seed), filling one region, and
// refused commands that leave every file as it was.

#include "cli/commands.h"
#include "cli_test_support.h"
#include "cli/fill_command.h"

#include "../tiles/auto_fill_fixtures.h"
#include "base/binary_io.h"
#include "project/document.h"
#include "project/project_folder.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace tess::cli {
namespace {

// Each test starts from the four-region project built in SetUp, in the inherited folder dir, and
// checks the files read back from disk rather than trusting the command's own output alone.
class FillCommand : public ProjectFolderTest {
protected:
    // Path of the saved cell plan; tests compare its bytes before and after a command to prove
    // that a refused run wrote nothing.
    QString PlanFile() const { return QDir(dir).filePath(kCellPlanFileName); }

    // A 600 x 600 project cut by a straight line down and a curve across: four regions, two of
    // them with a curved side.
    void SetUp() override
    {
        ASSERT_EQ(Cli({"new", dir, "--size", "600x600"}).status, 0);
        ASSERT_EQ(Cli({"draw", dir, "polyline", "300,20 300,580", "--no-snap"}).status, 0);
        ASSERT_EQ(Cli({"draw", dir, "spline", "20,260 200,170 400,380 580,290", "--no-snap"}).status, 0);
        ASSERT_EQ(Cli({"trim", dir}).status, 0);
        // Guards the layout every test counts on, region numbers 0 to 3, so a change in trimming
        // fails here rather than in a later and less clear check.
        ASSERT_TRUE(Cli({"regions", dir}).out.contains(QStringLiteral("Total4")));
    }

    // Loads a fresh Document from the folder on each call, so assertions see what the fill command
    // saved to disk, not any state kept in memory.
    Document Loaded() const
    {
        Document doc;
        LoadProject(doc, dir);
        return doc;
    }
};

TEST_F(FillCommand, FillsEveryRegionAndPrintsALineEach)
{
    // Fill with no options: every region, with default tile size and spacing.
    const CommandResult r = RunCommand(RunFill, {dir});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Expected output is one line per region in order, then a total line, so five lines for four
    // regions.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    // Region numbers are one digit and coverage is a fraction with three decimals, e.g. "region 0
    // tiles 57 coverage 0.812".
    const QRegularExpression line(QStringLiteral("^region (\\d) tiles (\\d+) coverage (0\\.\\d\\d\\d)$"));
    int tiles = 0;
    for (int k = 0; k < 4; ++k) {
        const auto m = line.match(lines[k]);
        ASSERT_TRUE(m.hasMatch()) << lines[k].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), k);
        // Each region must get more than 20 tiles and cover more than 60 percent of its area.
        EXPECT_GT(m.captured(2).toInt(), 20);
        EXPECT_GT(m.captured(3).toDouble(), 0.6) << lines[k].toStdString();
        // The per-region counts are summed so the total line and the saved plan can both be
        // checked against them.
        tiles += m.captured(2).toInt();
    }
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("total regions 4 tiles %1 coverage 0.").arg(tiles)))
        << lines[4].toStdString();

    const Document doc = Loaded();
    EXPECT_EQ(doc.Plan.CellCount(), tiles);
    // The saved plan must be exactly 4 bytes plus 408 for each cell; with 100 tiles that would be
    // 40804 bytes.
    EXPECT_EQ(ReadWholeFile(PlanFile()).size(), 4 + 408 * tiles);
    // The saved cells must pass CheckSavedCells against the saved network with nothing reported.
    EXPECT_EQ(test::CheckSavedCells(doc.Network, doc.Plan), "");
    // With no --size, every saved cell has HalfSize 7.5.
    for (const TCell& c : doc.Plan.Cells)
        EXPECT_EQ(c.HalfSize, 7.5f);
}

TEST_F(FillCommand, OptionsSeedsAndOneRegion)
{
    // Every option at once: a shape, a two-value size, a spacing and a fixed seed.
    const QStringList options{"--shape", "4", "--size", "12,9", "--spacing", "2", "--seed", "99"};
    ASSERT_EQ(RunCommand(RunFill, QStringList{dir} + options).status, 0);
    const QByteArray first = ReadWholeFile(PlanFile());
    ASSERT_EQ(RunCommand(RunFill, QStringList{dir} + options).status, 0);
    // A second run with the same options and seed must rewrite the plan byte for byte, so the fill
    // depends on nothing but its inputs and the seed.
    EXPECT_EQ(ReadWholeFile(PlanFile()), first);
    const Document doc = Loaded();
    // With these options every cell has OutlineCount 3 and HalfSize 4.5, which is half of the 9 in
    // --size 12,9.
    for (const TCell& c : doc.Plan.Cells) {
        EXPECT_EQ(c.OutlineCount, 3);
        EXPECT_EQ(c.HalfSize, 4.5f);
    }
    EXPECT_EQ(test::CheckSavedCells(doc.Network, doc.Plan), "");

    // Region 2 alone with squares: its cells are replaced, the others keep theirs, in order.
    const CommandResult one = RunCommand(RunFill, {dir, "--region", "2", "--size", "20"});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    EXPECT_TRUE(one.out.startsWith(QStringLiteral("region 2 tiles "))) << one.out.toStdString();
    const Document after = Loaded();
    std::vector<TCell> kept;
    // The cells of regions 0, 1 and 3 from the full fill, in their saved order; they must open the
    // new plan unchanged.
    for (const TCell& c : doc.Plan.Cells)
        if (c.Region != 2)
            kept.push_back(c);
    // At least one region-2 cell must follow the kept ones.
    ASSERT_GT(after.Plan.CellCount(), int(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(std::memcmp(&after.Plan.Cells[i], &kept[i], sizeof(TCell)), 0) << i;
    // Every cell after the kept ones belongs to region 2 and carries the new --size 20, saved as
    // HalfSize 10.
    for (size_t i = kept.size(); i < size_t(after.Plan.CellCount()); ++i) {
        EXPECT_EQ(after.Plan.Cells[i].Region, 2);
        EXPECT_EQ(after.Plan.Cells[i].HalfSize, 10.0f);
    }
    EXPECT_EQ(test::CheckSavedCells(after.Network, after.Plan), "");
}

TEST_F(FillCommand, RefusedCommandsChangeNoFile)
{
    // A successful fill comes first, so there is a plan with cells whose bytes the refusals must
    // leave alone.
    ASSERT_EQ(RunCommand(RunFill, {dir, "--seed", "5"}).status, 0);
    const QByteArray plan = ReadWholeFile(PlanFile());
    const QByteArray vector = ReadWholeFile(QDir(dir).filePath(kVectorFileName));
    // Region 4 is past the last region, 3; -1 and a word are not region numbers; a second folder
    // argument is one too many; and the last entry names a folder that does not exist.
    const QList<QStringList> bad = {
        {dir, "--region", "4"},
        {dir, "--region", "-1"},
        {dir, "--region", "first"},
        {dir, "--shape", "6"},
        {dir, "--size", "4,15"},
        {dir, "--size", "15,15,15"},
        {dir, "--size", "x"},
        {dir, "--spacing", "0.5"},
        {dir, "--seed", "-3"},
        {dir, "--colour", "red"},
        {dir, dir},
        {tmp.filePath(QStringLiteral("nowhere"))},
    };
    // Each refusal must exit with status 1, explain itself on the error stream and print nothing
    // on standard output.
    for (const QStringList& args : bad) {
        const CommandResult r = RunCommand(RunFill, args);
        EXPECT_EQ(r.status, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Both the plan and the drawn network must be byte-identical after all the refused runs.
    EXPECT_EQ(ReadWholeFile(PlanFile()), plan);
    EXPECT_EQ(ReadWholeFile(QDir(dir).filePath(kVectorFileName)), vector);

    // A project without regions (only the frame).
    const QString bare = tmp.filePath(QStringLiteral("bare"));
    // A new project has only its frame, so fill finds no region to cover, and the plan that new
    // wrote must stay as it was.
    ASSERT_EQ(Cli({"new", bare, "--size", "300x300"}).status, 0);
    const QByteArray barePlan = ReadWholeFile(QDir(bare).filePath(kCellPlanFileName));
    const CommandResult r = RunCommand(RunFill, {bare});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no regions"))) << r.err.toStdString();
    EXPECT_EQ(ReadWholeFile(QDir(bare).filePath(kCellPlanFileName)), barePlan);
}

// With --tilelib the tile size and grout come from a library, and the output gains a leading
// settings line and a cut count per region.
TEST_F(FillCommand, TrueScaleFromALibraryWithGroutRowsAndCutPieces)
{
    // demo10: 20 mm tiles; the project's 50.8 ppi makes them 40 pixels, 20 cell-plan units, and
    // 2 mm of grout 2 units.
    const CommandResult r = RunCommand(RunFill, {dir, "--tilelib", "demo10"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Six lines: the settings line, four region lines and a total line.
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("tile 20.00 x 20.00 spacing 2.00 flow outline cut on"));
    const QRegularExpression line(QStringLiteral("^region (\\d) tiles (\\d+) coverage (0\\.\\d\\d\\d) cut (\\d+)$"));
    int cut = 0;
    for (int k = 0; k < 4; ++k) {
        const auto m = line.match(lines[k + 1]);
        ASSERT_TRUE(m.hasMatch()) << lines[k + 1].toStdString();
        cut += m.captured(4).toInt();
    }
    // At least one region must need cut pieces, since the settings line shows cutting on without
    // any flag asking for it.
    EXPECT_GT(cut, 0);
    // The total line must report an area here.
    EXPECT_TRUE(lines[5].contains(QStringLiteral(" area "))) << lines[5].toStdString();
    const Document doc = Loaded();
    EXPECT_EQ(test::CheckSavedCells(doc.Network, doc.Plan), "");

    // The lattice, whole tiles only, no grout: the closest gap the filler allows.
    const CommandResult grid = RunCommand(RunFill, {dir, "--tilelib", "demo10", "--flow", "grid", "--no-cut", "--grout", "0"});
    ASSERT_EQ(grid.status, 0) << grid.err.toStdString();
    // With --grout 0 the printed spacing is 1.10, not 0, and cut shows off.
    EXPECT_TRUE(grid.out.startsWith(QStringLiteral("tile 20.00 x 20.00 spacing 1.10 flow grid cut off\n"))) << grid.out.toStdString();
    // Grid flow gives every saved cell OutlineCount 4.
    for (const TCell& c : Loaded().Plan.Cells)
        EXPECT_EQ(c.OutlineCount, 4);

    const QByteArray plan = ReadWholeFile(PlanFile());
    // An unknown library, an unknown flow, negative grout, and grout given together with spacing
    // are all refused.
    const QList<QStringList> bad = {
        {dir, "--tilelib", "no such library"},
        {dir, "--flow", "spiral"},
        {dir, "--grout", "-1"},
        {dir, "--grout", "2", "--spacing", "2"},
    };
    for (const QStringList& args : bad) {
        const CommandResult b = RunCommand(RunFill, args);
        EXPECT_EQ(b.status, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(b.err.isEmpty());
    }
    // The plan from the grid run must survive all four refusals byte for byte.
    EXPECT_EQ(ReadWholeFile(PlanFile()), plan);
}

} // namespace
} // namespace tess::cli
