// The cell plan: record layout and file bytes, editing, region tagging, refused files and drawing.

#include "tiles/cell_plan.h"

#include "base/error.h"
#include "base/random.h"
#include "filler_fixtures.h"
#include "tiles/filler_world.h"
#include "tiles/tilelib.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace tess {
namespace {

// ---- byte helpers built from the record's layout table ----

void Put(QByteArray& bytes, qsizetype at, const void* value, qsizetype size)
{
    // An ASSERT in a void helper returns from Put only, so a write past the end is reported and
    // skipped rather than done out of bounds.
    ASSERT_LE(at + size, bytes.size());
    std::memcpy(bytes.data() + at, value, size_t(size));
}
void PutI32(QByteArray& b, qsizetype at, std::int32_t v) { Put(b, at, &v, 4); }
void PutF32(QByteArray& b, qsizetype at, float v) { Put(b, at, &v, 4); }
// Reads in host byte order, the same order PutI32 writes, so both helpers agree with each other
// whatever the machine.
std::int32_t GetI32(const QByteArray& b, qsizetype at)
{
    std::int32_t v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// A cell with a distinct value in every field, so that a misplaced field shows.
TCell DistinctCell(int i)
{
    // Starting from EmptyCell keeps any field not set below at its empty value.
    TCell c = EmptyCell();
    c.Pos = {1.5f + i, 2.25f + i};
    c.HalfSize = 7.5f + i;
    c.CellAngle = 0.125f * (i + 1);
    // Every one of the slots is filled, including those past OutlineCount, so the bytes of unused
    // slots are compared too.
    for (int k = 0; k < kCellShapePoints; ++k)
        c.Outline[k] = {float(k + 100 * i), float(-k)};
    // Counts of 3 + i and 4 + i stay within the 20 slots for every index these tests pass, the
    // largest being 9.
    c.OutlineCount = 3 + i;
    c.WorldX = 10.5f + i;
    c.WorldY = 11.5f + i;
    c.WorldAngle = -0.5f * (i + 1);
    for (int k = 0; k < kCellShapePoints; ++k)
        c.LocalShape[k] = {0.01f * float(k), 0.02f * float(i)};
    c.LocalShapeCount = 4 + i;
    c.Region = 7 - i;
    c.FillColor = 0xFF112233u + unsigned(i);
    // Five bytes per colour in the order R, G, B, A, L, the order ExpectedBytes writes them.
    c.SampleColor = {std::uint8_t(1 + i), 2, 3, 255, 4};
    c.WorkColor = {5, std::uint8_t(6 + i), 7, 255, 8};
    c.Tile = 20 + i;
    c.TileCopy = 20 + i;
    return c;
}

// The file image of those cells, placed by the offsets of the layout table.
QByteArray ExpectedBytes(const std::vector<TCell>& cells)
{
    // A 4-byte count, then 408 bytes per record. Three cells give 4 + 3 x 408 = 1228 bytes, and
    // any byte not written below stays zero.
    QByteArray b(4 + 408 * qsizetype(cells.size()), '\0');
    PutI32(b, 0, std::int32_t(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i) {
        const TCell& c = cells[i];
        const qsizetype o = 4 + 408 * qsizetype(i);
        PutF32(b, o + 0, c.Pos.x);
        PutF32(b, o + 4, c.Pos.y);
        PutF32(b, o + 8, c.HalfSize);
        PutF32(b, o + 12, c.CellAngle);
        // Twenty 8-byte points from offset 16 end at 176, where OutlineCount follows.
        for (int k = 0; k < 20; ++k) {
            PutF32(b, o + 16 + 8 * k, c.Outline[k].x);
            PutF32(b, o + 20 + 8 * k, c.Outline[k].y);
        }
        PutI32(b, o + 176, c.OutlineCount);
        PutF32(b, o + 180, c.WorldX);
        PutF32(b, o + 184, c.WorldY);
        PutF32(b, o + 188, c.WorldAngle);
        // LocalShape's twenty points fill offsets 192 to 351, just before LocalShapeCount.
        for (int k = 0; k < 20; ++k) {
            PutF32(b, o + 192 + 8 * k, c.LocalShape[k].x);
            PutF32(b, o + 196 + 8 * k, c.LocalShape[k].y);
        }
        // Offsets 356 to 359 and 378 to 399 are never written, so the record is expected to hold
        // zeros there.
        PutI32(b, o + 352, c.LocalShapeCount);
        PutI32(b, o + 360, c.Region);
        // FillColor is stored as its raw 32-bit pattern.
        PutI32(b, o + 364, std::int32_t(c.FillColor));
        const std::uint8_t sample[5] = {c.SampleColor.R, c.SampleColor.G, c.SampleColor.B, c.SampleColor.A, c.SampleColor.L};
        const std::uint8_t work[5] = {c.WorkColor.R, c.WorkColor.G, c.WorkColor.B, c.WorkColor.A, c.WorkColor.L};
        Put(b, o + 368, sample, 5);
        Put(b, o + 373, work, 5);
        PutI32(b, o + 400, c.Tile);
        PutI32(b, o + 404, c.TileCopy);
    }
    return b;
}

// Cells go in through AppendCell, so the plan's capacity rule applies here as it does in the
// program.
CellPlan PlanOf(std::initializer_list<TCell> cells)
{
    CellPlan plan;
    for (const TCell& c : cells)
        AppendCell(plan, c);
    return plan;
}

// The QFile closes when it goes out of scope at return, so the bytes are on disk before the caller
// opens the path.
QString WriteTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// ---- record and file ----

TEST(CellRecord, EmptyCellIsZeroExceptWhiteFillAndNoTile)
{
    CellPlan plan = PlanOf({EmptyCell()});
    const QByteArray b = CellPlanToBytes(plan);
    ASSERT_EQ(b.size(), 4 + 408);
    EXPECT_EQ(GetI32(b, 0), 1);
    // Each byte of the record is checked against its offset within the record, so a stray nonzero
    // byte is reported with its position.
    for (qsizetype i = 4; i < b.size(); ++i) {
        const qsizetype off = i - 4;
        // FillColor's four bytes are all 0xFF: opaque white.
        if (off >= 364 && off < 368)
            EXPECT_EQ(std::uint8_t(b[i]), 0xFF) << off;
        else if (off >= 400)
            EXPECT_EQ(std::uint8_t(b[i]), 0xFF) << off; // Tile and TileCopy: -1
        else
            EXPECT_EQ(b[i], '\0') << off;
    }
}

TEST(CellPlanFile, ThreeCellsGiveTheLayoutBytesAndReadBack)
{
    const std::vector<TCell> cells = {DistinctCell(0), DistinctCell(1), DistinctCell(2)};
    CellPlan plan;
    for (const TCell& c : cells)
        AppendCell(plan, c);
    const QByteArray bytes = CellPlanToBytes(plan);
    EXPECT_EQ(bytes.size(), 1228);
    EXPECT_EQ(bytes, ExpectedBytes(cells));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.Celldata"));
    SaveCellPlan(plan, path);
    EXPECT_EQ(QFileInfo(path).size(), 1228);

    // The target starts with five cells, so the checks below show that loading replaces the plan
    // rather than appending to it.
    CellPlan loaded = PlanOf({EmptyCell(), EmptyCell(), EmptyCell(), EmptyCell(), EmptyCell()});
    LoadCellPlan(loaded, path);
    ASSERT_EQ(loaded.CellCount(), 3);
    EXPECT_EQ(CellPlanToBytes(loaded), bytes);
    // 22 is DistinctCell(2)'s Tile (20 + 2), and 6 is DistinctCell(1)'s Region (7 - 1).
    EXPECT_EQ(loaded.Cells[2].Tile, 22);
    EXPECT_EQ(loaded.Cells[1].Region, 6);
}

TEST(CellPlanFile, EmptyPlanIsFourZeroBytesAndLoadsAsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.Celldata"));
    SaveCellPlan(CellPlan{}, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4, '\0'));

    CellPlan plan = PlanOf({DistinctCell(0), DistinctCell(1)});
    // Loading a count of zero empties a plan that held two cells.
    LoadCellPlan(plan, path);
    EXPECT_EQ(plan.CellCount(), 0);
}

TEST(CellPlanFile, BytesAfterTheLastRecordAreIgnored)
{
    // The count of 1 needs only 412 bytes, so the text appended after them is never read.
    QByteArray bytes = CellPlanToBytes(PlanOf({DistinctCell(1)}));
    bytes.append("trailing");
    const std::vector<TCell> cells = CellPlanFromBytes(bytes, QStringLiteral("x"));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].Tile, 21);
}

