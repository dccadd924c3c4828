/*
 * Tests design export against one shared fixture: a crack network over an 800 x 600 frame plus a
 * two-cell plan, which Export wraps in settings at a chosen ppi. The SVG is read back as XML to
 * check true-size dimensions, layer order and which elements sit in which layer. It is also
 * re-imported at actual size to compare paths, and the PDF is checked for its media box. Bad
 * settings or unwritable files must throw Error, and a last test covers splitting long point runs
 * into crack paths.
 */
#include "output/design_export.h"

#include "base/error.h"
#include "crack/point_runs.h"
#include "crack/regions.h"
#include "drawing/svg_import.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>

namespace tess {
namespace {

// A design of 800 x 600 pixels: the frame, a wavy line and a circle across it, regions rebuilt,
// and two cells (one with a tile, one without).
struct Design {
    CrackNetwork net;
    CellPlan plan;
    Design()
    {
        ResetCrackNetwork(net, 800, 600);
        std::vector<TPointF> wave, circle;
        for (int i = 0; i <= 300; ++i)
            wave.push_back(TPointF{float(20 + 2.5 * i), float(300 + 80 * std::sin(i * 0.05))});
        for (int i = 0; i <= 120; ++i)
            circle.push_back(TPointF{float(400 + 150 * std::cos(i * kPi / 60)), float(300 + 150 * std::sin(i * kPi / 60))});
        // At i = 120 the angle is 2π, but float cos and sin land slightly off the start, so the
        // last point is set equal to the first to close the circle exactly.
        circle.back() = circle.front();
        AddPointRunsAsPaths(net, {wave, circle});
        QStringList listing;
        RebuildRegions(net, listing);
        // Cell 0 at (100, 100) carries tile 7 and cell 1 at (120, 100) has no tile (-1); their
        // 8-pixel squares do not overlap.
        for (int k = 0; k < 2; ++k) {
            TCell c{};
            c.Pos = TPointF{100.0f + 20.0f * k, 100.0f};
            c.HalfSize = 4.0f;
            c.OutlineCount = 4;
            const TPointF d[4] = {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}};
            for (int i = 0; i < 4; ++i)
                c.Outline[i] = TPointF{c.Pos.x + d[i].x, c.Pos.y + d[i].y};
            c.Tile = k == 0 ? 7 : -1;
            plan.Cells.push_back(c);
        }
    }
    DesignExport Export(float ppi = 72.0f) const
    {
        DesignExport d;
        d.WidthPx = 800;
        d.HeightPx = 600;
        d.PPI = ppi;
        d.Network = &net;
        d.Plan = &plan;
        return d;
    }
};

TEST(DesignExport, SvgAtTrueSizeInLayers)
{
    const Design design;
    ASSERT_GT(design.net.RegionCount(), 3);
    const QByteArray svg = DesignSvg(design.Export(72.0f)); // 800 px at 72 ppi: 282.2222 mm
    QXmlStreamReader xml(svg);
    QStringList layers;
    int paths = 0, texts = 0, polygons = 0;
    QStringList codes;
    QString layer;
    // The current layer is only replaced when a new layer opens, never cleared on close, so each
    // element is credited to the last layer opened before it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("svg")) {
            EXPECT_EQ(a.value(QLatin1String("width")), QLatin1String("282.2222mm"));
            // 600 px / 72 ppi x 25.4 gives 211.6667 mm.
            EXPECT_EQ(a.value(QLatin1String("height")), QLatin1String("211.6667mm"));
            EXPECT_EQ(a.value(QLatin1String("viewBox")), QLatin1String("0 0 282.2222 211.6667"));
        } else if (a.value(QLatin1String("inkscape:groupmode")) == QLatin1String("layer")) {
            layer = a.value(QLatin1String("inkscape:label")).toString();
            layers << layer;
        } else if (xml.name() == QLatin1String("path")) {
            EXPECT_EQ(layer, QLatin1String("Crack paths"));
            ++paths;
        } else if (xml.name() == QLatin1String("polygon")) {
            EXPECT_EQ(layer, QLatin1String("Cells"));
            ++polygons;
        } else if (xml.name() == QLatin1String("text")) {
            ++texts;
            // Region numbers are text too, so only texts inside the Cells layer count as tile
            // codes.
            if (layer == QLatin1String("Cells"))
                codes << xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(layers, (QStringList{"Frame", "Crack paths", "Region numbers", "Cells"}));
    EXPECT_EQ(paths, design.net.CrackCount());
    EXPECT_EQ(polygons, 2);
    EXPECT_EQ(codes, QStringList{"T7"}) << "a cell without a tile has no code";
    // One text per region plus the single tile code; the tileless cell adds none.
    EXPECT_EQ(texts, design.net.RegionCount() + 1);

    // Tile codes from the caller, escaped.
    DesignExport named = design.Export();
    // The code contains < and &, which the output must escape to stay well-formed XML.
    named.TileCode = [](int tile) { return QStringLiteral("<glass & %1>").arg(tile); };
    EXPECT_TRUE(DesignSvg(named).contains("&lt;glass &amp; 7&gt;"));
}

// Export, then import at actual size: every crack path comes back within 0.1 pixel.
TEST(DesignExport, ExportThenImportGivesTheSamePaths)
{
    const Design design;
    // At 50.8 ppi one pixel is exactly 0.5 mm, so scale is checked on a round value as well as the
    // common ones.
    for (float ppi : {50.8f, 72.0f, 300.0f}) {
        const QByteArray svg = DesignSvg(design.Export(ppi));
        SvgTarget target;
        target.WidthPx = 800;
        target.HeightPx = 600;
        target.PPI = ppi;
        const SvgLines back = ImportSvgBytes(svg, QStringLiteral("design.svg"), SvgPlacement::ActualSize, target);
        for (const TcrackPathA& path : design.net.CrackPaths) {
            // For each original path, best ends as the smallest worst-point distance over imported
            // polylines of the same length; 1e9 remains if none has that length.
            double best = 1e9;
            for (const auto& line : back.Polylines) {
                if (int(line.size()) != path.ct)
                    continue;
                double worst = 0.0;
                for (int i = 0; i < path.ct; ++i)
                    worst = std::max(worst, std::hypot(double(line[size_t(i)].x - path.pn[i].P.x),
                                                       double(line[size_t(i)].y - path.pn[i].P.y)));
                best = std::min(best, worst);
            }
            EXPECT_LE(best, 0.1) << "path " << path.cpid << " at " << ppi << " ppi";
        }
    }
}

TEST(DesignExport, PdfPageAtTrueSize)
{
    const Design design;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("design.pdf"));
    WriteDesignPdf(design.Export(72.0f), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // 800 x 600 pixels at 72 ppi are 800 x 600 points.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const auto m = box.match(QString::fromLatin1(pdf));
    ASSERT_TRUE(m.hasMatch());
    // The 0.5 point tolerance allows for rounding in the written box.
    EXPECT_NEAR(m.captured(1).toDouble(), 800.0, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 600.0, 0.5);
}

TEST(DesignExport, BadSettingsAndFilesAreRefused)
{
    const Design design;
    DesignExport d = design.Export();
    d.PPI = 0.0f;
    EXPECT_THROW(DesignSvg(d), Error);
    d = design.Export();
    d.WidthPx = 0;
    EXPECT_THROW(DesignSvg(d), Error);
    d = design.Export();
    d.Network = nullptr;
    EXPECT_THROW(DesignSvg(d), Error);
    // A folder that does not exist makes both file writers fail.
    EXPECT_THROW(WriteDesignSvg(design.Export(), QStringLiteral("/no/such/folder/x.svg")), Error);
    EXPECT_THROW(WriteDesignPdf(design.Export(), QStringLiteral("/no/such/folder/x.pdf")), Error);
}

TEST(PointRuns, LongRunsSplitAt199PointsAndJoin)
{
    std::vector<TPointF> run;
    for (int i = 0; i < 500; ++i)
        run.push_back(TPointF{float(i), float(i % 3)});
    run.insert(run.begin() + 10, run[10]); // a repeat is dropped
    const std::vector<TcrackPathA> paths = PathsFromRun(run);
    // Once the repeat is dropped, 500 points remain; each path holds 199, and neighbours share
    // their joining point, so paths cover points 0..198, 198..396 and 396..499.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].ct, 199);
    EXPECT_EQ(paths[1].ct, 199);
    // 500 - 396 = 104 points in the last path.
    EXPECT_EQ(paths[2].ct, 500 - 2 * 198);
    EXPECT_EQ(paths[1].pn[0].P, paths[0].pn[198].P);
    EXPECT_EQ(paths[2].pn[paths[2].ct - 1].P, (TPointF{499, float(499 % 3)}));
    // Two equal points collapse to one, which makes no path.
    EXPECT_TRUE(PathsFromRun({TPointF{1, 1}, TPointF{1, 1}}).empty());

    // All or nothing when the table cannot take them.
    CrackNetwork net;
    ResetCrackNetwork(net, 1000, 1000);
    std::vector<std::vector<TPointF>> many;
    for (int i = 0; i < kMaxCrackPaths; ++i)
        many.push_back({TPointF{float(100 + (i % 700)), float(100 + i / 700)}, TPointF{float(101 + (i % 700)), float(100 + i / 700)}});
    // These runs, on top of the paths the reset already made, are more than the table holds.
    EXPECT_THROW(AddPointRunsAsPaths(net, many), Error);
    // The count stays at the 4 paths present after the reset, so none of the runs were added.
    EXPECT_EQ(net.CrackCount(), 4);
}

} // namespace
} // namespace tess
