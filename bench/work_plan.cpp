// The work plan of 5,000 tile cells on A4 at full size (a 720 x 700 mm design over 20 pages, with
// the colours printed lightly): the time to write the whole PDF, and its size as a counter
// (bytes; it must stay under 20 MB and the whole under 5 s).

#include "base/binary_io.h"
#include "base/random.h"
#include "output/work_plan.h"
#include "tiles/tilelib.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tess;

// Text needs fonts and fonts need a GUI application.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_work_plan";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

struct Design {
    QTemporaryDir dir;
    CrackNetwork net;
    CellPlan plan;
    TileLibrary library;
    WorkPlanDesign design;
};

// 60 tiles of random colours, written as a library folder and loaded.
void LoadLibrary(Design& d)
{
    Random rng(60);
    TTileLib lib;
    SetShortText(lib.Head.Name, QStringLiteral("BenchLib"));
    lib.Head.TileWidth = lib.Head.TileHeight = 10.0f;
    lib.Head.CostDone = 40.0f;
    QImage sheet(6000, 100, QImage::Format_RGB32);
    QPainter p(&sheet);
    for (int i = 0; i < 60; ++i) {
        TTileRec t;
        t.InUse = 1;
        t.Index = i;
        t.SrcRect = {100 * i, 0, 100 * i + 100, 100};
        t.Color = SplitColor(MakeColor(std::uint8_t(rng.Below(256)), std::uint8_t(rng.Below(256)),
                                       std::uint8_t(rng.Below(256)), 255));
        t.Enabled = 1;
        SetShortText(t.TileName, QStringLiteral("Colour %1").arg(i));
        lib.Tiles.push_back(t);
        p.fillRect(QRect(100 * i, 0, 100, 100), QColor::fromRgba(Color5ToARGB(t.Color)));
    }
    p.end();
    const QString folder = d.dir.filePath(QStringLiteral("lib"));
    QDir().mkpath(folder);
    WriteFileAtomic(QDir(folder).filePath(QStringLiteral("tilelib.dat")), TileLibToBytes(lib));
    sheet.save(QDir(folder).filePath(QStringLiteral("srcmap.bmp")));
    QStringList messages;
    d.library.ReadTileLib(QDir(folder).filePath(QStringLiteral("tilelib.dat")), 1.0, messages);
}

Design& Make()
{
    static Design d;
    static bool made = false;
    if (made)
        return d;
    made = true;
    LoadLibrary(d);
    // 5,000 turned 8 mm squares on a 72 x 70 grid, 10 mm apart; one pixel is one millimetre.
    Random rng(5000);
    for (int i = 0; i < 5000; ++i) {
        const float x = 5.0f + 10.0f * float(i % 72), y = 5.0f + 10.0f * float(i / 72);
        const float a = float(rng.Uniform(0.0, 0.7));
        TCell c = EmptyCell();
        c.Pos = {x / 2.0f, y / 2.0f};
        c.HalfSize = 2.0f;
        for (int k = 0; k < 4; ++k) {
            const float t = a + float(k) * 1.5707963f;
            c.Outline[k] = {(x + 5.6f * std::cos(t)) / 2.0f, (y + 5.6f * std::sin(t)) / 2.0f};
        }
        c.OutlineCount = 4;
        c.Tile = c.TileCopy = int(rng.Below(60));
        d.plan.Cells.push_back(c);
    }
    // Forty regions in strips.
    for (int r = 0; r < 40; ++r) {
        TcrackRegion reg;
        const float l = float(r % 8) * 90.0f, t = float(r / 8) * 140.0f;
        reg.pn = {{l, t}, {l + 90, t}, {l + 90, t + 140}, {l, t + 140}, {l, t}};
        reg.ct = 5;
        d.net.CrackRegions.push_back(reg);
    }
    d.design.Name = QStringLiteral("Bench");
    d.design.WidthPx = 720;
    d.design.HeightPx = 700;
    d.design.Ppi = 25.4;
    d.design.Network = &d.net;
    d.design.Plan = &d.plan;
    d.design.Library = &d.library;
    return d;
}

void BM_WorkPlan5000CellsA4(benchmark::State& state)
{
    EnsureApplication();
    Design& d = Make();
    WorkPlanOptions options;
    options.TintCells = true;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = WorkPlanPdf(d.design, options);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WorkPlan5000CellsA4)->Unit(benchmark::kMillisecond);

} // namespace