// Every refused file leaves the plan exactly as it was and names the file and the fault.
TEST(CellPlanFile, DamagedFilesAreRefusedAndThePlanKept)
{
    // Every case below starts from this 1228-byte file and changes one thing.
    const QByteArray good = CellPlanToBytes(PlanOf({DistinctCell(0), DistinctCell(1), DistinctCell(2)}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    auto with = [&](auto change) {
        QByteArray b = good;
        change(b);
        return b;
    };
    // A count of 4 needs 4 + 4 x 408 = 1636 bytes. Cutting to 1000 bytes falls short of the 1228
    // that 3 cells need, and fewer than 4 bytes cannot hold the count at all. The offsets 4 + 408
    // and 4 + 816 reach the second and third records.
    const std::vector<Case> cases = {
        {"count above the capacity", with([](QByteArray& b) { PutI32(b, 0, 10001); }), "outside 0..10000"},
        {"negative count", with([](QByteArray& b) { PutI32(b, 0, -1); }), "outside 0..10000"},
        {"huge count", with([](QByteArray& b) { PutI32(b, 0, 0x7FFFFFFF); }), "outside 0..10000"},
        {"count larger than the records", with([](QByteArray& b) { PutI32(b, 0, 4); }), "4 cells need 1636"},
        {"cut inside a record", good.left(1000), "3 cells need 1228"},
        {"shorter than the count", good.left(3), "more bytes needed"},
        {"empty file", QByteArray(), "more bytes needed"},
        {"OutlineCount 21", with([](QByteArray& b) { PutI32(b, 4 + 408 + 176, 21); }), "cell 1: OutlineCount 21"},
        {"OutlineCount -1", with([](QByteArray& b) { PutI32(b, 4 + 176, -1); }), "cell 0: OutlineCount -1"},
        {"LocalShapeCount 21", with([](QByteArray& b) { PutI32(b, 4 + 816 + 352, 21); }), "cell 2: LocalShapeCount 21"},
        {"LocalShapeCount negative", with([](QByteArray& b) { PutI32(b, 4 + 352, -5); }), "LocalShapeCount -5"},
        {"NaN position", with([&](QByteArray& b) { PutF32(b, 4 + 4, nan); }), "cell 0: Pos holds a number that is not finite"},
        {"infinite half size", with([&](QByteArray& b) { PutF32(b, 4 + 408 + 8, inf); }), "cell 1: HalfSize"},
        {"NaN angle", with([&](QByteArray& b) { PutF32(b, 4 + 12, nan); }), "CellAngle"},
        {"NaN in an unused outline slot", with([&](QByteArray& b) { PutF32(b, 4 + 16 + 8 * 19, nan); }), "Outline"},
        {"infinite world x", with([&](QByteArray& b) { PutF32(b, 4 + 180, -inf); }), "WorldX"},
        {"NaN world y", with([&](QByteArray& b) { PutF32(b, 4 + 184, nan); }), "WorldY"},
        {"NaN world angle", with([&](QByteArray& b) { PutF32(b, 4 + 188, nan); }), "WorldAngle"},
        {"infinite local vertex", with([&](QByteArray& b) { PutF32(b, 4 + 816 + 196, inf); }), "cell 2: LocalShape"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same file name, so each one overwrites the last.
        const QString path = WriteTemp(dir, QStringLiteral("bad.Celldata"), c.bytes);
        CellPlan plan = PlanOf({DistinctCell(5)});
        const QByteArray before = CellPlanToBytes(plan);
        try {
            LoadCellPlan(plan, path);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            // The message has to name both the path and the fault, so a user can tell which file
            // failed and why.
            EXPECT_TRUE(e.message().contains(path)) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
        }
        EXPECT_EQ(CellPlanToBytes(plan), before);
    }

    CellPlan plan = PlanOf({DistinctCell(5)});
    // A missing file is refused the same way, and the plan keeps its one cell.
    EXPECT_THROW(LoadCellPlan(plan, dir.filePath(QStringLiteral("missing.Celldata"))), Error);
    EXPECT_EQ(plan.CellCount(), 1);
}

// Mutated files never crash the reader or the filler: a file is either refused with the plan kept,
// or read in full, and whatever is read can be opened in the filler (cells with shapes Box2D
// cannot take are skipped, never handed to it).
TEST(CellPlanFile, MutatedFilesAreReadOrRefusedWhole)
{
    std::vector<TCell> cells;
    for (int i = 0; i < 4; ++i) {
        TCell c = test::SquareCell(60.0f + 20 * i, 60.0f, 7.5f, 0);
        cells.push_back(c);
    }
    CellPlan source;
    for (const TCell& c : cells)
        AppendCell(source, c);
    const QByteArray good = CellPlanToBytes(source);
    const TcrackRegion region = test::MakeRectRegion(50, 50, 550, 300);

    // A fixed seed makes every run try the same 3000 mutated files.
    Random rng(20260417);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray b = good;
        // Each round applies between one and four edits before the file is read.
        const int edits = 1 + int(rng.Below(4));
        for (int e = 0; e < edits; ++e) {
            switch (rng.Below(4)) {
            case 0: // one random byte
                b[qsizetype(rng.Below(std::uint64_t(b.size())))] = char(rng.Below(256));
                break;
            case 1: // a shape count
                // The offset picks one of the four records and either its OutlineCount (176) or
                // its LocalShapeCount (352). Values are shifted down by 2 so that negative counts
                // occur as well as counts past 20.
                PutI32(b, 4 + 408 * qsizetype(rng.Below(4)) + (rng.Below(2) ? 176 : 352), std::int32_t(rng.Below(24)) - 2);
                break;
            case 2: // a local vertex anywhere, sometimes far out or on top of another
                // Forty floats from offset 192 cover the x and y of all twenty LocalShape points.
                // About a third of the values are huge, and the rest are small enough to put
                // vertices almost on top of each other.
                PutF32(b, 4 + 408 * qsizetype(rng.Below(4)) + 192 + 4 * qsizetype(rng.Below(40)),
                       rng.Below(3) == 0 ? float(rng.Uniform(-1e6, 1e6)) : float(rng.Uniform(-0.1, 0.1)));
                break;
            default: // the count
                // Shifted down by 1 so a negative count occurs, and counts above the four records
                // present also occur.
                PutI32(b, 0, std::int32_t(rng.Below(7)) - 1);
                break;
            }
        }
        // About one round in five also cuts the file to a random length.
        if (rng.Below(5) == 0)
            b.truncate(qsizetype(rng.Below(std::uint64_t(b.size()) + 1)));
        CellPlan plan = PlanOf({DistinctCell(9)});
        const QByteArray before = CellPlanToBytes(plan);
        std::vector<TCell> read;
        try {
            read = CellPlanFromBytes(b, QStringLiteral("fuzz"));
        } catch (const Error&) {
            EXPECT_EQ(CellPlanToBytes(plan), before);
            continue;
        }
        ++accepted;
        plan.Cells = read;
        TileFiller filler;
        filler.SetupFillerRegion(region, 0);
        // Cells tagged region 0 either become tiles or are counted as skipped, so together they
        // account for every such cell.
        const int skipped = filler.LoadRegionCells(plan);
        int inRegion = 0;
        for (const TCell& c : plan.Cells)
            inRegion += c.Region == 0 ? 1 : 0;
        EXPECT_EQ(filler.TileCount() + skipped, inRegion);
        filler.Unfreeze(); // the step that makes bodies dynamic is where bad mass data would abort
        filler.Step();
    }
    // Requiring over 100 accepted files makes sure the filler is really exercised, not just the
    // refusal path.
    EXPECT_GT(accepted, 100);
}

// ---- editing ----

TEST(CellPlanEdit, DeleteRegionCellsKeepsTheOthersInOrder)
{
    CellPlan plan;
    // Regions 5, 2, 5, 5, 7 carry tiles 100 to 104. Deleting region 5 must leave tiles 101 and
    // 104, in that order.
    const int regions[] = {5, 2, 5, 5, 7};
    for (int i = 0; i < 5; ++i) {
        TCell c = EmptyCell();
        c.Region = regions[i];
        c.Tile = 100 + i;
        AppendCell(plan, c);
    }
    DeleteRegionCells(plan, 5);
    ASSERT_EQ(plan.CellCount(), 2);
    EXPECT_EQ(plan.Cells[0].Region, 2);
    EXPECT_EQ(plan.Cells[0].Tile, 101);
    EXPECT_EQ(plan.Cells[1].Region, 7);
    EXPECT_EQ(plan.Cells[1].Tile, 104);
    // The freed slots are gone: the next cell lands right after them.
    EXPECT_EQ(AppendCell(plan, EmptyCell()), 2);
}

TEST(CellPlanEdit, DeleteCellMovesLaterCellsDownAndChecksTheIndex)
{
    CellPlan empty;
    DeleteCell(empty, 0); // nothing on an empty plan
    DeleteCell(empty, 7);
    EXPECT_EQ(empty.CellCount(), 0);

    CellPlan plan = PlanOf({DistinctCell(0), DistinctCell(1), DistinctCell(2)});
    DeleteCell(plan, 0);
    ASSERT_EQ(plan.CellCount(), 2);
    // After index 0 goes, DistinctCell(1) and (2), with tiles 21 and 22, move down one place.
    EXPECT_EQ(plan.Cells[0].Tile, 21);
    EXPECT_EQ(plan.Cells[1].Tile, 22);
    // An index past the end would otherwise have dropped the last cell.
    EXPECT_THROW(DeleteCell(plan, 2), Error);
    EXPECT_THROW(DeleteCell(plan, -1), Error);
    EXPECT_EQ(plan.CellCount(), 2);
}

TEST(CellPlanEdit, AppendToAFullPlanIsRefused)
{
    CellPlan plan;
    // AppendCell returns the index the new cell lands at, which rises one per call.
    for (int i = 0; i < kMaxCells; ++i)
        EXPECT_EQ(AppendCell(plan, EmptyCell()), i);
    TCell extra = EmptyCell();
    extra.Tile = 3;
    EXPECT_THROW(AppendCell(plan, extra), Error);
    EXPECT_EQ(plan.CellCount(), kMaxCells);
    // The last cell still has EmptyCell's Tile of -1, so the refused cell with Tile 3 was never
    // written over it.
    EXPECT_EQ(plan.Cells.back().Tile, -1);
    ClearCellPlan(plan);
    EXPECT_EQ(plan.CellCount(), 0);
}

TEST(CellPlanEdit, TagCellRegionsUsesThePictureScaleAndKeepsTagsWithoutRegions)
{
    const CrackNetwork net = test::MakeSplitNetwork();
    ASSERT_EQ(net.RegionCount(), 2);
    const int upper = RegionAt(net, {300, 150});
    const int lower = RegionAt(net, {300, 450});
    ASSERT_GE(upper, 0);
    ASSERT_GE(lower, 0);

    CellPlan plan;
    // TagCellRegions doubles the cell position before looking up the region, which is why these
    // plan positions name the picture points in the comments.
    AppendCell(plan, test::SquareCell(150, 75, 5, 99));  // picture (300, 150)
    AppendCell(plan, test::SquareCell(150, 225, 5, 99)); // picture (300, 450)
    AppendCell(plan, test::SquareCell(10, 10, 5, 99));   // picture (20, 20): outside the frame
    TagCellRegions(plan, net);
    EXPECT_EQ(plan.Cells[0].Region, upper);
    EXPECT_EQ(plan.Cells[1].Region, lower);
    // A cell lying in no region gets -1, and its old tag of 99 is lost.
    EXPECT_EQ(plan.Cells[2].Region, -1);

    CrackNetwork bare;
    ResetCrackNetwork(bare, 600, 600);
    // A network with no regions leaves the existing tags as they were.
    TagCellRegions(plan, bare);
    EXPECT_EQ(plan.Cells[0].Region, upper);
}

// ---- drawing ----

TEST(CellPlanDraw, EmptyPlanLeavesTheTargetUntouched)
{
    QImage target(40, 30, QImage::Format_ARGB32);
    // The fill colour matches nothing drawing produces, so any touched pixel would show.
    target.fill(0xFF804020u);
    DrawCellPlan(CellPlan{}, target, CellDrawMode::Flat);
    DrawCellPlan(CellPlan{}, target, CellDrawMode::Tiles);
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            ASSERT_EQ(target.pixel(x, y), 0xFF804020u);
}

TEST(CellPlanDraw, FlatCellsAreFilledAndOutlinedOnACleanTarget)
{
    QImage target(200, 100, QImage::Format_ARGB32);
    target.fill(0xFF804020u);
    TCell white = test::SquareCell(25, 25, 10, 0); // picture 30..70 x 30..70
    TCell coloured = test::SquareCell(75, 25, 10, 0);
    coloured.FillColor = 0xFF2040C0u;
    DrawCellPlan(PlanOf({white, coloured}), target, CellDrawMode::Flat);

    EXPECT_EQ(target.pixel(50, 50), 0xFFFFFFFFu);
    EXPECT_EQ(target.pixel(150, 50), 0xFF2040C0u);
    // Flat drawing clears the whole target before it draws, unlike the empty plan above, which
    // leaves it as it was.
    EXPECT_EQ(target.pixel(5, 5), 0x00000000u) << "cleared to transparent first";
    // x = 30 is the white square's left edge, where the outline darkens the pixel below white.
    const QRgb edge = target.pixel(30, 50);
    EXPECT_GT(qAlpha(edge), 100);
    EXPECT_LT(qRed(edge), 160) << "black outline";
}

// A small library of two tiles: tile 0 red, tile 1 blue, on a 200 x 100 sheet.
struct TwoTileLibrary {
    // The folder holds the files written below, and QTemporaryDir removes it when the struct is
    // destroyed.
    QTemporaryDir dir;
    TileLibrary library;

    TwoTileLibrary()
    {
        TTileLib lib;
        for (int i = 0; i < 2; ++i) {
            TTileRec rec;
            rec.InUse = 1;
            // Tile i is the i-th 100 x 100 square of the sheet: tile 0 the red left half, tile 1
            // the blue right half.
            rec.SrcRect = {100 * i, 0, 100 * i + 100, 100};
            rec.Index = i;
            rec.Enabled = 1;
            lib.Tiles.push_back(rec);
        }
        QFile f(dir.filePath(QStringLiteral("tilelib.dat")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TileLibToBytes(lib));
        f.close();
        QImage sheet(200, 100, QImage::Format_ARGB32);
        sheet.fill(0xFFFF0000u);
        // The temporary QPainter ends with this statement, so the blue fill is finished before the
        // sheet is saved.
        QPainter(&sheet).fillRect(100, 0, 100, 100, QColor::fromRgba(0xFF0000FFu));
        EXPECT_TRUE(sheet.save(dir.filePath(QStringLiteral("srcmap.bmp"))));
        QStringList messages;
        EXPECT_TRUE(library.ReadTileLib(dir.filePath(QStringLiteral("tilelib.dat")), 1.0, messages));
    }
};

TEST(CellPlanDraw, TilesModeDrawsTilePicturesAndFallsBackToFlat)
{
    TwoTileLibrary lib;
    TCell blue = test::SquareCell(25, 25, 10, 0);
    blue.Tile = blue.TileCopy = 1;
    TCell none = test::SquareCell(75, 25, 10, 0);
    none.FillColor = 0xFF10A010u;
    TCell unknown = test::SquareCell(125, 25, 10, 0); // an index the library lacks
    unknown.Tile = unknown.TileCopy = 7;
    unknown.FillColor = 0xFFA0A010u;
    TCell red = test::SquareCell(175, 25, 10, 0);
    red.Tile = red.TileCopy = 0;
    const CellPlan plan = PlanOf({blue, none, unknown, red});

    QImage target(400, 100, QImage::Format_ARGB32);
    // The target is never filled here, so the transparent corner checked at (5, 5) comes from the
    // drawing itself.
    DrawCellPlan(plan, target, CellDrawMode::Tiles, &lib.library);
    EXPECT_EQ(target.pixel(50, 50), 0xFF0000FFu);
    // A cell without a tile, and one whose index 7 the library lacks, are both drawn flat in their
    // FillColor.
    EXPECT_EQ(target.pixel(150, 50), 0xFF10A010u);
    EXPECT_EQ(target.pixel(250, 50), 0xFFA0A010u);
    EXPECT_EQ(target.pixel(350, 50), 0xFFFF0000u);
    EXPECT_EQ(target.pixel(5, 5), 0u);

    // Flat mode ignores the tiles; without a library every cell is flat.
    DrawCellPlan(plan, target, CellDrawMode::Flat, &lib.library);
    EXPECT_EQ(target.pixel(50, 50), 0xFFFFFFFFu);
    DrawCellPlan(plan, target, CellDrawMode::Tiles, nullptr);
    // With no library the red tile cell falls back to its FillColor, which is white.
    EXPECT_EQ(target.pixel(350, 50), 0xFFFFFFFFu);
}

TEST(CellPlanDraw, TilePictureIsCutToTheOutline)
{
    TwoTileLibrary lib;
    TCell tri = EmptyCell();
    // Doubled to picture scale, the corners are (20,20), (100,20) and (20,100). (30,30) lies
    // inside the triangle, while (85,85) lies past its long side (85 + 85 > 120) but within its
    // box.
    tri.Outline[0] = {10, 10};
    tri.Outline[1] = {50, 10};
    tri.Outline[2] = {10, 50};
    tri.OutlineCount = 3;
    tri.Pos = {20, 20};
    tri.Tile = 1;
    QImage target(120, 120, QImage::Format_ARGB32);
    DrawCellPlan(PlanOf({tri}), target, CellDrawMode::Tiles, &lib.library);
    EXPECT_EQ(target.pixel(30, 30), 0xFF0000FFu);  // inside the triangle
    EXPECT_EQ(qAlpha(target.pixel(85, 85)), 0);    // in the box, outside the triangle
}

} // namespace
} // namespace tess
