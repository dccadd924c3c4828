#pragma once
// Designs for the work-plan tests, and the PDF read back through poppler's pdftotext: every word
// with its box, converted to millimetres from the page's top-left corner.

#include "../tiles/tile_render_fixtures.h"
#include "crack/crack_network.h"
#include "output/work_plan.h"
#include "tiles/cell_plan.h"
#include "tiles/tilelib.h"

#include <QDir>
#include <QProcess>
#include <QRectF>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

namespace tess::test {

struct PdfWord {
    int Page = 0;   // 0-based
    QString Text;
    QRectF Box;     // mm
    QPointF Centre() const { return Box.center(); }
};

struct PdfText {
    std::vector<QSizeF> Pages; // mm
    std::vector<PdfWord> Words;
};

inline constexpr double kMMPerPoint = 25.4 / 72.0;

// Runs `pdftotext -bbox` on the file; fails the test when poppler is missing or the PDF unreadable.
inline PdfText ReadPdfWords(const QString& pdf)
{
    PdfText out;
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) failed on " << pdf.toStdString() << ": "
                      << proc.readAllStandardError().toStdString();
        return out;
    }
    QXmlStreamReader xml(proc.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            out.Pages.emplace_back(a.value(QLatin1String("width")).toDouble() * kMMPerPoint,
                                   a.value(QLatin1String("height")).toDouble() * kMMPerPoint);
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord w;
            w.Page = int(out.Pages.size()) - 1;
            const QPointF tl(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble());
            const QPointF br(a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble());
            w.Box = QRectF(tl * kMMPerPoint, br * kMMPerPoint);
            w.Text = xml.readElementText();
            out.Words.push_back(w);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// A rectangular region with corners (l, t) and (r, b), picture pixels.
inline TcrackRegion RectRegion(float l, float t, float r, float b)
{
    TcrackRegion reg;
    reg.pn = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    reg.ct = int(reg.pn.size());
    reg.bound = {l, t, r, b};
    reg.BoundEx = {l - kBoundExMargin, t - kBoundExMargin, r + kBoundExMargin, b + kBoundExMargin};
    return reg;
}

// A square cell of side `side` centred on (x, y) picture pixels, rendered with tile `tile`.
inline TCell TileCell(double x, double y, double side, int tile, float cellPlanScale = kDefaultCellPlanScale)
{
    TCell c = ColourCell(float(x / cellPlanScale), float(y / cellPlanScale), float(side / 2.0 / cellPlanScale),
                         0xFF808080u);
    c.Tile = tile;
    c.TileCopy = tile;
    return c;
}

// Twelve plain colours written as a library folder inside `dir` and loaded.
inline void LoadTestLibrary(const QTemporaryDir& dir, TileLibrary& library)
{
    std::vector<TileSpec> palette;
    for (int i = 0; i < 12; ++i)
        palette.push_back({0xFF000000u | quint32(i * 20) << 16 | quint32(255 - i * 20) << 8 | 0x40u, true, "Tile"});
    const QString path = WriteTileLibFolder(dir.filePath(QStringLiteral("lib")), MakeTileLib(palette, "PlanLib"));
    QStringList messages;
    ASSERT_TRUE(library.ReadTileLib(path, 1.0, messages)) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace tess::test
