// "Auto Fill All Regions" on a design of 200 regions (a jittered 20 x 10 grid of cells about 140
// pixels across whose sides carry up to three bent points, a 2900 x 1500 picture): squares, small
// squares and equilateral triangles, packed on one thread and on every core. The cell plans of
// both must be the same byte for byte; the counters give the regions, the tiles and the coverage.
// The goal is a whole design in well under a minute.

#include "../tests/crack/region_networks.h"
#include "crack/regions.h"
#include "tiles/auto_fill.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>
#include <map>

namespace {

using namespace tess;

const CrackNetwork& Design()
{
    static const CrackNetwork net = [] {
        Random rng(200);
        test::GridNetworkOptions opt;
        opt.cols = 20;
        opt.rows = 10;
        opt.cell = 140.0f;
        opt.maxInnerPoints = 3;
        CrackNetwork n = test::MakeGridNetwork(rng, opt);
        QStringList listing;
        RebuildRegions(n, listing);
        return n;
    }();
    return net;
}

void FillAll(benchmark::State& state, int shape, float size, int threads)
{
    const CrackNetwork& net = Design();
    AutoFillParams params;
    params.Shape = shape;
    params.Width = params.Height = size;
    // The plan of the single-threaded order, to hold every run to.
    static std::map<std::pair<int, float>, QByteArray> references;
    QByteArray& reference = references[{shape, size}];
    if (reference.isEmpty()) {
        CellPlan plan;
        AutoFillRegions(net, {}, plan, params, {}, 1);
        reference = CellPlanToBytes(plan);
    }
    AutoFillSummary summary;
    for (auto _ : state) {
        CellPlan plan;
        summary = AutoFillRegions(net, {}, plan, params, {}, threads);
        benchmark::DoNotOptimize(plan.Cells.data());
        state.PauseTiming();
        if (CellPlanToBytes(plan) != reference) {
            state.SkipWithError("the plan differs from the single-threaded one");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["regions"] = double(summary.Regions.size());
    state.counters["tiles"] = double(summary.TilesPlaced);
    state.counters["coverage"] = summary.Coverage;
    double worst = 1.0;
    for (const RegionFillResult& r : summary.Regions)
        worst = std::min(worst, r.Coverage);
    state.counters["worst"] = worst;
}

void BM_Squares15_OneThread(benchmark::State& s) { FillAll(s, 0, 15.0f, 1); }
void BM_Squares15_AllCores(benchmark::State& s) { FillAll(s, 0, 15.0f, 0); }
void BM_Squares8_OneThread(benchmark::State& s) { FillAll(s, 0, 8.0f, 1); }
void BM_Squares8_AllCores(benchmark::State& s) { FillAll(s, 0, 8.0f, 0); }
void BM_Triangles15_OneThread(benchmark::State& s) { FillAll(s, 4, 15.0f, 1); }
void BM_Triangles15_AllCores(benchmark::State& s) { FillAll(s, 4, 15.0f, 0); }

BENCHMARK(BM_Squares15_OneThread)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Squares15_AllCores)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Squares8_OneThread)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Squares8_AllCores)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Triangles15_OneThread)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Triangles15_AllCores)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
