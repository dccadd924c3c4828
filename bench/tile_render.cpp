// A dithered tile-mosaic render of 10,000 cells at the default dither distance of 30: the uniform
// grid search for the cells that share each error against the scan of the whole plan for every
// cell. Both must give every cell the same tile and the same colours.

#include "base/random.h"
#include "tiles/tile_render.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace tess;

constexpr int kCells = 10000;
constexpr float kDistance = 30.0f;

// 15-unit tiles on a jittered 100 x 100 grid 10 units apart (a 2000 x 2000 pixel project), their
// colours a smooth picture with some noise: about 28 cells lie within the distance of each cell.
const CellPlan& Plan()
{
    static const CellPlan plan = [] {
        CellPlan p;
        Random rng(10000);
        for (int i = 0; i < kCells; ++i) {
            TCell c = EmptyCell();
            const float x = 5.0f + 10.0f * float(i % 100) + float(rng.Uniform(-2, 2));
            const float y = 5.0f + 10.0f * float(i / 100) + float(rng.Uniform(-2, 2));
            c.Pos = {x, y};
            c.HalfSize = 7.5f;
            auto channel = [&](double v) { return std::uint8_t(std::clamp(v + rng.Gauss(0, 12), 0.0, 255.0)); };
            c.SampleColor = SplitColor(MakeColor(channel(127 + 120 * std::sin(x / 150.0)),
                                                 channel(127 + 120 * std::cos(y / 210.0)),
                                                 channel(255.0 * (x + y) / 2000.0), 255));
            c.WorkColor = c.SampleColor;
            AppendCell(p, c);
        }
        return p;
    }();
    return plan;
}

// 60 tiles, as in the built-in libraries.
const TTileLib& Library()
{
    static const TTileLib lib = [] {
        TTileLib l;
        Random rng(60);
        for (int i = 0; i < 60; ++i) {
            TTileRec t;
            t.InUse = 1;
            t.Index = i;
            t.Color = SplitColor(MakeColor(std::uint8_t(rng.Below(256)), std::uint8_t(rng.Below(256)),
                                           std::uint8_t(rng.Below(256)), 255));
            t.Enabled = 1;
            l.Tiles.push_back(t);
        }
        return l;
    }();
    return lib;
}

const ColorTables& Tables()
{
    static const ColorTables tables;
    return tables;
}

CellPlan Render(NeighbourSearch search)
{
    CellPlan plan = Plan();
    ResetCellTiles(plan);
    RenderCells(Tables(), plan, Library(), {true, kDistance}, search);
    return plan;
}

void RenderDithered(benchmark::State& state, NeighbourSearch search)
{
    static const QByteArray expected = CellPlanToBytes(Render(NeighbourSearch::Literal));
    CellPlan plan;
    for (auto _ : state) {
        plan = Render(search);
        benchmark::DoNotOptimize(plan.Cells.data());
    }
    if (CellPlanToBytes(plan) != expected)
        state.SkipWithError("tiles or colours differ from the whole-plan scan");
    state.counters["cells"] = double(plan.CellCount());
}

void BM_TileRender_Literal(benchmark::State& state) { RenderDithered(state, NeighbourSearch::Literal); }
void BM_TileRender_Grid(benchmark::State& state) { RenderDithered(state, NeighbourSearch::Grid); }

BENCHMARK(BM_TileRender_Literal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileRender_Grid)->Unit(benchmark::kMillisecond);

} // namespace
