// The work plan read back from the PDF: true scale, every cell's code once in the part of the
// design a page owns, the page grid, the key and the refusals.

#include "work_plan_fixtures.h"

#include "base/error.h"
#include "output/work_plan.h"
#include "tiles/cut_piece_mark.h"
#include "tiles/order_bill.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace tess {
namespace {

using test::PdfText;
using test::PdfWord;

// Pages before the design pages: the cover and the assembly map.
constexpr int kFirstDesignPage = 2;

struct PlanFixture {
    QTemporaryDir dir;
    CrackNetwork net;
    CellPlan plan;
    TileLibrary library;
    WorkPlanDesign design;

    // A w x h design at 25.4 ppi: one pixel is one millimetre.
    PlanFixture(int w, int h)
    {
        test::LoadTestLibrary(dir, library);
        design.Name = QStringLiteral("Plan test");
        design.WidthPx = w;
        design.HeightPx = h;
        design.Ppi = 25.4;
        design.Network = &net;
        design.Plan = &plan;
        design.Library = &library;
    }

    PdfText Write(const WorkPlanOptions& options, WorkPlanSummary* summary = nullptr)
    {
        const QString path = dir.filePath(QStringLiteral("plan.pdf"));
        const WorkPlanSummary s = SaveWorkPlan(design, options, path);
        if (summary)
            *summary = s;
        return test::ReadPdfWords(path);
    }
};

const PdfWord* FindWord(const PdfText& text, int page, const QString& word)
{
    for (const PdfWord& w : text.Words)
        if (w.Page == page && w.Text == word)
            return &w;
    return nullptr;
}

// Design millimetres come out as millimetres on paper times the scale, at the place the layout
// gives: three cells 100 mm apart across and down, read back from the words' boxes.
TEST(WorkPlan, HundredMillimetresMeasureHundredTimesTheScaleOnPaper)
{
    struct Case {
        WorkPlanPaper paper;
        bool landscape;
        double scale;
    };
    const Case cases[] = {
        {WorkPlanPaper::A4, false, 1.0},
        {WorkPlanPaper::Letter, true, 1.0},
        {WorkPlanPaper::A3, false, 0.5},
        {WorkPlanPaper::A4, false, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << int(c.paper) << " landscape " << c.landscape << " scale " << c.scale);
        PlanFixture f(400, 300);
        f.plan.Cells = {test::TileCell(30, 40, 8, 0), test::TileCell(130, 40, 8, 1), test::TileCell(30, 140, 8, 2)};
        WorkPlanOptions options;
        options.Paper = c.paper;
        options.Landscape = c.landscape;
        options.Scale = c.scale;
        const PdfText text = f.Write(options);
        const WorkPlanLayout lay = MakeWorkPlanLayout(f.design, options);
        ASSERT_GE(text.Pages.size(), size_t(kFirstDesignPage + 1));
        const QSizeF paper = WorkPlanPaperSize(c.paper, c.landscape);
        // Qt writes the page box in whole points.
        EXPECT_NEAR(text.Pages[kFirstDesignPage].width(), paper.width(), 0.36);
        EXPECT_NEAR(text.Pages[kFirstDesignPage].height(), paper.height(), 0.36);

        const PdfWord* a = FindWord(text, kFirstDesignPage, QStringLiteral("1"));
        const PdfWord* b = FindWord(text, kFirstDesignPage, QStringLiteral("2"));
        const PdfWord* d = FindWord(text, kFirstDesignPage, QStringLiteral("3"));
        ASSERT_TRUE(a && b && d);
        EXPECT_NEAR(b->Centre().x() - a->Centre().x(), 100.0 * c.scale, 0.05);
        EXPECT_NEAR(d->Centre().y() - a->Centre().y(), 100.0 * c.scale, 0.05);
        EXPECT_NEAR(b->Centre().y(), a->Centre().y(), 0.05);
        // And in place: the label point of the first cell on the paper, across exactly and down
        // within the difference between the glyphs' box and the font's.
        const QPointF expected = lay.ToPaper(0, QPointF(30, 40) * c.scale);
        EXPECT_NEAR(a->Centre().x(), expected.x(), 0.1);
        EXPECT_NEAR(a->Centre().y(), expected.y(), 0.6);
        // The scale is stated on the page.
        bool stated = false;
        for (const PdfWord& w : text.Words)
            stated = stated || (w.Page == kFirstDesignPage && w.Text == WorkPlanScaleText(c.scale));
        EXPECT_TRUE(stated);
    }
}

// A grid of cells over six pages: every cell's code is printed once in the part of the design a
// page owns (its own rectangle), the cells in the overlap strips a second time in the strip, and
// nothing else is printed in the design's windows.
TEST(WorkPlan, EveryCellCodeOnceOutsideTheOverlapStrips)
{
    // 525 mm across: the last column's window reaches past its left neighbour's overlap strip, and
    // the cells there belong to it alone.
    PlanFixture f(525, 420);
    f.net.CrackRegions = {test::RectRegion(0, 0, 250, 420), test::RectRegion(250, 0, 525, 420)};
    struct Expected {
        QPointF Label;
        QString Code;
    };
    std::vector<Expected> cells;
    for (int j = 0; j < 46; ++j) {
        for (int i = 0; i < 58; ++i) {
            const int tile = (i * 7 + j * 3) % 12;
            f.plan.Cells.push_back(test::TileCell(6 + 9 * i, 6 + 9 * j, 7, tile));
            cells.push_back({QPointF(6 + 9 * i, 6 + 9 * j), QString()});
        }
    }
    const WorkPlanKey key = MakeWorkPlanKey(f.plan, f.library.CurrentLib());
    for (size_t k = 0; k < cells.size(); ++k)
        cells[k].Code = QString::number(key.CodeOf(f.plan.Cells[k].Tile));

    const WorkPlanOptions options;
    WorkPlanSummary summary;
    const PdfText text = f.Write(options, &summary);
    const WorkPlanLayout lay = MakeWorkPlanLayout(f.design, options);
    ASSERT_EQ(lay.Columns, 3);
    ASSERT_EQ(lay.Rows, 2);
    ASSERT_EQ(summary.DesignPages, 6);
    ASSERT_EQ(int(text.Pages.size()), summary.Pages);

    std::vector<int> owned(cells.size(), 0);
    int inStrips = 0, regionLabels = 0;
    for (const PdfWord& w : text.Words) {
        const int page = w.Page - kFirstDesignPage;
        if (page < 0 || page >= int(lay.Pages.size()) || !lay.Frame.contains(w.Centre()))
            continue;
        if (w.Text.startsWith(QLatin1Char('R'))) {
            ++regionLabels;
            continue;
        }
        const WorkPlanPage& p = lay.Pages[size_t(page)];
        const QPointF plan = w.Centre() - lay.Frame.topLeft() + p.Window.topLeft();
        size_t best = 0;
        double bestD = 1e9;
        for (size_t k = 0; k < cells.size(); ++k) {
            const double d = std::hypot(cells[k].Label.x() - plan.x(), cells[k].Label.y() - plan.y());
            if (d < bestD) {
                bestD = d;
                best = k;
            }
        }
        ASSERT_LT(bestD, 1.0) << "word \"" << w.Text.toStdString() << "\" on page " << p.Label.toStdString()
                              << " lies at no cell";
        ASSERT_EQ(w.Text, cells[best].Code) << "cell " << best;
        if (p.Own.contains(plan))
            ++owned[best];
        else
            ++inStrips;
    }
    for (size_t k = 0; k < cells.size(); ++k)
        ASSERT_EQ(owned[k], 1) << "cell " << k << " at " << cells[k].Label.x() << "," << cells[k].Label.y();
    EXPECT_GT(inStrips, 0);
    EXPECT_GE(regionLabels, 2);
}

TEST(WorkPlan, PageGridLabelsAndScaleTexts)
{
    EXPECT_EQ(WorkPlanRowLabel(0), QStringLiteral("A"));
    EXPECT_EQ(WorkPlanRowLabel(25), QStringLiteral("Z"));
    EXPECT_EQ(WorkPlanRowLabel(26), QStringLiteral("AA"));
    EXPECT_EQ(WorkPlanRowLabel(701), QStringLiteral("ZZ"));
    EXPECT_EQ(WorkPlanRowLabel(702), QStringLiteral("AAA"));
    EXPECT_EQ(WorkPlanScaleText(1.0), QStringLiteral("1:1"));
    EXPECT_EQ(WorkPlanScaleText(0.5), QStringLiteral("1:2"));
    EXPECT_EQ(WorkPlanScaleText(0.4), QStringLiteral("1:2.5"));
    EXPECT_EQ(WorkPlanScaleText(2.0), QStringLiteral("2:1"));

    // A design that just fits one window takes one page; a hair more takes a second column whose
    // window reaches the edge; page order is row by row.
    PlanFixture f(182, 261);
    f.net.CrackRegions = {test::RectRegion(0, 0, 182, 261)};
    WorkPlanLayout one = MakeWorkPlanLayout(f.design, WorkPlanOptions());
    EXPECT_EQ(one.Columns * one.Rows, 1);
    f.design.WidthPx = 183;
    f.design.HeightPx = 600;
    const WorkPlanLayout lay = MakeWorkPlanLayout(f.design, WorkPlanOptions());
    ASSERT_EQ(lay.Columns, 2);
    ASSERT_EQ(lay.Rows, 3);
    const QStringList labels{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"),
                             QStringLiteral("B2"), QStringLiteral("C1"), QStringLiteral("C2")};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(lay.Pages[size_t(i)].Label, labels[i]);
    EXPECT_GE(lay.Pages.back().Window.right(), 183.0);
    EXPECT_GE(lay.Pages.back().Window.bottom(), 600.0);
    // Neighbouring windows share exactly the overlap.
    EXPECT_NEAR(lay.Pages[0].Window.right() - lay.Pages[1].Window.left(), kWorkPlanOverlapMM, 1e-9);
    EXPECT_NEAR(lay.Pages[0].Window.bottom() - lay.Pages[2].Window.top(), kWorkPlanOverlapMM, 1e-9);
    EXPECT_EQ(lay.PageAt(QPointF(lay.StepX - 0.01, 5)), 0);
    EXPECT_EQ(lay.PageAt(QPointF(lay.StepX + 0.01, 5)), 1);
    EXPECT_EQ(lay.PageAt(QPointF(1000, 1000)), 5);
}

// The key numbers the colours in library order, counts cells without a tile apart, and its totals
// are the bill of materials'.
TEST(WorkPlan, KeyCodesFollowTheLibraryOrder)
{
    PlanFixture f(100, 100);
    f.plan.Cells = {test::TileCell(10, 10, 8, 7), test::TileCell(20, 10, 8, 2), test::TileCell(30, 10, 8, 7),
                    test::TileCell(40, 10, 8, -1), test::TileCell(50, 10, 8, 40)};
    const WorkPlanKey key = MakeWorkPlanKey(f.plan, f.library.CurrentLib());
    ASSERT_EQ(key.Colours.size(), 2u);
    EXPECT_EQ(key.Colours[0].Tile, 2);
    EXPECT_EQ(key.Colours[0].Code, 1);
    EXPECT_EQ(key.Colours[1].Tile, 7);
    EXPECT_EQ(key.Colours[1].Count, 2);
    EXPECT_EQ(key.CodeOf(7), 2);
    EXPECT_EQ(key.CodeOf(3), 0);
    EXPECT_EQ(key.CodeOf(-1), 0);
    EXPECT_EQ(key.CodeOf(40), 0);
    EXPECT_EQ(key.CellsWithoutTile, 2);
    EXPECT_EQ(key.TotalTiles, 3);
    // Ordered: one and two tiles plus 10 % waste, rounded up: 2 + 3.
    EXPECT_EQ(key.TotalOrder, 5);
    EXPECT_NEAR(key.CostDone, 5 * 40.0 / 1000.0, 1e-9);
    EXPECT_NEAR(key.Weight, 5 * 2.5 / 1000.0, 1e-9);

    const PdfText text = f.Write(WorkPlanOptions());
    int unknown = 0;
    for (const PdfWord& w : text.Words)
        unknown += w.Page == kFirstDesignPage && w.Text == QStringLiteral("?");
    EXPECT_EQ(unknown, 2);
}

// The plan's key orders exactly what the Bill of Materials does: colour by colour the cells, cut
// pieces, tiles needed, packs, order, cost and weight, and the totals, whatever the pieces per tile,
// the waste and the pack.
TEST(WorkPlan, KeyAgreesWithTheBillOfMaterials)
{
    PlanFixture f(200, 100);
    for (int i = 0; i < 60; ++i) {
        TCell c = test::TileCell(5 + 3 * (i % 60), 10 + (i % 7) * 10, 2, (i * 5) % 9);
        if (i % 3 == 0)
            MarkCutPiece(c, {{0.0f, 0.0f}, 4.0f, 4.0f});
        f.plan.Cells.push_back(c);
    }
    f.plan.Cells.push_back(test::TileCell(50, 90, 2, -1));
    TTileLib lib = f.library.CurrentLib();
    OrderOptions four;
    four.PiecesPerTile = 4;
    four.WastePercent = 0.0;
    for (const char* moq : {"", "1 sheet (5 tiles)"}) {
        SetShortText(lib.Head.MOQ, QString::fromLatin1(moq));
        for (const OrderOptions& options : {OrderOptions(), four}) {
            SCOPED_TRACE(std::string(moq) + " pieces " + std::to_string(options.PiecesPerTile));
            const OrderBill bill = MakeOrderBill(f.plan, lib, options);
            const WorkPlanKey key = MakeWorkPlanKey(f.plan, lib, options);
            ASSERT_EQ(key.Colours.size(), bill.Lines.size());
            for (size_t i = 0; i < bill.Lines.size(); ++i) {
                const OrderLine& l = bill.Lines[i];
                const WorkPlanColour& c = key.Colours[i];
                EXPECT_EQ(c.Tile, l.Tile);
                EXPECT_EQ(c.Count, l.Whole + l.Cut);
                EXPECT_EQ(c.Cut, l.Cut);
                EXPECT_EQ(c.Needed, l.Needed);
                EXPECT_EQ(c.Packs, l.Packs);
                EXPECT_EQ(c.Order, l.Order);
                EXPECT_EQ(c.CostRaw, l.CostRaw);
                EXPECT_EQ(c.CostDone, l.CostDone);
                EXPECT_EQ(c.Weight, l.Weight);
            }
            EXPECT_EQ(key.TotalTiles, bill.Total.Whole + bill.Total.Cut);
            EXPECT_EQ(key.TotalCut, bill.Total.Cut);
            EXPECT_EQ(key.TotalNeeded, bill.Total.Needed);
            EXPECT_EQ(key.TotalOrder, bill.Total.Order);
            EXPECT_EQ(key.CostDone, bill.Total.CostDone);
            EXPECT_EQ(key.Weight, bill.Total.Weight);
            EXPECT_EQ(key.CellsWithoutTile, bill.CellsWithoutTile);
            EXPECT_EQ(key.PackSize, bill.PackSize);
            EXPECT_GT(bill.Total.Cut, 0);
        }
    }
    // Cut pieces share tiles: four to a tile and no waste need fewer tiles than two and 10 %.
    SetShortText(lib.Head.MOQ, QString());
    EXPECT_LT(MakeWorkPlanKey(f.plan, lib, four).TotalNeeded, MakeWorkPlanKey(f.plan, lib).TotalNeeded);
    OrderOptions bad;
    bad.PiecesPerTile = 0;
    EXPECT_THROW(MakeWorkPlanKey(f.plan, lib, bad), Error);

    // The PDF prints the key's order.
    f.design.Order = four;
    const PdfText text = f.Write(WorkPlanOptions());
    const WorkPlanKey printed = MakeWorkPlanKey(f.plan, f.library.CurrentLib(), four);
    bool total = false;
    for (const PdfWord& w : text.Words)
        total = total || w.Text == QString::number(printed.TotalNeeded);
    EXPECT_TRUE(total);
}

// Without cells the regions are cutting templates: each numbered on the design pages and listed
// with its colour, read from the source picture under it.
TEST(WorkPlan, RegionsWithoutCellsAreCuttingTemplates)
{
    PlanFixture f(300, 200);
    f.net.CrackRegions = {test::RectRegion(0, 0, 150, 200), test::RectRegion(150, 0, 300, 100),
                          test::RectRegion(150, 100, 300, 200)};
    f.design.Source = QImage(300, 200, QImage::Format_RGB32);
    f.design.Source.fill(QColor(0x20, 0x40, 0x60));
    for (int y = 0; y < 100; ++y)
        for (int x = 150; x < 300; ++x)
            f.design.Source.setPixel(x, y, qRgb(0xC0, 0x10, 0x10));
    WorkPlanSummary summary;
    const PdfText text = f.Write(WorkPlanOptions(), &summary);
    EXPECT_EQ(summary.Cells, 0);
    EXPECT_EQ(summary.Regions, 3);
    std::map<QString, int> onDesign, onKey;
    for (const PdfWord& w : text.Words) {
        if (w.Page >= kFirstDesignPage && w.Page < kFirstDesignPage + summary.DesignPages)
            ++onDesign[w.Text];
        else if (w.Page >= kFirstDesignPage + summary.DesignPages)
            ++onKey[w.Text];
    }
    for (const char* r : {"R0", "R1", "R2"}) {
        EXPECT_GE(onDesign[QLatin1String(r)], 1) << r;
        EXPECT_EQ(onKey[QLatin1String(r)], 1) << r;
    }
    EXPECT_EQ(onKey[QStringLiteral("#C01010")], 1);
    EXPECT_EQ(onKey[QStringLiteral("#204060")], 2);
}

// A region lying inside another (the outer outline does not cut it out): its area and colour are
// not the outer region's, and the outer region's number is not printed on the island.
TEST(WorkPlan, IslandsAreNotPartOfTheRegionAroundThem)
{
    PlanFixture f(300, 200);
    f.net.CrackRegions = {test::RectRegion(0, 0, 300, 200), test::RectRegion(100, 50, 200, 150)};
    f.design.Source = QImage(300, 200, QImage::Format_RGB32);
    f.design.Source.fill(QColor(0x20, 0x40, 0x60));
    for (int y = 50; y < 150; ++y)
        for (int x = 100; x < 200; ++x)
            f.design.Source.setPixel(x, y, qRgb(0xC0, 0x10, 0x10));
    WorkPlanSummary summary;
    const PdfText text = f.Write(WorkPlanOptions(), &summary);
    const WorkPlanLayout lay = MakeWorkPlanLayout(f.design, WorkPlanOptions());
    ASSERT_EQ(summary.DesignPages, 2);
    const int keyPage = kFirstDesignPage + summary.DesignPages;
    // Key rows: "R0 #204060 500.0 300.0 200.0" and "R1 #C01010 100.0 100.0 100.0".
    std::map<int, QStringList> rows; // by rounded top of the words
    for (const PdfWord& w : text.Words)
        if (w.Page == keyPage)
            rows[int(std::lround(w.Box.center().y()))] << w.Text;
    QStringList lines;
    for (const auto& [y, words] : rows)
        lines << words.join(QLatin1Char(' '));
    EXPECT_TRUE(lines.contains(QStringLiteral("R0 #204060 500.0 300.0 200.0"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("R1 #C01010 100.0 100.0 100.0"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Total 2 regions 600.0"))) << lines.join(QLatin1Char('\n')).toStdString();
    int outerLabels = 0;
    for (const PdfWord& w : text.Words) {
        const int page = w.Page - kFirstDesignPage;
        if (page < 0 || page >= summary.DesignPages || w.Text != QStringLiteral("R0"))
            continue;
        ++outerLabels;
        const QPointF plan = w.Centre() - lay.Frame.topLeft() + lay.Pages[size_t(page)].Window.topLeft();
        EXPECT_FALSE(QRectF(100, 50, 100, 100).contains(plan)) << plan.x() << "," << plan.y();
    }
    EXPECT_GE(outerLabels, 1);
}

TEST(WorkPlan, RefusesWhatCannotBePrinted)
{
    PlanFixture f(300, 200);
    // Nothing to plan.
    EXPECT_THROW(WorkPlanPdf(f.design, WorkPlanOptions()), Error);
    f.net.CrackRegions = {test::RectRegion(0, 0, 300, 200)};
    WorkPlanOptions options;
    for (double scale : {0.0, -1.0, 0.001, 11.0, std::nan("")}) {
        options.Scale = scale;
        EXPECT_THROW(MakeWorkPlanLayout(f.design, options), Error) << scale;
    }
    options.Scale = 1.0;
    f.design.Ppi = 0.0;
    EXPECT_THROW(MakeWorkPlanLayout(f.design, options), Error);
    // 8000 pixels at 2 ppi is a 100 m square: far more pages than a plan may have.
    f.design.Ppi = 2.0;
    f.design.WidthPx = f.design.HeightPx = 8000;
    try {
        MakeWorkPlanLayout(f.design, options);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("smaller scale"))) << e.message().toStdString();
    }
    EXPECT_THROW(ParseWorkPlanPaper(QStringLiteral("A5")), Error);
    EXPECT_EQ(ParseWorkPlanPaper(QStringLiteral("letter")), WorkPlanPaper::Letter);
    EXPECT_EQ(DefaultWorkPlanPath(QStringLiteral("/w"), QStringLiteral("a/b: c?")), QStringLiteral("/w/a_b_ c_.pdf"));
    EXPECT_EQ(DefaultWorkPlanPath(QStringLiteral("/w"), QString()), QStringLiteral("/w/untitled.pdf"));
}

// 5,000 cells on A4: the file stays well under 20 MB (the time is measured in bench/work_plan).
TEST(WorkPlan, FiveThousandCellsStaySmall)
{
    PlanFixture f(720, 700);
    f.net.CrackRegions = {test::RectRegion(0, 0, 360, 700), test::RectRegion(360, 0, 720, 700)};
    for (int j = 0; j < 70 && f.plan.CellCount() < 5000; ++j)
        for (int i = 0; i < 72 && f.plan.CellCount() < 5000; ++i)
            f.plan.Cells.push_back(test::TileCell(5 + 10 * i, 5 + 10 * j, 8, (i + j) % 12));
    ASSERT_EQ(f.plan.CellCount(), 5000);
    WorkPlanOptions options;
    options.TintCells = true;
    const QByteArray pdf = WorkPlanPdf(f.design, options);
    EXPECT_LT(pdf.size(), 20 * 1024 * 1024);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
}

} // namespace
} // namespace tess
